/*
 * Handles Windows-form UTF-16 paths with "\" as the separator: splitting and joining, finding a
 * root or drive, applying "." and "..", and relating one path to another. The functions that take
 * a DriveMap translate the path to a host path through ToHost, then use stat, lstat or the
 * platform file helpers. A path the map cannot translate counts as missing, except where
 * OpenFileForAccess must create or write it. The host-path OpenFileForAccess opens a file
 * according to EArcFileAccess.
 */
#include "installer/services/archive/ArcFileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "installer/services/archive/ArcErrors.h"
#include "platform/base/Exceptions.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/WindowsPath.h"

namespace installer::archive {

using platform::UnicodeString;

namespace {

constexpr char16_t kSeparator = u'\\';

// Keeps empty parts: "\a\" gives "", "a", ""; empty text gives one empty part.
std::vector<std::u16string_view> SplitAtSeparator(std::u16string_view text) {
  std::vector<std::u16string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(kSeparator, start);
    // When no separator follows, a length of npos makes substr take the rest of the text.
    parts.push_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
    if (end == std::u16string_view::npos) return parts;
    start = end + 1;
  }
}

// The inverse of SplitAtSeparator: parts joined with one "\" between them.
UnicodeString JoinWithSeparator(const std::vector<std::u16string_view>& parts) {
  UnicodeString joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += kSeparator;
    joined += parts[i];
  }
  return joined;
}

// Where the root of a path ends, and whether it is a real root ("C:\", "\",
// "\\") or only a drive prefix ("C:" of "C:x").
struct TRoot {
  size_t length;
  bool rooted;
};

TRoot RootOf(std::u16string_view path) {
  const size_t colon = path.find(u':');
  const size_t slash = path.find(kSeparator);
  // Positions counted from 1, 0 when absent.
  const size_t c = colon == std::u16string_view::npos ? 0 : colon + 1;
  const size_t s = slash == std::u16string_view::npos ? 0 : slash + 1;
  // A root is a "\" right after the first colon or, with no colon, at the very start. "C:\x": c=2,
  // s=3, so the length is 3. "\x": c=0, s=1, so the length is 1. A leading "\\" keeps only those
  // two characters. Otherwise only the text through the colon counts: "C:x" gives length 2, not
  // rooted.
  if (s == c + 1) return TRoot { path.starts_with(u"\\\\") ? 2 : s, true };
  return TRoot { c, false };
}

// The folder above path: "C:\a" for "C:\a\b", "C:\" for "C:\a", "" for "a".
UnicodeString FolderPart(std::u16string_view path) {
  // The last "\" or ":" ends the folder part.
  const size_t last = path.find_last_of(u"\\:");
  if (last == std::u16string_view::npos) return {};
  // The separator stays when it belongs to the root: at the start, a ":" itself, a doubled "\", or
  // a "\" right after ":". So "C:\a" gives "C:\", while "C:\a\b" drops the final separator and
  // gives "C:\a".
  const bool keepSeparator =
      last == 0 || path[last] != kSeparator || path[last - 1] == kSeparator || path[last - 1] == u':';
  return UnicodeString(path.substr(0, keepSeparator ? last + 1 : last));
}

// The destination relative to the origin folder, by their shared leading names.
UnicodeString RelativePath(std::u16string_view origin, std::u16string_view destination) {
  // Empty parts are dropped, so doubled or trailing separators do not count as names.
  auto names = [](std::u16string_view path) {
    std::vector<std::u16string_view> parts = SplitAtSeparator(path);
    std::erase_if(parts, [](std::u16string_view part) { return part.empty(); });
    return parts;
  };
  const auto from = names(origin);
  const auto to = names(destination);
  size_t shared = 0;
  while (shared < from.size() && shared < to.size() && platform::SameFileName(from[shared], to[shared])) ++shared;
  // Each origin name past the shared ones climbs one level. Origin "C:\db\sub" and destination
  // "C:\db\x.txt" share "C:" and "db", which gives ".." then "x.txt", joined as "..\x.txt".
  std::vector<std::u16string_view> parts(from.size() - shared, u"..");
  parts.insert(parts.end(), to.begin() + std::ptrdiff_t(shared), to.end());
  // Equal paths leave no parts and give ".".
  return parts.empty() ? UnicodeString(u".") : JoinWithSeparator(parts);
}

