/*
 * Checks applied before names from database records are joined into paths: a single plain path
 * name, a whole record, and an absolute Windows path.
 */
#include "installer/app/EngineRecords.h"

#include "installer/services/TextHelpers.h"
#include "platform/WindowsPath.h"

namespace installer {

bool IsPlainPathName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (name.find_first_of(u"\\/:*?\"<>|") != std::u16string_view::npos) return false;
  for (char16_t c : name)
    if (c < u' ') return false;
  // Names with blanks at either end, as Trim defines them (e.g. u" data"), are refused.
  return Trim(name) == name;
}

bool IsValidDatabaseRecord(const TDatabaseEmbedded& record) {
  if (record.iniResourceName.empty() || record.fullResourceName.empty() || record.iniPath.empty()) return false;
  if (!IsValidDatabaseType(record.type)) return false;
  if (!IsPlainPathName(record.fullResourceName)) return false;
  // The named types need a name and keep their files in a folder of the target name.
  if (IsNamedDatabaseType(record.type) && (record.baza.empty() || record.targetName.empty())) return false;
  if (!record.baza.empty() && !IsPlainPathName(record.baza)) return false;
  // A record without a target name passes here only when its type is not a named type.
  return record.targetName.empty() || IsPlainPathName(record.targetName);
}

bool IsAbsoluteWindowsPath(std::u16string_view path) {
  // Paths under three units, such as "C:", are refused before parsing; longer ones depend on
  // platform::ParseWindowsPath.
  return path.size() >= 3 && platform::ParseWindowsPath(path).has_value();
}

}  // namespace installer
