// The fix-ups after an installation: object files converted for older programs,
// one file of each tile database pair removed, and the dated folders of one
// materials catalogue merged.
#include <sys/stat.h>
#include <unistd.h>

#include <boost/regex.hpp>
#include <cerrno>
#include <exception>
#include <set>

#include "installer/dwx/DwxDowngrade.h"
#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/HostFiles.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/FolderListing.h"
#include "platform/machine/TestPausePoints.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

using host_files::EntryKind;
using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

struct Version4 {
  int a { -1 }, b { -1 }, c { -1 }, d { -1 };
};

// Versions up to 2.0.5.x read only the older object files. Programs below 2
// are older than every 2.x version and convert as well.
bool ConvertsObjectFiles(const Version4& v) {
  if (v.a == -1 || v.a > 2) return false;
  if (v.a < 2) return true;
  return v.b <= 0 && v.c < 6;
}

const boost::regex& ObjectFilePattern() {
  static const boost::regex pattern(".(dwx)$", boost::regex::perl);
  return pattern;
}

bool IsInstalled(const TDatabaseEmbedded& record) {
  const auto& folder = record.parsedTargetFolder;
  return IsValidDatabaseRecord(record) && !record.archivePath.empty() && folder &&
         platform::AreWindowsFileNames(folder->Names()) && record.hostTargetFolder;
}

UnicodeString HostText(const platform::HostPath& path) { return platform::Utf8ToUtf16Lenient(path.Path().string()); }

Version4 VersionOf(const ShellOps& shell, const platform::HostPath& library) {
  Version4 v;
  shell.ReadVersion4(library, v.a, v.b, v.c, v.d);
  return v;
}

}  // namespace

TDoDbInstallThings::TileLibrary TDoDbInstallThings::LocateTileLibrary(const platform::HostPath& installation) {
  if (const auto v3Folder = platform::DriveMap::ResolveBelow(installation, u"V3_I6x86"); FolderExists(v3Folder))
    if (auto v3 = platform::DriveMap::ResolveBelow(*v3Folder, u"mireth.dll"); FileExists(v3))
      return { std::move(v3), true };
  return { platform::DriveMap::ResolveBelow(installation, u"mireth.dll"), false };
}

bool TDoDbInstallThings::IsDbMaterialsTarget(const UnicodeString& folder) {
  return IsDbMaterialsTarget(TargetOnHost(folder));
}

bool TDoDbInstallThings::IsDbMaterialsTarget(const std::optional<platform::HostPath>& installation) {
  if (!installation) return false;
  const TileLibrary library = LocateTileLibrary(*installation);
  if (library.inV3) return true;
  if (!FileExists(library.path)) return false;
  const Version4 v = VersionOf(*m_fileOp->shellOps, *library.path);
  if (v.a > 2) return true;
  if (v.a < 2) return false;
  return v.b > 1 || (v.b == 1 && (v.c > 0 || (v.c == 0 && v.d >= 26)));
}

bool TDoDbInstallThings::IsLegacyMaterialsTarget(const UnicodeString& folder) {
  return IsLegacyMaterialsTarget(TargetOnHost(folder));
}

bool TDoDbInstallThings::IsLegacyMaterialsTarget(const std::optional<platform::HostPath>& installation) {
  const auto library = installation ? platform::DriveMap::ResolveBelow(*installation, u"mireth.dll") : std::nullopt;
  if (!FileExists(library)) return false;
  const Version4 v = VersionOf(*m_fileOp->shellOps, *library);
  return v.a == 2 && v.b == 0 && ((v.c >= 1 && v.c <= 3) || (v.c == 4 && v.d <= 5));
}

bool TDoDbInstallThings::PostInstallFixups(const UnicodeString& folder) {
  const TCadAppInstalled target(0, folder);
  return PostInstallFixups(target, m_fileOp->OnHost(target.path));
}

