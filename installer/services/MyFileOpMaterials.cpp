// Flattening an unpacked Materials database into one folder named after it.
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/regex.hpp>

#include "installer/services/HostFiles.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/TextHelpers.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

using platform::UnicodeString;

namespace {

const boost::regex& PicturePattern() {
  static const boost::regex picture(".(jpg)$", boost::regex::perl);
  return picture;
}

}  // namespace

void MyFileOp::CollectJpgFiles(const std::filesystem::path& hostPath, std::vector<UnicodeString>& found) {
  std::vector<std::filesystem::path> pictures;
  CollectJpgFilesBelow(boost::filesystem::path(hostPath.string()), pictures, 0, PicturePattern());
  for (const std::filesystem::path& picture : pictures)
    if (const auto windows = m_host.Drives().ToWindows(picture)) found.push_back(*windows);
}

void MyFileOp::CollectJpgFilesBelow(const boost::filesystem::path& path, std::vector<std::filesystem::path>& found,
                                    int depth, const boost::regex& picture) {
  boost::system::error_code error;
  // Links are never walked into, and the walk stops at a fixed depth.
  if (boost::filesystem::is_symlink(boost::filesystem::symlink_status(path, error))) return;
  if (boost::filesystem::is_directory(path, error)) {
    if (depth >= host_files::kMaxTreeDepth) return;
    std::vector<boost::filesystem::path> entries;
    for (boost::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
      entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) CollectJpgFilesBelow(entry, found, depth + 1, picture);
    return;
  }
  const std::string text = path.string();
  if (boost::regex_search(text, picture)) found.emplace_back(text);
}

void MyFileOp::NormalizeDatabaseFolder(const UnicodeString& folder) {
  const UnicodeString base = ExcludeTrailingPathDelimiter(folder);
  const auto hostFolder = HostPath(base);
  if (!hostFolder || host_files::KindOf(*hostFolder) != host_files::EntryKind::Folder) {
    Log("Normalizacja " + platform::Utf16ToUtf8(base) + ": brak folderu");
    return;
  }
  std::vector<std::filesystem::path> pictures;
  CollectJpgFilesBelow(boost::filesystem::path(hostFolder->string()), pictures, 0, PicturePattern());
  for (const std::filesystem::path& picture : pictures) {
    // A picture that lies in the folder already stays where it is; one whose
    // name has no Windows form is left alone.
    const std::string name = picture.filename().string();
    if (picture.parent_path() == *hostFolder || !platform::IsValidUtf8(name) || name.find('\\') != std::string::npos)
      continue;
    const auto target = platform::DriveMap::ResolveBelow(platform::HostPath(*hostFolder), platform::Utf8ToUtf16(name));
    if (target && CopyFileChunked(platform::HostPath(picture), *target, true) &&
        host_files::KindOf(picture) == host_files::EntryKind::File)
      unlink(picture.c_str());
  }
  RemoveEmptyHostFolders(*hostFolder);

  const UnicodeString ini = FirstMatchingFile(base, u"*.ini");
  if (ini.empty()) return;
  const UnicodeString name = ReadIniFile(ini).ReadString(u"info", u"BAZA", u"");
  // Only one plain name, different from the folder's own and not yet taken, is a
  // place to move the database to; anything else leaves the folder as it is.
  if (!IsPlainName(name)) {
    Log("Normalizacja " + platform::Utf16ToUtf8(base) + ": niepoprawna nazwa bazy");
    return;
  }
  const UnicodeString newFolder = ExtractFilePath(base) + name;
  if (platform::SameFileName(newFolder, base)) {
    Log("Normalizacja " + platform::Utf16ToUtf8(base) + ": nazwa bez zmian");
    return;
  }
  if (!RenamePath(platform::Utf16ToUtf8(base), platform::Utf16ToUtf8(newFolder))) return;
  for (const UnicodeString& subfolder : FindSubfolders(newFolder)) DeletePath(platform::Utf16ToUtf8(subfolder), true);
}

}  // namespace installer
