#pragma once

namespace installer::resource_names {

// Resources the installer carries; names match without regard to case.
inline constexpr char16_t kTextTable[] = u"TxtTransl";
inline constexpr char16_t kArchiveLibrary[] = u"LIB7Z";
// Database pairs are "DB%02dINI" and "DB%02dFULL"; this build carries pair 1.
inline constexpr char16_t kFirstDatabaseIni[] = u"DB01INI";
inline constexpr char16_t kFirstDatabaseArchive[] = u"DB01FULL";

}  // namespace installer::resource_names