// The tile library is located again rather than taken from the materials
// check before the installation: a database's folder is named by the
// configuration, so the files just moved in may have brought or replaced it.
bool TDoDbInstallThings::PostInstallFixups(const TCadAppInstalled& target,
                                           const std::optional<platform::HostPath>& installation) {
  if (!target.HasValidFolder()) {
    LogFailure(u"The target folder is not valid: " + target.folder, UserText(300, { target.folder }));
    return false;
  }
  m_dwxDowngradedCount = 0;
  platform::PauseAtTestPoint("fixups");
  // The databases in place are fixed up even when a stop came: a stop is
  // honoured once they are (the result is then false). The quick working
  // files go as soon as it is seen, before the fix-ups go on.
  StopSeen();
  std::vector<const TDatabaseEmbedded*> installed;
  for (const auto& [type, records] : m_databasesByType)
    for (const TDatabaseEmbedded& record : records)
      if (IsInstalled(record)) installed.push_back(&record);

  const TileLibrary library = installation ? LocateTileLibrary(*installation) : TileLibrary {};
  if (FileExists(library.path)) {
    const Version4 v = VersionOf(*m_fileOp->shellOps, *library.path);
    if (ConvertsObjectFiles(v))
      for (const TDatabaseEmbedded* record : installed) DowngradeDwxFiles(*record->hostTargetFolder);
    const bool keepFdb = library.inV3 || v.a == -1 || v.a >= 2;
    for (const TDatabaseEmbedded* record : installed) {
      if (keepFdb) DeleteMdbDuplicate(*record);
      else DeleteFdbDuplicate(*record);
    }
  }
  for (const TDatabaseEmbedded* record : installed) {
    StopSeen();
    MergeCatalogueYears(*record);
  }
  platform::PauseAtTestPoint("fixed-up");
  return !StopAsked();
}

void TDoDbInstallThings::CollectFiles(const platform::HostPath& path, const boost::regex& pattern,
                                      std::vector<platform::HostPath>& found, int depth) {
  const EntryKind kind = host_files::KindOf(path.Path());
  if (kind == EntryKind::Folder) {
    if (depth >= host_files::kMaxTreeDepth) return;
    for (const platform::FolderEntry& entry : platform::ListFolder(path.Path()))
      CollectFiles(platform::HostPath(path.Path() / entry.hostName), pattern, found, depth + 1);
  } else if (kind == EntryKind::File && boost::regex_search(path.Path().string(), pattern)) {
    found.push_back(path);
  }
}

void TDoDbInstallThings::DowngradeDwxFiles(const platform::HostPath& folder) {
  std::vector<platform::HostPath> objectFiles;
  CollectFiles(folder, ObjectFilePattern(), objectFiles);
  for (const platform::HostPath& file : objectFiles) {
    StopSeen();
    DowngradeDwxFile(file);
  }
}

void TDoDbInstallThings::DowngradeDwxFile(const platform::HostPath& path) {
  const DwxDowngradeResult result = installer::DowngradeDwxFile(path.Path());
  if (result.saveCalled) ++m_dwxDowngradedCount;
  if (!result.reason.empty())
    LogInstall(u"The object file " + HostText(path) + u" was left as it was: " +
               platform::Utf8ToUtf16Lenient(result.reason));
}

void TDoDbInstallThings::DeleteFdbDuplicate(const TDatabaseEmbedded& record) { DeletePairMember(record, u".fdb"); }

void TDoDbInstallThings::DeleteMdbDuplicate(const TDatabaseEmbedded& record) { DeletePairMember(record, u".mdb"); }

// Only a pair of real files loses one of its members; a link is never touched.
void TDoDbInstallThings::DeletePairMember(const TDatabaseEmbedded& record, std::u16string_view deletedExtension) {
  if (record.type != kTilesDatabase) return;
  const UnicodeString name = ExtractFileName(record.archivePath);
  auto member = [&](std::u16string_view extension) {
    return platform::DriveMap::ResolveBelow(*record.hostTargetFolder, ChangeFileExt(name, extension));
  };
  auto isFile = [](const std::optional<platform::HostPath>& path) {
    return path && host_files::KindOf(path->Path()) == EntryKind::File;
  };
  const auto doomed = member(deletedExtension);
  if (isFile(member(u".fdb")) && isFile(member(u".mdb")) && doomed && !platform::RemoveFile(doomed->Path()))
    LogInstall(u"Couldn't delete " + HostText(*doomed) + u": " + ErrnoText(errno));
}

}  // namespace installer
