#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "installer/services/DatabaseTypes.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/HostPath.h"
#include "platform/machine/WinPath.h"

namespace installer {

// {year, month, day} of a database; valid when every field is at least 1.
struct TDatabaseDate {
  int32_t year { 0 };
  int32_t month { 0 };
  int32_t day { 0 };

  TDatabaseDate() = default;
  TDatabaseDate(int32_t y, int32_t m, int32_t d) : year(y), month(m), day(d) {}
  bool IsValid() const { return year >= 1 && month >= 1 && day >= 1; }
  bool operator==(const TDatabaseDate&) const = default;
};

// One database carried in the installer's resources.
struct TDatabaseEmbedded {
  platform::UnicodeString iniResourceName;
  platform::UnicodeString fullResourceName;
  platform::UnicodeString iniPath;
  // Where iniPath is on the host, set with it once the description is written.
  std::optional<platform::HostPath> hostIni;
  platform::UnicodeString targetFolder;
  platform::UnicodeString baza;
  platform::UnicodeString data;
  TDatabaseDate mdate;
  TDatabaseDate udate;
  EDatabaseType type { kInvalidDatabaseType };
  platform::UnicodeString targetName;
  int64_t targetSize { 0 };
  bool formatFdb { false };
  platform::UnicodeString archivePath;
  // Where archivePath is on the host, set with it once the archive is written.
  std::optional<platform::HostPath> hostArchive;
  int64_t archiveSize { 0 };
  // targetFolder taken apart and where it is on the host, set with it once the
  // database is in place; the text stays as it was written and shown.
  std::optional<platform::WinPath> parsedTargetFolder;
  std::optional<platform::HostPath> hostTargetFolder;
};

using TDatabaseEmbeddedVec = std::vector<TDatabaseEmbedded>;
using TDatabaseEmbeddedVecAfterTypeMap = std::map<EDatabaseType, TDatabaseEmbeddedVec>;

// The INI description of a database already installed in a target.
struct TDatabaseBase {
  platform::UnicodeString baza;
  platform::UnicodeString data;
  bool userDb { false };
  bool special { false };
  bool downloadPacked { false };
  bool hidden { false };
  bool skipCopy { false };
  TDatabaseDate mdate;
  TDatabaseDate udate;
  int64_t sPacked { 0 };
  int64_t suPacked { 0 };
};

// Whether a record may be acted on: its resources and description are known,
// its type is valid, the named types carry a name and a target name, and every
// name that becomes part of a path is a plain name that both the host and
// Windows programs can hold, with every extension the run gives it.
bool IsValidDatabaseRecord(const TDatabaseEmbedded& record);

// Reads "year-month-day" (month and day of at most two digits) as far as it
// matches; fields not reached stay 0, and a number that overflows ends the scan.
TDatabaseDate ParseDatabaseDate(std::u16string_view text);

}  // namespace installer
