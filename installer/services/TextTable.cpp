#include "installer/services/TextTable.h"

#include <string_view>

#include "installer/services/TextHelpers.h"

namespace installer {

using platform::TStringList;
using platform::UnicodeString;

namespace {

TStringList DecodeLines(std::span<const uint8_t> resource) {
  std::string_view bytes(reinterpret_cast<const char*>(resource.data()), resource.size());
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  TStringList lines;
  lines.SetText(platform::Utf8ToUtf16Lenient(bytes));
  return lines;
}

// A header counts only when at least two lines follow it.
int FindSection(const TStringList& lines, std::u16string_view code) {
  const UnicodeString header = u"[" + platform::AsciiUpperCase(code) + u"]";
  for (int i = 0; i < lines.Count() - 2; ++i)
    if (platform::AsciiUpperCase(lines[i]) == header) return i;
  return -1;
}

void CopyEntries(const TStringList& lines, int header, TStringList& texts) {
  for (int i = header + 1; i < lines.Count(); ++i) {
    const UnicodeString& line = lines[i];
    if (!line.empty() && line[0] == u'[') return;
    const size_t equals = line.find(u'=');
    if (equals == UnicodeString::npos) continue;
    const int key = StrToIntDef(std::u16string_view(line).substr(0, equals), -1);
    UnicodeString value = line.substr(equals + 1);
    if (key >= 0 && key < texts.Count() && !value.empty()) texts.Put(key, std::move(value));
  }
}

}  // namespace

void ResetTextTable(TStringList& texts) {
  texts.Clear();
  for (int i = 0; i < kTextCount; ++i) texts.Add({});
}

bool LoadTextSection(std::span<const uint8_t> resource, std::u16string_view code, TStringList& texts) {
  if (resource.empty()) {
    ResetTextTable(texts);
    return false;
  }
  const TStringList lines = DecodeLines(resource);
  const int header = FindSection(lines, code);
  if (header < 0) {
    ResetTextTable(texts);
    return false;
  }
  CopyEntries(lines, header, texts);
  return true;
}

}  // namespace installer