bool StatHost(const platform::DriveMap& drives, std::u16string_view path, struct stat& info) {
  if (path.empty()) return false;
  const auto host = drives.ToHost(path);
  // stat follows links; an empty path, an unmappable path or a failing stat all count as absent.
  return host && stat(host->CString(), &info) == 0;
}

}  // namespace

UnicodeString AddTrailingSeparator(std::u16string_view path) {
  UnicodeString result(path);
  // An empty path becomes "\".
  if (!result.ends_with(kSeparator)) result += kSeparator;
  return result;
}

UnicodeString RemoveTrailingSeparator(std::u16string_view path) {
  // Only one separator is removed: "a\\" gives "a\".
  if (path.ends_with(kSeparator)) path.remove_suffix(1);
  return UnicodeString(path);
}

UnicodeString PathDrivePart(std::u16string_view path) {
  // Any character followed by ":" counts as a drive: "C:\x" gives "C:".
  if (path.size() >= 2 && path[1] == u':') return UnicodeString(path.substr(0, 2));
  if (!path.starts_with(u"\\\\")) return {};
  const size_t server = path.find(kSeparator, 2);
  // "\\server" without a share gives the whole path.
  if (server == std::u16string_view::npos) return UnicodeString(path);
  // This cuts at the separator after the share; when there is none, find gives npos and substr
  // keeps everything.
  return UnicodeString(path.substr(0, path.find(kSeparator, server + 1)));
}

bool PathHasRoot(std::u16string_view path) {
  const size_t drive = PathDrivePart(path).size();
  // "C:x" has "x" after the drive, so it is not rooted; "\x" has an empty drive and a "\" at
  // position 0, so it is rooted.
  return path.size() > drive && path[drive] == kSeparator;
}

UnicodeString CanonicalPath(std::u16string_view text) {
  // The file functions take "/" as a separator too: so does the canonical form.
  UnicodeString path(text);
  std::replace(path.begin(), path.end(), u'/', kSeparator);
  const TRoot root = RootOf(path);
  std::vector<std::u16string_view> kept;
  // The root text is kept verbatim; only the rest is split and rebuilt.
  for (std::u16string_view part : SplitAtSeparator(std::u16string_view(path).substr(root.length))) {
    if (part == u".") continue;
    if (part != u"..") {
      kept.push_back(part);
    } else if (root.rooted) {
      if (!kept.empty()) kept.pop_back();
    } else if (!kept.empty() && kept.back() != u"..") {
      kept.pop_back();
    } else {
      kept.push_back(part);
    }
  }
  UnicodeString result = path.substr(0, root.length) + JoinWithSeparator(kept);
  // An empty result, from "" or "a\..", is ".".
  return result.empty() ? UnicodeString(u".") : result;
}

UnicodeString JoinOrRelatePaths(std::u16string_view originText, std::u16string_view destinationText) {
  if (destinationText.empty()) return u".";
  const UnicodeString origin = CanonicalPath(originText);
  const UnicodeString destination = CanonicalPath(destinationText);
  // Equal canonical paths, compared by platform::SameFileName, give ".".
  if (platform::SameFileName(origin, destination)) return u".";
  if (originText.empty()) return destination;
  const UnicodeString originDrive = PathDrivePart(origin);
  const UnicodeString destinationDrive = PathDrivePart(destination);
  // A destination with a drive returns whole when the origin has no drive or a different one.
  if (!destinationDrive.empty() && (originDrive.empty() || !platform::SameFileName(originDrive, destinationDrive)))
    return destination;
  // A destination rooted at "\" without a drive takes the origin's drive: ("C:\db", "\x") gives
  // "C:\x".
  if (!originDrive.empty() && destination.starts_with(kSeparator) && !destination.starts_with(u"\\\\"))
    return originDrive + destination;
  // A relative origin or a rooted destination on the same drive is expressed relative to the
  // origin.
  if (!PathHasRoot(origin) || PathHasRoot(destination)) return RelativePath(origin, destination);
  // A relative destination is appended below a rooted origin with exactly one separator between
  // them.
  return AddTrailingSeparator(origin) + (destination.starts_with(kSeparator) ? destination.substr(1) : destination);
}

