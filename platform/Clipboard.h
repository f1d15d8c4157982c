#pragma once

#include <string_view>

#include "platform/UnicodeText.h"

namespace platform {

// The text of the system clipboard, in UTF-16 as editors exchange it. Each
// window system offers one; editors reach it through Current.
class Clipboard {
 public:
  Clipboard() = default;
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;
  virtual ~Clipboard() = default;

  // The clipboard's text; empty when it holds none or it cannot be read.
  virtual UnicodeString GetText() = 0;
  // Puts text on the clipboard; false when the clipboard could not be taken
  // (what it held before stays).
  virtual bool SetText(std::u16string_view text) = 0;
  bool HasText() { return !GetText().empty(); }

  // The clipboard of the window system that serves as the current timer
  // service (the running loop); nullptr without one.
  static Clipboard* Current();
};

// A clipboard inside the process: the headless window system's, and the
// fake of tests, which can refuse to be taken.
class MemoryClipboard final : public Clipboard {
 public:
  UnicodeString GetText() override { return m_text; }
  bool SetText(std::u16string_view text) override;

  void SetRefusing(bool refusing) { m_refusing = refusing; }
  int Writes() const { return m_writes; }

 private:
  UnicodeString m_text;
  bool m_refusing { false };
  int m_writes { 0 };
};

}  // namespace platform
