// The merge of one materials catalogue's dated folders: the PDF files of its
// 2015 folder replace those of its 2014 folder.
#include <sys/stat.h>
#include <unistd.h>

#include <boost/regex.hpp>
#include <cerrno>
#include <exception>
#include <set>

#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/HostFiles.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/DriveMap.h"

namespace installer {

using host_files::EntryKind;
using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kCatalogue = u"Dremmick";

const boost::regex& PdfPattern() {
  static const boost::regex pattern(".(pdf)$", boost::regex::perl);
  return pattern;
}

}  // namespace

void TDoDbInstallThings::MergeCatalogueYears(const TDatabaseEmbedded& record) {
  if ((record.type != 5 && record.type != 6) || record.targetName != kCatalogue) return;
  const platform::HostPath& target = *record.hostTargetFolder;
  const auto hostOld = platform::DriveMap::ResolveBelow(target, record.targetName + u"\\Dremmick_2014");
  const auto hostNew = platform::DriveMap::ResolveBelow(target, record.targetName + u"\\Dremmick_2015");
  if (!hostOld || !hostNew || host_files::KindOf(hostOld->Path()) != EntryKind::Folder ||
      host_files::KindOf(hostNew->Path()) != EntryKind::Folder)
    return;
  try {
    std::vector<platform::HostPath> oldPdfs, newPdfs;
    CollectFiles(*hostOld, PdfPattern(), oldPdfs);
    CollectFiles(*hostNew, PdfPattern(), newPdfs);
    // The new files are copied first; an old file goes only when no new one takes its place.
    std::set<fs::path> counterparts;
    for (const platform::HostPath& source : newPdfs) {
      // Each file's place in the new folder is matched in the old one on the host, name by name.
      const fs::path relative = source.Path().lexically_relative(hostNew->Path());
      const auto hostTarget = platform::DriveMap::MatchBelow(*hostOld, relative);
      if (!hostTarget) continue;
      counterparts.insert(hostTarget->Path());
      if (!MakeFoldersBelow(*hostOld, relative.parent_path()) ||
          !m_fileOp->CopyFileChunked(source, *hostTarget, true)) {
        const UnicodeString why = ErrnoText(errno);
        LogInstall(u"Couldn't copy " + m_fileOp->Host().Drives().TextOf(source) + u" to " +
                   m_fileOp->Host().Drives().TextOf(*hostTarget) + u": " + why);
      }
    }
    for (const platform::HostPath& old : oldPdfs)
      if (!counterparts.contains(old.Path()) && !platform::RemoveFile(old.Path())) {
        const UnicodeString why = ErrnoText(errno);
        LogInstall(u"Couldn't delete " + m_fileOp->Host().Drives().TextOf(old) + u": " + why);
      }
  } catch (const std::exception& error) {
    LogInstall(u"The catalogue folders of " + record.targetName + u" could not be merged: " +
               platform::Utf8ToUtf16Lenient(error.what()));
  }
}

// Makes the folders of a relative path below a folder, one by one; a part that
// is a link or a file stops it, so nothing is ever written outside the folder.
// False with errno set (EINVAL for a name with no Windows form, ENOTDIR for a
// part that is no folder).
bool TDoDbInstallThings::MakeFoldersBelow(const platform::HostPath& folder, const fs::path& relative) {
  platform::HostPath current = folder;
  for (const fs::path& name : relative) {
    const auto host = platform::DriveMap::MatchBelow(current, name);
    if (!host) {
      errno = EINVAL;
      return false;
    }
    const EntryKind kind = host_files::KindOf(host->Path());
    if (kind == EntryKind::Missing && !platform::MakeFolder(host->Path())) return false;
    if (kind != EntryKind::Missing && kind != EntryKind::Folder) {
      errno = ENOTDIR;
      return false;
    }
    current = *host;
  }
  return true;
}

}  // namespace installer
