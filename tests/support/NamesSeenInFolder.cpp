/*
 * Watches a folder through a non-blocking inotify descriptor for names created or moved in. Names
 * drains all queued events on each call and adds each new name once, in first-seen order. m_names
 * keeps growing across calls.
 */
#include "tests/support/NamesSeenInFolder.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace testing_support {

NamesSeenInFolder::NamesSeenInFolder(const std::filesystem::path& folder)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (m_fd < 0 || ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
    throw std::runtime_error("cannot watch " + folder.string());
}

NamesSeenInFolder::~NamesSeenInFolder() { ::close(m_fd); }

std::vector<std::string> NamesSeenInFolder::Names() {
  alignas(inotify_event) char buffer[16384];
  for (ssize_t count; (count = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->mask & IN_Q_OVERFLOW) throw std::runtime_error("too many names to watch");
      // The name field is zero-padded up to len, so building the string stops at the first zero;
      // events without a name are skipped.
      const std::string name = event->len > 0 ? std::string(event->name) : std::string();
      if (!name.empty() && std::find(m_names.begin(), m_names.end(), name) == m_names.end()) m_names.push_back(name);
      // Each event takes its header plus len name bytes, so this step lands on the next event.
      at += sizeof(inotify_event) + event->len;
    }
  }
  return m_names;
}

}  // namespace testing_support
