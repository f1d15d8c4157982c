#pragma once

// Path and file functions on Windows-form UTF-16 paths ("\" separates names).
// The program calls only the host-path OpenFileForAccess: the bridge builds
// every target from a checked name below a TArcDestination (ArcTargetFiles.h).
// The rest keep their exact rules for callers that work in Windows paths; those
// marked "kept" are the only reason this library links platform_machine.
//
// None of these functions makes an untrusted name safe: the bridge checks each
// stored entry name (CheckStoredName) before it builds anything from it.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/DriveMap.h"

namespace installer::archive {

// Appends "\" unless the path ends with it; "" gives "\".
platform::UnicodeString AddTrailingSeparator(std::u16string_view path);
// Removes one final "\".
platform::UnicodeString RemoveTrailingSeparator(std::u16string_view path);

// "C:" of a drive-letter path, "\\server\share" of a network path, else "".
platform::UnicodeString PathDrivePart(std::u16string_view path);
// True when a "\" follows the drive part: "C:\x", "\x", "\\server\share\x".
bool PathHasRoot(std::u16string_view path);

// Applies "." and ".." parts ("/" counts as "\"). In a rooted path a ".." never
// climbs above the root; in a relative one leading ".." parts stay. An empty
// result without a root is ".". "C:\a\.\b\..\c" gives "C:\a\c".
platform::UnicodeString CanonicalPath(std::u16string_view path);

// The destination as seen from the origin folder: a relative destination joined
// below a rooted origin, a path on another drive as it is, a path on the same
// drive relative to the origin. JoinOrRelatePaths("C:\db\", "dir\f.txt") gives
// "C:\db\dir\f.txt"; ("C:\db\sub\", "C:\db\x.txt") gives "..\x.txt".
// Kept, not called by the program: targets are joined from CheckStoredName's parts instead.
platform::UnicodeString JoinOrRelatePaths(std::u16string_view origin, std::u16string_view destination);

// Kept, not called by the program: TArcDestination opens folders by descriptor instead.
bool FolderExists(const platform::DriveMap& drives, std::u16string_view path);
// Kept, not called by the program: TArcTargetFile replaces a target by renaming instead.
bool FileExistsNotFolder(const platform::DriveMap& drives, std::u16string_view path);

// Kept, not called by the program: TArcTargetFile replaces a target by renaming instead.
// Deletes a file (a link itself, never what it points to); never a folder.
// There is no recycle bin on this machine: with toRecycleBin the file is deleted
// for good, as the shell does where a drive has none.
bool DeleteFileOrRecycle(const platform::DriveMap& drives, std::u16string_view path, bool toRecycleBin);

// Kept, not called by the program: TArcDestination::OpenFolder makes folders instead.
// Creates the folder and every missing one above it. True when the folder
// exists afterwards (a file of that name does not count); false when it cannot
// be made. An empty path throws EArcFileUtilsError "Unable to create directory".
bool CreateFolderChain(const platform::DriveMap& drives, std::u16string_view path);

enum class EArcFileAccess {
  Create = 0,          // created anew or emptied, read and write
  ReadOnly = 1,        // null when missing
  ReadOnlyShared = 2,  // as ReadOnly: this machine has no share modes
  Write = 3,           // opened, or created when missing; null for an empty path
  ReadWrite = 4,       // as Write
};

// Opens a file as the access kind says. A file that cannot be opened or created
// throws EFOpenError; a missing one for the read kinds gives null.
std::unique_ptr<platform::TFileStream> OpenFileForAccess(const std::filesystem::path& hostPath, EArcFileAccess access);
// Kept, not called by the program: volumes are opened by host path (above), targets through TArcTargetFile.
std::unique_ptr<platform::TFileStream> OpenFileForAccess(const platform::DriveMap& drives, std::u16string_view path,
                                                         EArcFileAccess access);

}  // namespace installer::archive
