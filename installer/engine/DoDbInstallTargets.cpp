// Target validation, target detection and the databases already present in a target.
#include <filesystem>

#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/machine/DriveMap.h"

namespace installer {

using platform::UnicodeString;

namespace {

// Matched as a case-sensitive suffix of the last name, so a folder named "xV3_I6x86" is also cut,
// to "x".
constexpr std::u16string_view kNewLayoutFolder = u"V3_I6x86";

// The installation folder of a folder that may name its new-layout subfolder
// (exact case, no separator needed before it), with a trailing delimiter.
UnicodeString InstallationFolderOf(std::u16string_view folder) {
  UnicodeString base = ExcludeTrailingPathDelimiter(folder);
  // For "C:\P\V3_I6x86\" the delimiter is dropped, the suffix cut to "C:\P\", and the delimiter
  // restored, giving "C:\P\"; "C:\P\" itself comes back unchanged.
  if (base.ends_with(kNewLayoutFolder)) base.resize(base.size() - kNewLayoutFolder.size());
  return IncludeTrailingPathDelimiter(base);
}

// The same for the folder's text parsed where it entered: the cut is decided
// on the text, as above, and made on the last name, which the text ends in.
std::optional<platform::WinPath> InstallationFolderOf(std::u16string_view text,
                                                      const std::optional<platform::WinPath>& folder) {
  // Returned unchanged when nothing was parsed, when the path is a bare drive with no names, or
  // when the text does not end in the subfolder name.
  if (!folder || folder->Names().empty() || !ExcludeTrailingPathDelimiter(text).ends_with(kNewLayoutFolder))
    return folder;
  platform::WindowsPathParts parts { folder->Drive(), folder->Names() };
  // Names {"P","V3_I6x86"} become {"P",""}, and the empty name is dropped below, leaving {"P"};
  // {"xV3_I6x86"} becomes {"x"} and stays.
  parts.names.back().resize(parts.names.back().size() - kNewLayoutFolder.size());
  if (parts.names.back().empty()) parts.names.pop_back();
  return platform::WinPath(std::move(parts));
}

bool VersionReaches(int major, int minor, const TProgramFileForCheckup& minimum) {
  return major > minimum.major || (major == minimum.major && minor >= minimum.minor);
}

}  // namespace

bool TDoDbInstallThings::FolderExists(const std::optional<platform::HostPath>& folder) {
  std::error_code error;
  // The error_code overload makes an unreadable entry read as false rather than throw; a nullopt
  // folder is false too.
  return folder && std::filesystem::is_directory(folder->Path(), error);
}

bool TDoDbInstallThings::FileExists(const std::optional<platform::HostPath>& path) {
  std::error_code error;
  return path && std::filesystem::is_regular_file(path->Path(), error);
}

std::optional<platform::HostPath> TDoDbInstallThings::TargetOnHost(const UnicodeString& folder) const {
  // The trailing delimiter is dropped before parsing, so "C:\P\" and "C:\P" map alike.
  return m_fileOp->OnHost(ParsedWindowsPath(ExcludeTrailingPathDelimiter(folder)));
}

// The folder whose program files validation judges, with the layout of its
// check-up list and the flags it gives: the new-layout subfolder when it holds
// every file, else the installation folder itself. `folder` is the text
// `parsed` came from.
std::optional<platform::HostPath> TDoDbInstallThings::JudgedProgramFolder(
    const UnicodeString& folder, const std::optional<platform::WinPath>& parsed, EProductLine line, int& layoutFlag,
    bool& filesOk, bool& versionOk) {
  // The installation folder is found first, so a text naming the new-layout subfolder is judged
  // from its parent.
  const auto installation = m_fileOp->OnHost(InstallationFolderOf(folder, parsed));
  layoutFlag = 0;
  // Layout flag 0 picks the new-layout check-up list; the subfolder is only tried when the
  // installation folder reached the host and the subfolder exists there.
  if (auto newLayout = installation ? platform::DriveMap::ResolveBelow(*installation, kNewLayoutFolder) : std::nullopt;
      FolderExists(newLayout)) {
    CheckProgramFiles(newLayout, GeneralMod->GetFilesForCheckup(line, layoutFlag), filesOk, versionOk);
    // A subfolder missing any file falls through, and filesOk and versionOk are then overwritten
    // by the check of the installation folder under flag 1.
    if (filesOk) return newLayout;
  }
  layoutFlag = 1;
  CheckProgramFiles(installation, GeneralMod->GetFilesForCheckup(line, layoutFlag), filesOk, versionOk);
  return installation;
}

bool TDoDbInstallThings::CheckInstallationDir(const UnicodeString& folder, EProductLine line, bool& filesOk,
                                              bool& versionOk) {
  // Blank or whitespace-only text is refused before parsing; the delimiter is added so the text
  // parses as a folder.
  if (Trim(folder).empty()) return false;
  return CheckInstallationDir(folder, ParsedWindowsPath(IncludeTrailingPathDelimiter(folder)), line, filesOk,
                              versionOk);
}

bool TDoDbInstallThings::CheckInstallationDir(const UnicodeString& folder,
                                              const std::optional<platform::WinPath>& parsed, EProductLine line,
                                              bool& filesOk, bool& versionOk) {
  // An empty folder is no installation; any other returns true even when files are missing, so
  // callers must also read filesOk.
  if (m_fileOp->IsDirectoryEmpty(m_fileOp->OnHost(parsed))) return false;
  int layoutFlag = 1;
  JudgedProgramFolder(folder, parsed, line, layoutFlag, filesOk, versionOk);
  return true;
}

// Each file's path is the folder's text and its name, parsed as one.
bool TDoDbInstallThings::CheckProgramFiles(const UnicodeString& folder, std::vector<TProgramFileForCheckup> list,
                                           bool& filesOk, bool& versionOk) {
  // The folder text must end in a delimiter for the name to join it as a separate part; the result
  // is always true.
  CheckProgramFiles(
      list, [&](const UnicodeString& name) { return m_fileOp->OnHost(ParsedWindowsPath(folder + name)); }, filesOk,
      versionOk);
  return true;
}

void TDoDbInstallThings::CheckProgramFiles(const std::optional<platform::HostPath>& folder,
                                           const std::vector<TProgramFileForCheckup>& list, bool& filesOk,
                                           bool& versionOk) {
  CheckProgramFiles(
      list,
      [&](const UnicodeString& name) {
        // With no host folder every lookup is nullopt, so filesOk turns false at the first entry.
        return folder ? platform::DriveMap::ResolveBelow(*folder, name) : std::nullopt;
      },
      filesOk, versionOk);
}

void TDoDbInstallThings::CheckProgramFiles(const std::vector<TProgramFileForCheckup>& list, const FileFinder& find,
                                           bool& filesOk, bool& versionOk) {
  filesOk = true;
  versionOk = true;
  for (const TProgramFileForCheckup& entry : list) {
    // The loop stops after the first missing file, so filesOk names only that one and later files
    // are never read.
    if (!filesOk) break;
    const auto path = find(entry.fileName);
    filesOk = FileExists(path);
    int major = -1, minor = -1;
    // A version is read only for files that exist; versionOk stays false once any file is missing
    // or below its minimum, and an empty list leaves both flags true.
    if (filesOk) m_fileOp->shellOps->ReadVersionMajorMinor(*path, major, minor);
    versionOk = versionOk && filesOk && VersionReaches(major, minor, entry);
  }
}

bool TDoDbInstallThings::HasFormatFdbDatabase() const {
  for (const auto& [type, records] : m_databasesByType)
    for (const TDatabaseEmbedded& record : records)
      if (record.formatFdb) return true;
  return false;
}

// The version of the program executable that validation judged, so the text
// shown beside a candidate always belongs to the files that made it one.
bool TDoDbInstallThings::GetProgramVersionText(const UnicodeString& folder, EProductLine line, UnicodeString& text) {
  if (Trim(folder).empty()) return false;
  int layoutFlag = 1;
  bool filesOk = false, versionOk = false;
  // Judging the folder as validation does gives the layout flag that picks the executable's name,
  // even when the files were not complete.
  const auto judged = JudgedProgramFolder(folder, ParsedWindowsPath(IncludeTrailingPathDelimiter(folder)), line,
                                          layoutFlag, filesOk, versionOk);
  const auto path =
      judged ? platform::DriveMap::ResolveBelow(*judged, GeneralMod->ProductExeName(line, layoutFlag)) : std::nullopt;
  if (!FileExists(path)) return false;
  int major = -1, minor = -1;
  m_fileOp->shellOps->ReadVersionMajorMinor(*path, major, minor);
  // A version of major 5 and minor 2 becomes the text "5.2".
  text = IntToStr(major) + u"." + IntToStr(minor);
  return true;
}

void TDoDbInstallThings::DetectTargets() {
  // Every result of an earlier detection is cleared so that a repeated call starts from nothing.
  m_updateTarget = {};
  m_group1Ok.clear();
  m_group2Ok.clear();
  m_group3Ok.clear();
  m_group1TooOld.clear();
  m_group2TooOld.clear();
  bool filesOk = false, versionOk = false;
  const UnicodeString path = GeneralMod->updatePath;
  const EProductLine product = GeneralMod->updateProduct;
  // Only program mode 4 with a non-blank folder and a product other than 0 makes an update target;
  // it is kept when its files exist, whatever their version.
  if (GeneralMod->programMode == 4 && !Trim(path).empty() && product != 0) {
    // The command line's folder is parsed once, as the target it may become.
    TCadAppInstalled target { product, IncludeTrailingPathDelimiter(path) };
    if (CheckInstallationDir(target.folder, target.path, product, filesOk, versionOk) && filesOk)
      m_updateTarget = std::move(target);
  }
  // The order matters: the filter reads the lists this fills, and the candidate list is built from
  // what the filter left.
  DetectRecordedInstallations();
  FilterByDatabaseTypes();
  BuildCandidateList();
}

void TDoDbInstallThings::DetectRecordedInstallations() {
  struct Group {
    std::vector<EProductLine> lines;
    TCadAppInstalledVec* ok;
    TCadAppInstalledVec* tooOld;
  };
  const Group groups[] = {
    { { 1, 2, 3 }, &m_group1Ok, &m_group1TooOld },
    { { 4 }, &m_group2Ok, &m_group2TooOld },
    { { 5, 6 }, &m_group3Ok, nullptr },
  };
  for (const Group& group : groups)
    for (EProductLine line : group.lines) {
      const UnicodeString folder = GeneralMod->CurrentInstallPath(line);
      if (folder.empty()) continue;
      // The folder, taken apart where the registry gave it, is judged as the candidate it may become.
      const TCadAppInstalled entry { line, IncludeTrailingPathDelimiter(folder),
                                     GeneralMod->CurrentInstallFolder(line) };
      bool filesOk = false, versionOk = false;
      // An installation with a file missing is listed nowhere; the version alone decides between
      // the valid and the too-old list.
      if (!CheckInstallationDir(entry.folder, entry.path, line, filesOk, versionOk) || !filesOk) continue;
      if (versionOk) group.ok->push_back(entry);
      else if (group.tooOld) group.tooOld->push_back(entry);
    }
}

void TDoDbInstallThings::FilterByDatabaseTypes() {
  for (EDatabaseType type : GetDatabaseTypes()) {
    // A tiles database with any FDB-format record removes the too-old installations of groups 1
    // and 2; database types 2 and 3 remove group 1 altogether.
    if (type == kTilesDatabase) {
      for (const TDatabaseEmbedded& record : m_databasesByType[type])
        if (record.formatFdb) {
          m_group1TooOld.clear();
          m_group2TooOld.clear();
          break;
        }
    } else if (type == 2 || type == 3) {
      m_group1Ok.clear();
      m_group1TooOld.clear();
    }
  }
  // A group with a valid installation offers none too old, and any valid group-3 installation also
  // removes the too-old ones of groups 1 and 2.
  if (!m_group1Ok.empty()) m_group1TooOld.clear();
  if (!m_group2Ok.empty()) m_group2TooOld.clear();
  if (!m_group3Ok.empty()) {
    m_group1TooOld.clear();
    m_group2TooOld.clear();
  }
}

void TDoDbInstallThings::BuildCandidateList() {
  m_candidateTargets.clear();
  const bool haveUpdateTarget = m_updateTarget.productLine != 0 && !m_updateTarget.folder.empty();
  // The update target goes first, which is why the duplicate search below starts at the second
  // entry.
  if (haveUpdateTarget) m_candidateTargets.push_back(m_updateTarget);
  // The product groups follow the key of the first entry of m_databasesByType, or
  // kInvalidDatabaseType when it holds none.
  const EDatabaseType smallest = m_databasesByType.empty() ? kInvalidDatabaseType : m_databasesByType.begin()->first;
  for (EProductGroup group : ProductGroupsForDatabaseType(smallest)) {
    const TCadAppInstalledVec* list = nullptr;
    // A group's too-old installations are offered only when it has no valid one; a group number
    // other than 1, 2 or 3 adds nothing.
    if (group == 1) list = m_group1Ok.empty() ? &m_group1TooOld : &m_group1Ok;
    else if (group == 2) list = m_group2Ok.empty() ? &m_group2TooOld : &m_group2Ok;
    else if (group == 3) list = &m_group3Ok;
    if (list) m_candidateTargets.insert(m_candidateTargets.end(), list->begin(), list->end());
  }
  if (!haveUpdateTarget || m_candidateTargets.size() < 2) return;
  // A command-line target naming the new-layout subfolder is the same installation.
  const UnicodeString updateFolder = InstallationFolderOf(m_updateTarget.folder);
  const auto updateOnHost = m_fileOp->OnHost(InstallationFolderOf(m_updateTarget.folder, m_updateTarget.path));
  // Both sides are compared as installation folders, so an update target "C:\P\V3_I6x86\" matches
  // a recorded "C:\P\"; only the first match is erased, and returning at once avoids using the
  // iterator that erase invalidated.
  for (auto entry = m_candidateTargets.begin() + 1; entry != m_candidateTargets.end(); ++entry)
    if (const UnicodeString folder = InstallationFolderOf(entry->folder); SameFolder(
            folder, updateFolder, m_fileOp->OnHost(InstallationFolderOf(entry->folder, entry->path)), updateOnHost)) {
      m_candidateTargets.erase(entry);
      return;
    }
}

TDatabaseAndTargetDatePairVec TDoDbInstallThings::GetExistingDatabases(const UnicodeString& folder) {
  TDatabaseAndTargetDatePairVec present;
  for (const auto& [type, records] : m_databasesByType)
    for (const TDatabaseEmbedded& record : records) {
      TDatabaseDate date;
      // Only records the file operations find in the folder are returned, each paired with the
      // date found for it.
      if (m_fileOp->FindInstalledDatabase(folder, record, date)) present.emplace_back(record, date);
    }
  return present;
}

}  // namespace installer
