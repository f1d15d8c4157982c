#include "installer/services/DatabaseRecords.h"

#include <climits>
#include <limits>

#include "installer/services/TextHelpers.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// One signed decimal field of at most maxChars characters (sign included), after
// optional blanks; false when no digit is found or the value leaves int32.
bool ScanInt(std::u16string_view text, size_t& at, size_t maxChars, int32_t& value) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  size_t used = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+') && used < maxChars) {
    negative = text[at] == u'-';
    ++at;
    ++used;
  }
  int64_t magnitude = 0;
  size_t digits = 0;
  while (at < text.size() && used < maxChars && text[at] >= u'0' && text[at] <= u'9') {
    magnitude = magnitude * 10 + (text[at] - u'0');
    if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
    ++at;
    ++used;
    ++digits;
  }
  if (digits == 0) return false;
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int32_t>::max()) return false;
  value = int32_t(signedValue);
  return true;
}

// Whether the name, and every name the run makes of it by changing its
// extension, can be a folder entry both here and for the Windows programs
// that open the database: the host's entries take at most NAME_MAX bytes.
bool IsEntryNameOnBoth(std::u16string_view name, std::initializer_list<std::u16string_view> extensionsMade) {
  if (!platform::IsWindowsFileName(name) || platform::Utf16ToUtf8(name).size() > NAME_MAX) return false;
  for (std::u16string_view extension : extensionsMade)
    if (platform::Utf16ToUtf8(ChangeFileExt(name, extension)).size() > NAME_MAX) return false;
  return true;
}

}  // namespace

bool IsValidDatabaseRecord(const TDatabaseEmbedded& record) {
  if (record.iniResourceName.empty() || record.fullResourceName.empty() || record.iniPath.empty()) return false;
  if (!IsValidDatabaseType(record.type)) return false;
  if (!IsPlainName(record.iniResourceName) || !IsPlainName(record.fullResourceName)) return false;
  if (IsNamedDatabaseType(record.type) && (record.baza.empty() || record.targetName.empty())) return false;
  if (!record.baza.empty() && !IsPlainName(record.baza)) return false;
  // The older layout gives each of these types a folder of its name.
  if (!record.baza.empty() && record.type >= 4 && !IsEntryNameOnBoth(record.baza, {})) return false;
  // Its archive is written under the name with ".7z", and a tile database's
  // description is looked for under the name with ".ini".
  return record.targetName.empty() ||
         (IsPlainName(record.targetName) && IsEntryNameOnBoth(record.targetName, { u".7z", u".ini" }));
}

TDatabaseDate ParseDatabaseDate(std::u16string_view text) {
  constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();
  TDatabaseDate date;
  size_t at = 0;
  if (!ScanInt(text, at, kUnlimited, date.year)) return {};
  if (at >= text.size() || text[at] != u'-') return date;
  ++at;
  if (!ScanInt(text, at, 2, date.month)) return date;
  if (at >= text.size() || text[at] != u'-') return date;
  ++at;
  ScanInt(text, at, 2, date.day);
  return date;
}

}  // namespace installer
