// The catalogue of databases embedded in the program, and INI files of installed ones.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "installer/services/HostFiles.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/LockedFolder.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

using platform::UnicodeString;

namespace {

// Formats one number into a printf pattern through a 32-byte buffer, so longer output is cut
// short. For example, "DB%02dINI" with 3 gives "DB03INI".
UnicodeString Numbered(const char* pattern, int n) {
  char text[32];
  snprintf(text, sizeof text, pattern, n);
  return platform::FromAscii(text);
}

// A missing value gives the fallback. A present value is trimmed and read as an integer, and any
// non-zero number is true. Text that is not a number counts as the fallback's 1 or 0, so " 2 " is
// true and "yes" with a false fallback stays false.
bool ReadBool(const std::optional<UnicodeString>& value, bool fallback) {
  if (!value) return fallback;
  return StrToIntDef(Trim(*value), fallback ? 1 : 0) != 0;
}

}  // namespace

// The INI files are written and read before grouping. If any one of them fails, the result is an
// empty map rather than a partial one.
TDatabaseEmbeddedVecAfterTypeMap MyFileOp::GetEmbeddedDatabasesByType() {
  TDatabaseEmbeddedVec list = ListEmbeddedDatabases();
  if (!ExtractDatabaseInis(list)) return {};
  return GroupDatabasesByType(list);
}

TDatabaseEmbeddedVec MyFileOp::ListEmbeddedDatabases() {
  TDatabaseEmbeddedVec list;
  // Counts from 1 and stops at the first number that lacks either its INI or its FULL resource.
  // With DB01 and DB02 present and DB03 missing, DB04 is never looked for.
  for (int n = 1;; ++n) {
    TDatabaseEmbedded record;
    record.iniResourceName = Numbered("DB%02dINI", n);
    record.fullResourceName = Numbered("DB%02dFULL", n);
    if (!ResourceExists(record.iniResourceName) || !ResourceExists(record.fullResourceName)) break;
    list.push_back(std::move(record));
  }
  return list;
}

// One folder per run inside the user's private temporary folder, so that two
// installers never share or wipe each other's archives.
UnicodeString MyFileOp::GetExtractionTempDir() {
  // The name is made once per object and kept. If the temporary folder has no usable Windows form,
  // nothing is kept and the next call tries again.
  if (!m_extractionTempDir.empty()) return m_extractionTempDir;
  const FolderForms temp = shellOps ? shellOps->tempFolder : m_host.TempFolder();
  if (temp.windows.empty() || !platform::ParseWindowsPath(temp.windows)) return {};
  // Seeded once per process, so later names differ within the process. The suffix is "-<pid>-"
  // plus the generator's low 32 bits as eight hex digits.
  static std::mt19937_64 random { std::random_device {}() };
  char suffix[48];
  snprintf(suffix, sizeof suffix, "-%d-%08llx", int(getpid()), static_cast<unsigned long long>(random() & 0xFFFFFFFF));
  const UnicodeString name = TGeneralMod::ExtractionTempDirName() + platform::FromAscii(suffix);
  // The host form is found once, below the temporary folder's own, and kept.
  if (temp.host) m_extractionTempDirOnHost = platform::DriveMap::ResolveBelow(*temp.host, name);
  // Always ends in a separator, so callers can append a file name directly, as ExtractDatabaseInis
  // does.
  m_extractionTempDir = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(temp.windows) + name);
  // Ties removal of the folder to an ExitCleanup held by this object.
  m_extractionCleanup = std::make_unique<platform::ExitCleanup>([this] { RemoveExtractionTempDir(); });
  return m_extractionTempDir;
}

// Calls GetExtractionTempDir first because that is where the host form gets set. This stays empty
// if the temporary folder had no host form.
std::optional<platform::HostPath> MyFileOp::ExtractionTempDirOnHost() {
  GetExtractionTempDir();
  return m_extractionTempDirOnHost;
}

bool MyFileOp::MakeExtractionTempDir() {
  const auto folder = ExtractionTempDirOnHost();
  if (!folder) return false;
  const std::filesystem::path& host = folder->Path();
  // The folder we still hold locked is emptied but kept. It is opened to 0700 first so its
  // contents can be deleted.
  if (m_extractionFolder && m_extractionFolder->StillInPlace()) {
    chmod(host.c_str(), 0700);
    return platform::DeleteTree(host, { .keepTop = true, .maxDepth = host_files::kMaxTreeDepth });
  }
  // Otherwise whatever is at the path is removed, its parents are made, and a new locked folder is
  // created with mode 0700. Success means that folder now exists.
  if (!RemoveExtractionTempDir()) return false;
  platform::MakeFolderChain(host.parent_path());
  m_extractionFolder = platform::LockedFolder::Create(host, 0700);
  return m_extractionFolder != nullptr;
}

