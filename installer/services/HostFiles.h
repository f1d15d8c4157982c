#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace installer {

// Small POSIX helpers of the file operations; none of them follows a link at
// the last name of a path.
namespace host_files {

enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind KindOf(const std::filesystem::path& path);

// Removes a file, a link (never what it leads to) or a folder with all it holds,
// down to maxDepth levels. False when anything could not be removed.
bool RemoveTree(const std::filesystem::path& path, int maxDepth);
// The same for everything inside a folder, keeping the folder.
bool RemoveContents(const std::filesystem::path& folder, int maxDepth);

// Two paths naming one file or folder (same device and inode).
bool SameEntry(const std::filesystem::path& a, const std::filesystem::path& b);

// A new file beside `target`, created exclusively; -1 with errno set on failure.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& created);

// Writes all bytes, retrying short writes; false on any error.
bool WriteAll(int fd, const void* data, size_t size);

// Renames without replacing an existing entry; false when one is there.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

constexpr int kMaxTreeDepth = 256;

}  // namespace host_files
}  // namespace installer
