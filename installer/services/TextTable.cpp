#include "installer/services/TextTable.h"

#include <algorithm>
#include <string_view>

#include "installer/services/TextHelpers.h"

namespace installer {

using platform::TStringList;
using platform::UnicodeString;

namespace {

// The resource's lines as bytes, split where TStringList::SetText splits its
// text. A line break is a byte no UTF-8 sequence contains, and the lenient
// decoder never takes one into a bad sequence, so a line decoded on its own
// reads as it would within the whole text: only the lines that matter are
// decoded, not every language.
class ByteLines {
 public:
  explicit ByteLines(std::string_view bytes) : m_rest(bytes) {}

  bool Next(std::string_view& line) {
    if (m_rest.empty()) return false;
    const size_t end = std::min(m_rest.find_first_of("\r\n"), m_rest.size());
    line = m_rest.substr(0, end);
    size_t next = end;
    if (next < m_rest.size() && m_rest[next] == '\r') ++next;
    if (next < m_rest.size() && m_rest[next] == '\n') ++next;
    m_rest.remove_prefix(next);
    return true;
  }

 private:
  std::string_view m_rest;
};

std::string_view TableBytes(std::span<const uint8_t> resource) {
  std::string_view bytes(reinterpret_cast<const char*>(resource.data()), resource.size());
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

bool StartsSection(std::string_view line) { return !line.empty() && line[0] == '['; }

bool IsHeader(std::string_view line, const UnicodeString& header) {
  return StartsSection(line) && platform::AsciiUpperCase(platform::Utf8ToUtf16Lenient(line)) == header;
}

// Leaves `lines` just past the section's header. A header counts only when at
// least two lines follow it.
bool FindSection(ByteLines& lines, std::u16string_view code) {
  const UnicodeString header = u"[" + platform::AsciiUpperCase(code) + u"]";
  std::string_view line;
  while (lines.Next(line)) {
    if (!IsHeader(line, header)) continue;
    ByteLines ahead = lines;
    return ahead.Next(line) && ahead.Next(line);
  }
  return false;
}

void CopyEntry(const UnicodeString& line, TStringList& texts) {
  const size_t equals = line.find(u'=');
  if (equals == UnicodeString::npos) return;
  const int key = StrToIntDef(std::u16string_view(line).substr(0, equals), -1);
  UnicodeString value = line.substr(equals + 1);
  if (key >= 0 && key < texts.Count() && !value.empty()) texts.Put(key, std::move(value));
}

void CopyEntries(ByteLines& lines, TStringList& texts) {
  std::string_view line;
  while (lines.Next(line) && !StartsSection(line)) CopyEntry(platform::Utf8ToUtf16Lenient(line), texts);
}

}  // namespace

void ResetTextTable(TStringList& texts) {
  texts.Clear();
  for (int i = 0; i < kTextCount; ++i) texts.Add({});
}

bool LoadTextSection(std::span<const uint8_t> resource, std::u16string_view code, TStringList& texts) {
  ByteLines lines(TableBytes(resource));
  if (resource.empty() || !FindSection(lines, code)) {
    ResetTextTable(texts);
    return false;
  }
  CopyEntries(lines, texts);
  return true;
}

}  // namespace installer