bool MyFileOp::RemoveExtractionTempDir() {
  // The lock is released before the tree is deleted. A folder that is already missing, or was
  // never given a host form, counts as removed.
  m_extractionFolder.reset();
  if (!m_extractionTempDirOnHost) return true;
  const std::filesystem::path& host = m_extractionTempDirOnHost->Path();
  if (host_files::KindOf(host) == host_files::EntryKind::Missing) return true;
  // A write-protected folder of ours is opened up before it goes.
  if (host_files::KindOf(host) == host_files::EntryKind::Folder) chmod(host.c_str(), 0700);
  return platform::DeleteTree(host, { .maxDepth = host_files::kMaxTreeDepth });
}

std::vector<UnicodeString> MyFileOp::RemoveAbandonedExtractionFolders() {
  // Deletes, in the temporary folder, what RemoveAbandonedFolders reports among names starting
  // with the run folder's base name plus "-". Returns their paths in the drives' text form.
  const auto host = (shellOps ? shellOps->tempFolder : m_host.TempFolder()).host;
  if (!host) return {};
  const std::string prefix = platform::Utf16ToUtf8(TGeneralMod::ExtractionTempDirName()) + "-";
  std::vector<UnicodeString> removed;
  for (std::filesystem::path& folder :
       platform::RemoveAbandonedFolders(host->Path(), prefix, host_files::kMaxTreeDepth))
    removed.push_back(m_host.Drives().TextOf(platform::HostPath(std::move(folder))));
  return removed;
}

bool MyFileOp::ExtractDatabaseInis(TDatabaseEmbeddedVec& list) {
  const UnicodeString folder = GetExtractionTempDir();
  if (folder.empty() || !MakeExtractionTempDir()) return false;
  // MakeExtractionTempDir returns true only when the host form exists, so it is set here.
  const platform::HostPath& hostFolder = *m_extractionTempDirOnHost;  // made above
  for (size_t i = 0; i < list.size(); ++i) {
    TDatabaseEmbedded& record = list[i];
    if (record.iniResourceName.empty() || record.fullResourceName.empty()) return false;
    // Files are numbered by position in the list, not by resource name: the third record's INI
    // becomes DbIni03.ini.
    const UnicodeString name = Numbered("DbIni%02d.ini", int(i) + 1);
    const UnicodeString path = folder + name;
    // Found on the host below the folder, once: the description is written and read there.
    const auto hostPath = platform::DriveMap::ResolveBelow(hostFolder, name);
    // Stops at the first failure. Records before it keep their paths and values.
    if (!hostPath || !ExtractResourceToFile(record.iniResourceName, *hostPath, nullptr, nullptr)) return false;
    record.iniPath = path;
    record.hostIni = hostPath;
    if (!ReadEmbeddedDatabaseIni(record)) return false;
  }
  return true;
}

bool MyFileOp::ReadEmbeddedDatabaseIni(TDatabaseEmbedded& record) {
  if (record.iniResourceName.empty() || record.fullResourceName.empty() || record.iniPath.empty()) return false;
  // Prefers the host path found at extraction and otherwise resolves the stored Windows path.
  const auto host = record.hostIni ? record.hostIni : OnHost(ParsedWindowsPath(record.iniPath));
  if (!host || host_files::KindOf(host->Path()) != host_files::EntryKind::File) return false;
  const platform::TIniFile ini(host->Path());
  auto read = [&](std::u16string_view section, std::u16string_view key) { return ini.Value(section, key); };
  if (const auto baza = read(u"info", u"BAZA")) record.baza = *baza;
  if (const auto data = read(u"info", u"DATA")) record.data = *data;
  const auto mdate = read(u"info", u"MDATE");
  // A missing MDATE or UDATE falls back to the text of DATA.
  record.mdate = ParseDatabaseDate(mdate ? *mdate : record.data);
  const auto udate = read(u"info", u"UDATE");
  record.udate = ParseDatabaseDate(udate ? *udate : record.data);
  const auto type = read(u"INSTALL", u"TYPE");
  record.type = type ? DatabaseTypeFromText(*type) : kInvalidDatabaseType;
  record.targetName = read(u"INSTALL", u"TARGETNAME").value_or(u"");
  const auto size = read(u"INSTALL", u"TARGETSIZE");
  // A missing or non-numeric TARGETSIZE gives 0.
  record.targetSize = size ? StrToInt64Def(Trim(*size), 0) : 0;
  const auto formatFdb = read(u"INSTALL", u"FORMATFDB");
  // An absent FORMATFDB gives false. A present one is parsed with the record's current value as
  // its fallback.
  record.formatFdb = formatFdb ? ReadBool(formatFdb, record.formatFdb) : false;
  return true;
}

