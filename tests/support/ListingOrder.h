#pragma once

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/SafeFiles.h"

namespace testing_support {

// Those of `names` that a host folder holds, in the order the folder lists
// them (readdir): the order Wine tries entries whose names differ only in
// case. Read here, so that a test holds on any file system.
inline std::vector<std::string> InListingOrder(const std::filesystem::path& folder,
                                               const std::vector<std::string>& names) {
  std::vector<std::string> listed;
  const platform::UniqueDir dir(::opendir(folder.c_str()));
  if (!dir) return listed;
  while (const dirent* item = ::readdir(dir.get()))
    if (std::find(names.begin(), names.end(), item->d_name) != names.end()) listed.emplace_back(item->d_name);
  return listed;
}

// Names that differ only in case, and a name typed that none of them is
// exactly.
struct CaseTwins {
  std::vector<std::string> twins;
  const char16_t* typed;
};

// The order in which to make names that differ only in case: the one that
// sorts first is made neither first nor last, so that a folder listing in
// the order of making, or in its reverse, does not list it first.
inline std::vector<std::string> MakingOrderOfTwins(std::vector<std::string> twins) {
  std::sort(twins.begin(), twins.end());
  if (twins.size() >= 3) std::swap(twins[0], twins[1]);
  return twins;
}

}  // namespace testing_support
