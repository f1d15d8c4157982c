#include "installer/app/RichTextView.h"

#include <cctype>
#include <string>
#include <vector>

#include "scene/shapes/TvgText.h"

namespace installer {

namespace {

// Destinations whose text is not part of the document.
bool IsHiddenDestination(const std::string& word) {
  static const char* const kHidden[] = { "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
                                         "generator", "listtable", "listoverridetable", "rsidtbl", "themedata" };
  for (const char* hidden : kHidden)
    if (word == hidden) return true;
  return false;
}

class RtfReader {
 public:
  explicit RtfReader(std::span<const uint8_t> rtf) : m_rtf(rtf) {}

  platform::UnicodeString Read() {
    m_groups.push_back({});
    while (m_at < m_rtf.size()) {
      const char c = char(m_rtf[m_at++]);
      if (c == '{') {
        m_groups.push_back(m_groups.back());
      } else if (c == '}') {
        // An unmatched '}' is ignored, so the outermost state always stays.
        if (m_groups.size() > 1) m_groups.pop_back();
      } else if (c == '\\') {
        ControlWord();
      } else if (c != '\r' && c != '\n') {
        Emit(char16_t(uint8_t(c)));
      }
    }
    return m_text;
  }

 private:
  struct Group {
    bool hidden { false };
    int skipAfterUnicode { 1 };
  };

  void Emit(char16_t c) {
    if (m_skip > 0) {
      --m_skip;
      return;
    }
    if (!m_groups.back().hidden) m_text += c;
  }

  void ControlWord() {
    if (m_at >= m_rtf.size()) return;
    const char first = char(m_rtf[m_at]);
    if (first == '\'') {
      HexByte();
      return;
    }
    if (!std::isalpha(uint8_t(first))) {
      ++m_at;
      // \* marks an ignorable destination, so its group is hidden; other control symbols such as
      // \- produce nothing.
      if (first == '*') m_groups.back().hidden = true;
      else if (first == '~') Emit(u'\u00A0');
      else if (first == '\\' || first == '{' || first == '}') Emit(char16_t(first));
      return;
    }
    std::string word;
    while (m_at < m_rtf.size() && std::isalpha(m_rtf[m_at])) word += char(m_rtf[m_at++]);
    std::string number;
    if (m_at < m_rtf.size() && (m_rtf[m_at] == '-' || std::isdigit(m_rtf[m_at]))) number += char(m_rtf[m_at++]);
    while (m_at < m_rtf.size() && std::isdigit(m_rtf[m_at]) && number.size() < 10) number += char(m_rtf[m_at++]);
    // One space after a control word is its delimiter and not text.
    if (m_at < m_rtf.size() && m_rtf[m_at] == ' ') ++m_at;
    // A lone "-" still counts as a value, with value 0.
    const long value = number.empty() || number == "-" ? 0 : std::stol(number);
    Apply(word, value, !number.empty());
  }

  void Apply(const std::string& word, long value, bool hasValue) {
    if (IsHiddenDestination(word)) m_groups.back().hidden = true;
    else if (word == "par" || word == "line") Emit(u'\n');
    else if (word == "tab") Emit(u'\t');
    else if (word == "ansicpg" && hasValue) m_codePage = int(value);
    else if (word == "uc" && hasValue) m_groups.back().skipAfterUnicode = int(std::max(0L, value));
    else if (word == "u" && hasValue) {
      Emit(char16_t(value < 0 ? value + 65536 : value));
      m_skip = m_groups.back().skipAfterUnicode;
    }
  }

  void HexByte() {
    ++m_at;
    std::string hex;
    while (m_at < m_rtf.size() && hex.size() < 2 && std::isxdigit(m_rtf[m_at])) hex += char(m_rtf[m_at++]);
    if (hex.empty()) return;
    const char byte = char(std::stoi(hex, nullptr, 16));
    const platform::UnicodeString decoded =
        m_codePage == 1250 ? platform::Cp1250ToUtf16(std::string_view(&byte, 1)) : platform::UnicodeString(1, char16_t(uint8_t(byte)));
    for (char16_t c : decoded) Emit(c);
  }

  std::span<const uint8_t> m_rtf;
  size_t m_at { 0 };
  std::vector<Group> m_groups;
  int m_codePage { 1252 };
  int m_skip { 0 };
  platform::UnicodeString m_text;
};

}  // namespace

platform::UnicodeString RtfToPlainText(std::span<const uint8_t> rtf) {
  platform::UnicodeString text = RtfReader(rtf).Read();
  while (!text.empty() && (text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  return text;
}

void ShowRichText(scene::TvgText& view, std::span<const uint8_t> rtf) { view.SetText(RtfToPlainText(rtf)); }

}  // namespace installer
