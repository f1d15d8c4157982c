#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace platform {

enum class FolderEntryKind { File, Folder, Link, Other };

// One entry of a folder as lstat sees it: a link is reported as a link, never
// as what it points to.
struct FolderEntry {
  std::string hostName;
  UnicodeString name;  // hostName decoded; invalid UTF-8 shows as U+FFFD
  FolderEntryKind kind { FolderEntryKind::Other };
  bool linkToFolder { false };
  bool readOnly { false };  // no write permission for the owner
  int64_t size { 0 };
  int64_t modifiedSeconds { 0 };  // seconds since 1970 (UTC)
};

// The entries of a host folder without "." and "..", sorted by case-folded name
// (the order Windows lists a folder in); names that fold alike stay in the
// order the folder lists them. A folder that cannot be read gives an empty list.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& hostFolder);

}  // namespace platform
