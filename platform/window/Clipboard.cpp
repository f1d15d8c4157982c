/*
 * Finds the running window system's clipboard and keeps the in-process clipboard's text and
 * media-type data.
 */
#include "platform/window/Clipboard.h"

#include "platform/window/WindowSystem.h"

namespace platform {

Clipboard* Clipboard::Current() {
  WindowSystem* system = WindowSystem::Current();
  return system ? &system->GetClipboard() : nullptr;
}

bool MemoryClipboard::SetText(std::u16string_view text) {
  // A refused write changes neither the text nor the data, nor the write count.
  if (m_refusing) return false;
  m_text = text;
  m_data.clear();
  ++m_writes;
  return true;
}

std::optional<std::string> MemoryClipboard::GetData(std::string_view mediaType) {
  const auto found = m_data.find(mediaType);
  if (found == m_data.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform
