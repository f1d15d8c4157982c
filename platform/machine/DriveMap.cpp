/*
 * Turns Windows-form paths into host paths and back, through a map from drive letters to host
 * folders. ToHost, ResolveBelow, ResolveNamesBelow and MatchBelow all end in ResolveNames.
 * ResolveNames walks the names from a start folder and replaces each missing name with a match
 * that ignores case, found by listing the folder. ToWindows and IsDriveRootOnHost compare device
 * and inode numbers, not path text, so a link or a second route to a drive root is still
 * recognised.
 */
#include "platform/machine/DriveMap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "platform/base/SafeFiles.h"
#include "platform/machine/WindowsPath.h"
#include "platform/machine/WinePrefix.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// lstat is used, so a dangling link still counts as existing and is taken as written.
bool EntryExists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of a folder whose name equals `name` without regard to case; when
// several do, the first the folder lists, as Wine takes it.
std::optional<std::string> FindEntryIgnoringCase(const fs::path& folder, std::u16string_view name) {
  // A folder that cannot be opened gives nullopt, the same as no match.
  UniqueDir dir(::opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string hostName = item->d_name;
    // A name that is not valid UTF-8 is skipped without being compared.
    if (hostName == "." || hostName == ".." || !IsValidUtf8(hostName)) continue;
    if (SameFileName(Utf8ToUtf16(hostName), name)) return hostName;
  }
  return std::nullopt;
}

struct FileIdentity {
  dev_t device {};
  ino_t inode {};
};

// stat follows links, so a link to a drive root has the root's identity.
std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity { info.st_dev, info.st_ino };
}

// Each name that does not exist as written takes the entry that differs only in
// case; names below the first one missing are kept as written.
fs::path ResolveNames(fs::path current, const std::vector<UnicodeString>& names) {
  // Once one name has no match on disk, the names after it are appended as written, since a
  // missing folder cannot be listed. For example, C:\Prog\New\a.txt, where Prog exists as "prog"
  // and New is missing, gives root/prog/New/a.txt.
  bool resolving = true;
  for (const UnicodeString& name : names) {
    const std::string hostName = Utf16ToUtf8(name);
    // The exact spelling is tried first, so the folder is listed only when that spelling is
    // absent.
    if (resolving && !EntryExists(current / hostName)) {
      if (auto match = FindEntryIgnoringCase(current, name)) {
        current /= *match;
        continue;
      }
      resolving = false;
    }
    current /= hostName;
  }
  return current;
}

// A name with no separator that is neither "." nor "..": below a folder it
// means what its parse would mean, that one name.
bool IsSingleName(std::u16string_view text) {
  // Text holding a NUL is not taken as a single name and goes through the full parse instead.
  return !text.empty() && text != u"." && text != u".." && text.find_first_of(u"\\/") == std::u16string_view::npos &&
         text.find(u'\0') == std::u16string_view::npos;
}

}  // namespace

DriveMap::DriveMap(std::map<char, fs::path> drives) : m_drives(std::move(drives)) {}

DriveMap DriveMap::FromPrefix(const WinePrefix& prefix) { return DriveMap(prefix.Drives()); }

std::optional<fs::path> DriveMap::DriveRoot(char16_t letter) const {
  // The letter is upper-cased, so 'c' and 'C' find the same drive, as the map is keyed by
  // upper-case letters.
  const auto found = m_drives.find(char(AsciiUpper(letter)));
  if (found == m_drives.end()) return std::nullopt;
  return found->second;
}

std::optional<HostPath> DriveMap::ToHost(const WinPath& windowsPath) const {
  const auto root = DriveRoot(windowsPath.Drive());
  if (!root) return std::nullopt;
  return HostPath(ResolveNames(*root, windowsPath.Names()));
}

std::optional<HostPath> DriveMap::ToHost(std::u16string_view windowsPath) const {
  const auto parsed = WinPath::Parse(windowsPath);
  if (!parsed) return std::nullopt;
  return ToHost(*parsed);
}

