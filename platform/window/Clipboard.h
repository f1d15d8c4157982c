#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/UnicodeText.h"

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
  // The bytes the clipboard offers under a media type ("image/png");
  // nullopt when it offers none under that type or they cannot be read.
  virtual std::optional<std::string> GetData(std::string_view mediaType) = 0;
  // Whether the clipboard seems to hold text, answered at once (menus ask
  // this before they open); a paste may still find none.
  virtual bool OffersText() { return HasText(); }

  // The clipboard of the current window system (the running loop's);
  // nullptr without one.
  static Clipboard* Current();
};

// A clipboard inside the process: the headless window system's, and the
// fake of tests, which can refuse to be taken.
class MemoryClipboard final : public Clipboard {
 public:
  UnicodeString GetText() override {
    ++m_reads;
    return m_text;
  }
  // Known at once here, without a read.
  bool OffersText() override { return !m_text.empty(); }
  // Taking the clipboard for text drops whatever else it offered.
  bool SetText(std::u16string_view text) override;
  std::optional<std::string> GetData(std::string_view mediaType) override;
  // Adds bytes under a media type to what the clipboard offers, as another
  // program that copied a picture would.
  void SetData(std::string mediaType, std::string bytes) { m_data[std::move(mediaType)] = std::move(bytes); }

  void SetRefusing(bool refusing) { m_refusing = refusing; }
  int Writes() const { return m_writes; }
  // How often the text was read, so tests see a quick question stay quick.
  int Reads() const { return m_reads; }

 private:
  UnicodeString m_text;
  std::map<std::string, std::string, std::less<>> m_data;
  bool m_refusing { false };
  int m_writes { 0 };
  int m_reads { 0 };
};

}  // namespace platform
