// The merge of one materials catalogue's dated folders: the PDF files of its
// 2015 folder replace those of its 2014 folder.
#include <sys/stat.h>
#include <unistd.h>

#include <boost/regex.hpp>
#include <exception>
#include <set>

#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/HostFiles.h"
#include "installer/services/TextHelpers.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/TestPausePoints.h"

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

// The relative path of a file below a folder, in Windows form.
std::optional<UnicodeString> RelativeWindowsPath(const fs::path& file, const fs::path& folder) {
  UnicodeString relative;
  for (const fs::path& part : file.lexically_relative(folder)) {
    const std::string name = part.string();
    if (name.empty() || name == "." || name == ".." || !platform::IsValidUtf8(name)) return std::nullopt;
    if (!relative.empty()) relative += u'\\';
    relative += platform::Utf8ToUtf16(name);
  }
  return relative.empty() ? std::nullopt : std::optional(relative);
}

}  // namespace

void TDoDbInstallThings::MergeCatalogueYears(const TDatabaseEmbedded& record) {
  if ((record.type != 5 && record.type != 6) || record.targetName != kCatalogue) return;
  const platform::HostPath& target = *record.hostTargetFolder;
  const auto hostOld = platform::DriveMap::ResolveBelow(target, record.targetName + u"\\Dremmick_2014");
  const auto hostNew = platform::DriveMap::ResolveBelow(target, record.targetName + u"\\Dremmick_2015");
  if (!hostOld || !hostNew || host_files::KindOf(*hostOld) != EntryKind::Folder ||
      host_files::KindOf(*hostNew) != EntryKind::Folder)
    return;
  try {
    std::vector<fs::path> oldPdfs, newPdfs;
    CollectFiles(*hostOld, PdfPattern(), oldPdfs);
    CollectFiles(*hostNew, PdfPattern(), newPdfs);
    // The new files are copied first; an old file goes only when no new one takes its place.
    std::set<fs::path> counterparts;
    for (const fs::path& source : newPdfs) {
      const auto relative = RelativeWindowsPath(source, *hostNew);
      const auto hostTarget = relative ? platform::DriveMap::ResolveBelow(*hostOld, *relative) : std::nullopt;
      if (!hostTarget) continue;
      counterparts.insert(hostTarget->Path());
      platform::BeforeTargetChange();
      if (!MakeFoldersBelow(*hostOld, ExtractFilePath(*relative)) ||
          !m_fileOp->CopyFileChunked(platform::HostPath(source), *hostTarget, true))
        LogInstall(u"Couldn't copy " + m_fileOp->Host().Drives().TextOf(source) + u" to " +
                   m_fileOp->Host().Drives().TextOf(*hostTarget));
    }
    for (const fs::path& old : oldPdfs)
      if (!counterparts.contains(old)) {
        platform::BeforeTargetChange();
        unlink(old.c_str());
      }
  } catch (const std::exception& error) {
    LogInstall(u"The catalogue folders of " + record.targetName + u" could not be merged: " +
               platform::Utf8ToUtf16Lenient(error.what()));
  }
}

// Makes the folders of a relative path below a folder, one by one; a part that
// is a link or a file stops it, so nothing is ever written outside the folder.
bool TDoDbInstallThings::MakeFoldersBelow(const platform::HostPath& folder, const UnicodeString& relative) {
  platform::HostPath current = folder;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find(u'\\', start);
    if (end == UnicodeString::npos) end = relative.size();
    const auto host = platform::DriveMap::ResolveBelow(current, relative.substr(start, end - start));
    if (!host) return false;
    const EntryKind kind = host_files::KindOf(*host);
    if (kind == EntryKind::Missing) {
      platform::BeforeTargetChange();
      if (mkdir(host->CString(), 0777) != 0) return false;
    }
    if (kind != EntryKind::Missing && kind != EntryKind::Folder) return false;
    current = *host;
    start = end + 1;
  }
  return true;
}

}  // namespace installer