std::optional<HostPath> DriveMap::ResolveBelow(const HostPath& folder, std::u16string_view relativePath) {
  // One plain name, as the program's own names below a folder mostly are, has nothing to take apart.
  if (IsSingleName(relativePath)) return ResolveNamesBelow(folder, { UnicodeString(relativePath) });
  // If the parser rejects the relative path, the answer is nullopt.
  const auto names = ParseRelativeWindowsPath(relativePath);
  if (!names) return std::nullopt;
  return ResolveNamesBelow(folder, *names);
}

HostPath DriveMap::ResolveNamesBelow(const HostPath& folder, const std::vector<UnicodeString>& names) {
  return HostPath(ResolveNames(folder.Path(), names));
}

std::optional<HostPath> DriveMap::MatchBelow(const HostPath& folder, const fs::path& relativePath) {
  // An absolute path is rejected, and so is any part that is not a plain name, which keeps the
  // result below folder.
  if (relativePath.is_absolute()) return std::nullopt;
  std::vector<UnicodeString> names;
  for (const fs::path& part : relativePath) {
    const std::string name = part.string();
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos || !IsValidUtf8(name))
      return std::nullopt;
    names.push_back(Utf8ToUtf16(name));
  }
  // An empty relative path gives nullopt, not the folder itself.
  if (names.empty()) return std::nullopt;
  return HostPath(ResolveNames(folder.Path(), names));
}

std::optional<WinPath> DriveMap::ToWindows(const HostPath& hostPath) const {
  std::error_code error;
  const fs::path& path = hostPath.Path();
  // A relative path is made absolute against the working directory. If that cannot be read, the
  // answer is nullopt.
  fs::path absolute = path.is_absolute() ? path : fs::current_path(error) / path;
  if (error) return std::nullopt;
  // lexically_normal removes "." and ".." as text, before any link is followed.
  absolute = absolute.lexically_normal();

  // Drive roots that do not exist right now are left out.
  std::vector<std::pair<char, FileIdentity>> roots;
  for (const auto& [letter, root] : m_drives)
    if (auto identity = IdentityOf(root)) roots.emplace_back(letter, *identity);

  std::vector<std::string> below;  // names under the ancestor being tried, innermost first
  // Walks up one parent at a time until an ancestor is the same file as a drive root. The nearest
  // ancestor is tested first, so the drive that covers the path most closely wins. Among roots
  // that are the same folder, the map's order gives the lowest letter. For example,
  // /home/u/.wine/drive_c/Prog/x with C at drive_c gives C:\Prog\x.
  for (fs::path ancestor = absolute;; ancestor = ancestor.parent_path()) {
    if (auto identity = IdentityOf(ancestor)) {
      for (const auto& [letter, root] : roots) {
        if (root.device != identity->device || root.inode != identity->inode) continue;
        WindowsPathParts parts;
        parts.drive = char16_t(letter);
        // below holds names innermost first, so it is read in reverse.
        for (auto name = below.rbegin(); name != below.rend(); ++name) {
          // One name that cannot be written in Windows form makes the whole answer nullopt.
          if (!IsValidUtf8(*name) || name->find('\\') != std::string::npos) return std::nullopt;
          parts.names.push_back(Utf8ToUtf16(*name));
        }
        return WinPath(std::move(parts));
      }
    }
    // At "/" there is no relative path left to strip, so no drive covers the path.
    if (!ancestor.has_relative_path()) return std::nullopt;
    const std::string name = ancestor.filename().string();
    // A trailing separator gives an empty filename, which adds no name.
    if (!name.empty()) below.push_back(name);
  }
}

UnicodeString DriveMap::TextOf(const HostPath& hostPath) const {
  const auto windows = ToWindows(hostPath);
  // Falls back to the host path as text, with bad UTF-8 decoded leniently.
  return windows ? windows->Text() : Utf8ToUtf16Lenient(hostPath.Path().string());
}

bool DriveMap::IsDriveRootOnHost(const fs::path& hostPath) const {
  // A path that does not exist cannot be a drive root, and roots that do not exist are passed
  // over.
  const auto identity = IdentityOf(hostPath);
  if (!identity) return false;
  for (const auto& [letter, root] : m_drives) {
    const auto rootIdentity = IdentityOf(root);
    if (rootIdentity && rootIdentity->device == identity->device && rootIdentity->inode == identity->inode) return true;
  }
  return false;
}

}  // namespace platform
