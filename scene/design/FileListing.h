#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

#include "scene/design/FileDialogOptions.h"

namespace scene {

struct TFileEntry {
  std::filesystem::path path;
  bool folder { false };
};

// "*.bmp;*.png" as the patterns {"*.bmp", "*.png"}.
std::vector<platform::UnicodeString> SplitFilterPatterns(const platform::UnicodeString& patterns);

// Whether the file name matches one of the filter's patterns, without regard
// to case; no filter matches every name.
bool MatchesFilter(const std::filesystem::path& fileName, const TFileFilter* filter);

// The sub-folders of folder, then its files that match filter, each sorted by
// name; entries that cannot be looked at are left out. An unreadable folder
// gives an empty list and the error.
std::vector<TFileEntry> ListFolder(const std::filesystem::path& folder, const TFileFilter* filter,
                                   std::error_code& error);

}  // namespace scene