bool FolderExists(const platform::DriveMap& drives, std::u16string_view path) {
  struct stat info {};
  return StatHost(drives, path, info) && S_ISDIR(info.st_mode);
}

bool FileExistsNotFolder(const platform::DriveMap& drives, std::u16string_view path) {
  struct stat info {};
  return StatHost(drives, path, info) && !S_ISDIR(info.st_mode);
}

bool DeleteFileOrRecycle(const platform::DriveMap& drives, std::u16string_view path, bool) {
  if (path.empty()) return false;
  const auto host = drives.ToHost(path);
  struct stat info {};
  // lstat keeps a link from being followed, so the link itself is removed. Folders, missing paths
  // and unmappable paths give false, and the recycle flag is not read.
  if (!host || lstat(host->CString(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return platform::RemoveFile(host->Path());
}

bool CreateFolderChain(const platform::DriveMap& drives, std::u16string_view path) {
  if (path.empty()) throw EArcFileUtilsError("Unable to create directory");
  const UnicodeString folder = RemoveTrailingSeparator(path);
  // A bare drive such as "C:" is taken as existing.
  if (folder.size() == 2 && folder[1] == u':') return true;
  if (FolderExists(drives, folder)) return true;
  const UnicodeString parent = FolderPart(folder);
  // A root is its own folder part (FolderPart of "\" is "\"), and that ends the recursion.
  if (folder == parent) return true;
  // Parents are made first, one recursive call per missing level.
  if (!parent.empty() && !CreateFolderChain(drives, parent)) return false;
  const auto host = drives.ToHost(folder);
  if (!host) return false;
  // On failure errno still holds MakeFolder's error, because nothing else runs before the check
  // below.
  if (platform::MakeFolder(host->Path())) return true;
  // Something of that name may have appeared meanwhile; only a folder will do.
  return errno == EEXIST && FolderExists(drives, folder);
}

std::unique_ptr<platform::TFileStream> OpenFileForAccess(const std::filesystem::path& hostPath, EArcFileAccess access) {
  using platform::FileMode;
  using platform::TFileStream;
  std::error_code error;
  switch (access) {
    // Create opens the file even when it already exists.
    case EArcFileAccess::Create: return std::make_unique<TFileStream>(hostPath, FileMode::Create);
    case EArcFileAccess::ReadOnly:
    case EArcFileAccess::ReadOnlyShared:
      // The error_code overload keeps a failing existence check from throwing; that case is
      // treated as missing.
      if (hostPath.empty() || !std::filesystem::exists(hostPath, error)) return nullptr;
      return std::make_unique<TFileStream>(hostPath, FileMode::OpenRead);
    case EArcFileAccess::Write:
    case EArcFileAccess::ReadWrite:
      if (hostPath.empty()) return nullptr;
      // Made first when missing, never emptied when present.
      platform::CreateExclusive(hostPath);
      return std::make_unique<TFileStream>(hostPath, FileMode::OpenReadWrite);
  }
  // Reached only with a value outside the enumerators.
  return nullptr;
}

std::unique_ptr<platform::TFileStream> OpenFileForAccess(const platform::DriveMap& drives, std::u16string_view path,
                                                         EArcFileAccess access) {
  const bool mayCreate = access == EArcFileAccess::Create;
  // An empty path goes on only for Create.
  if (path.empty() && !mayCreate) return nullptr;
  const auto host = drives.ToHost(path);
  if (host) return OpenFileForAccess(host->Path(), access);
  // For the read kinds an unmappable path counts as missing; for the other kinds it throws.
  if (access == EArcFileAccess::ReadOnly || access == EArcFileAccess::ReadOnlyShared) return nullptr;
  throw platform::EFOpenError("Cannot open file \"" + platform::Utf16ToUtf8(path) + "\". No such drive or folder");
}

}  // namespace installer::archive