TDatabaseEmbeddedVecAfterTypeMap MyFileOp::GroupDatabasesByType(const TDatabaseEmbeddedVec& list) {
  TDatabaseEmbeddedVecAfterTypeMap byType;
  for (const TDatabaseEmbedded& record : list) {
    // Invalid records are logged and skipped. The valid ones keep their list order within each
    // type.
    if (!IsValidDatabaseRecord(record)) {
      Log("Opis bazy " + platform::Utf16ToUtf8(record.iniResourceName) + " nie został odczytany poprawnie");
      continue;
    }
    byType[record.type].push_back(record);
  }
  return byType;
}

bool MyFileOp::ReadInstalledDatabaseIni(const UnicodeString& path, TDatabaseBase& record) {
  const auto host = OnHost(ParsedWindowsPath(path));
  if (!host || host_files::KindOf(host->Path()) != host_files::EntryKind::File) return false;
  const platform::TIniFile ini(host->Path());
  auto read = [&](std::u16string_view section, std::u16string_view key) { return ini.Value(section, key); };
  if (const auto baza = read(u"info", u"BAZA")) record.baza = *baza;
  if (const auto data = read(u"info", u"DATA")) record.data = *data;
  // Flags whose key is absent keep the record's current value.
  record.special = ReadBool(read(u"info", u"SPECIAL"), record.special);
  record.hidden = ReadBool(read(u"info", u"HIDDEN"), record.hidden);
  record.skipCopy = ReadBool(read(u"info", u"SKIPCOPY"), record.hidden);
  // USERDB is read in preference to USER. USER is consulted only when USERDB is absent.
  if (const auto userDb = read(u"info", u"USERDB")) record.userDb = ReadBool(userDb, record.userDb);
  else if (const auto user = read(u"info", u"USER")) record.userDb = ReadBool(user, record.userDb);
  const auto mdate = read(u"info", u"MDATE");
  record.mdate = mdate ? ParseDatabaseDate(*mdate) : TDatabaseDate();
  const auto udate = read(u"info", u"UDATE");
  record.udate = udate ? ParseDatabaseDate(*udate) : TDatabaseDate();
  // A date that is missing or invalid takes the DATA date. If DATA is not a valid date either, it
  // takes the INI file's own date.
  if (!record.mdate.IsValid() || !record.udate.IsValid()) {
    const TDatabaseDate fromData = ParseDatabaseDate(record.data);
    const TDatabaseDate fallback = fromData.IsValid() ? fromData : GetFileDate(path);
    if (!record.mdate.IsValid()) record.mdate = fallback;
    if (!record.udate.IsValid()) record.udate = fallback;
  }
  const auto tv = read(u"DOWNLOAD", u"TV");
  // Only a TV of exactly 2 marks the database as packed. Only then are the packed sizes read;
  // otherwise they keep their earlier values.
  record.downloadPacked = (tv ? StrToIntDef(Trim(*tv), 0) : 0) == 2;
  if (record.downloadPacked) {
    const auto packed = read(u"DOWNLOAD", u"SPACKED");
    const auto unpacked = read(u"DOWNLOAD", u"SUPACKED");
    record.sPacked = packed ? StrToIntDef(Trim(*packed), 0) : 0;
    record.suPacked = unpacked ? StrToIntDef(Trim(*unpacked), 0) : 0;
  }
  return true;
}

bool MyFileOp::FindInstalledDatabase(const UnicodeString& installationFolder, const TDatabaseEmbedded& record,
                                     TDatabaseDate& date) {
  if (!GeneralMod) return false;
  const UnicodeString targetDir = GeneralMod->DatabaseTargetDir(installationFolder, record.type);
  std::vector<UnicodeString> candidates;
  // Type 0 looks for the target name with an .ini extension in the target folder. Types 1 to 3
  // take any .ini file in a subfolder named after the target. Any other type finds nothing and
  // returns false.
  if (record.type == 0) candidates = FindFiles(targetDir, ChangeFileExt(record.targetName, u".ini"));
  else if (record.type >= 1 && record.type <= 3)
    candidates = FindFiles(targetDir + record.targetName + u"\\", u"*.ini");
  TDatabaseBase base;
  // One record is reused across candidates, so fields read from an earlier file remain. The date
  // is the last candidate's mdate, even when the method returns false. The search ends at the
  // first candidate carrying BAZA.
  for (const UnicodeString& candidate : candidates) {
    ReadInstalledDatabaseIni(candidate, base);
    date = base.mdate;
    if (!base.baza.empty()) break;
  }
  return !base.baza.empty();
}

}  // namespace installer
