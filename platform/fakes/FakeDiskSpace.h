#pragma once

#include <map>

#include "platform/machine/DiskSpace.h"

namespace platform {

// Disk space that tests set per folder; folders not set have no answer.
class FakeDiskSpace final : public IDiskSpace {
 public:
  std::map<std::filesystem::path, DiskSpace> spaces;
  std::optional<DiskSpace> Query(const std::filesystem::path& hostFolder) const override {
    const auto found = spaces.find(hostFolder);
    if (found == spaces.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace platform
