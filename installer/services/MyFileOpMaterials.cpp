// Flattening an unpacked Materials database into one folder named after it.
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/regex.hpp>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "installer/services/HostFiles.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/DriveMap.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

using platform::UnicodeString;

namespace {

const boost::regex& PicturePattern() {
  static const boost::regex picture(".(jpg)$", boost::regex::perl);
  return picture;
}

// The names of the folder's own subfolders in which the files lie.
std::set<std::string> SubfoldersHolding(const std::vector<platform::HostPath>& files,
                                        const platform::HostPath& folder) {
  std::set<std::string> names;
  for (const platform::HostPath& file : files)
    names.insert(file.Path().lexically_relative(folder.Path()).begin()->string());
  return names;
}

}  // namespace

void MyFileOp::CollectJpgFiles(const platform::HostPath& path, std::vector<UnicodeString>& found) {
  for (const platform::HostPath& picture : PicturesBelow(path))
    if (const auto windows = m_host.Drives().ToWindows(picture)) found.push_back(windows->Text());
}

std::vector<platform::HostPath> MyFileOp::PicturesBelow(const platform::HostPath& path) {
  std::vector<platform::HostPath> pictures;
  CollectJpgFilesBelow(boost::filesystem::path(path.Path().string()), pictures, 0, PicturePattern());
  return pictures;
}

void MyFileOp::CollectJpgFilesBelow(const boost::filesystem::path& path, std::vector<platform::HostPath>& found,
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
  if (boost::regex_search(text, picture)) found.emplace_back(std::filesystem::path(text));
}

// Moves each picture below the folder up into it. Gives the pictures that did not move.
std::vector<platform::HostPath> MyFileOp::MovePicturesUp(const platform::HostPath& folder, const UnicodeString& base) {
  m_normalizeFailure.clear();
  std::vector<platform::HostPath> pictures = PicturesBelow(folder);
  std::vector<platform::HostPath> stuck;
  for (platform::HostPath& picture : pictures) {
    // A picture that lies in the folder already stays where it is.
    if (picture.Parent() == folder) continue;
    if (MovePictureUp(picture, folder)) continue;
    const std::string why = std::strerror(errno);
    Log("Normalizacja " + platform::Utf16ToUtf8(base) + ": nie przeniesiono obrazu " + picture.Path().string() + ": " +
        why);
    if (stuck.empty()) m_normalizeFailure = Shown(picture) + u": " + platform::Utf8ToUtf16Lenient(why);
    stuck.push_back(std::move(picture));
  }
  return stuck;
}

bool MyFileOp::MovePictureUp(const platform::HostPath& picture, const platform::HostPath& folder) {
  const std::string name = picture.Path().filename().string();
  if (!platform::IsValidUtf8(name) || name.find('\\') != std::string::npos) return false;
  const auto target = platform::DriveMap::ResolveBelow(folder, platform::Utf8ToUtf16(name));
  if (!target) return false;
  if (!CopyFileChunked(picture, *target, true)) return false;
  if (host_files::KindOf(picture.Path()) == host_files::EntryKind::File && !platform::RemoveFile(picture.Path()))
    m_normalizeProblems.push_back(
        WithCause(Shown(picture) + u" was copied into its folder but could not be removed", errno));
  return true;
}

UnicodeString MyFileOp::Shown(const platform::HostPath& hostPath) const {
  const auto windows = m_host.Drives().ToWindows(hostPath);
  return windows ? windows->Text() : platform::Utf8ToUtf16Lenient(hostPath.Path().string());
}

int MyFileOp::NormalizeDatabaseFolder(const UnicodeString& folder) {
  const UnicodeString base = ExcludeTrailingPathDelimiter(folder);
  const auto folderOnHost = OnHost(ParsedWindowsPath(base));
  if (!folderOnHost || host_files::KindOf(folderOnHost->Path()) != host_files::EntryKind::Folder) {
    Log("Normalizacja " + platform::Utf16ToUtf8(base) + ": brak folderu");
    return 0;
  }
  // A picture that did not move (full disk, name taken, a name with no
  // Windows form) keeps the subfolder it lies in, so it outlives the
  // deletion of the subfolders below.
  m_normalizeProblems.clear();
  const std::vector<platform::HostPath> stuck = MovePicturesUp(*folderOnHost, base);
  const std::set<std::string> keptSubfolders = SubfoldersHolding(stuck, *folderOnHost);
  RemoveEmptyHostFolders(*folderOnHost, &m_normalizeProblems);
  const int notMoved = int(stuck.size());

  const auto ini = FirstMatchingFile(*folderOnHost, u"*.ini");
  if (!ini) return notMoved;
  const UnicodeString name = platform::TIniFile(ini->Path()).ReadString(u"info", u"BAZA", u"");
  // Only one plain name, different from the folder's own and not yet taken, is a
  // place to move the database to; anything else leaves the folder as it is.
  if (!IsPlainName(name)) {
    Log("Normalizacja " + platform::Utf16ToUtf8(base) + ": niepoprawna nazwa bazy");
    return notMoved;
  }
  const UnicodeString newFolder = ExtractFilePath(base) + name;
  if (platform::SameFileName(newFolder, base)) {
    Log("Normalizacja " + platform::Utf16ToUtf8(base) + ": nazwa bez zmian");
    return notMoved;
  }
  // The folder is renamed where it was found on the host.
  const auto renamed = RenameOnHost(*folderOnHost, folderOnHost->Parent(), base, newFolder);
  if (!renamed) {
    m_normalizeProblems.push_back(WithCause(Shown(*folderOnHost) + u" could not be renamed to " + name, errno));
    return notMoved;
  }
  DeleteSubfoldersExcept(*renamed, newFolder, keptSubfolders);
  return notMoved;
}

void MyFileOp::DeleteSubfoldersExcept(const platform::HostPath& folder, const UnicodeString& shownFolder,
                                      const std::set<std::string>& kept) {
  for (const platform::FolderEntry& subfolder : MatchingEntries(folder, u"*.*", true)) {
    if (kept.contains(subfolder.hostName)) {
      Log("Normalizacja " + platform::Utf16ToUtf8(shownFolder) + ": folder " + subfolder.hostName +
          " zachowany, bo zawiera nieprzeniesione obrazy");
      continue;
    }
    const platform::HostPath doomed(folder.Path() / subfolder.hostName);
    if (!DeletePath(doomed, true))
      m_normalizeProblems.push_back(WithCause(u"Couldn't delete the subfolder " + Shown(doomed), errno));
  }
}

}  // namespace installer
