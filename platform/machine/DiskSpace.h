#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

namespace platform {

struct DiskSpace {
  int64_t freeBytes { 0 };  // available to the user
  int64_t totalBytes { 0 };
};

// Free and total space of the file system that holds a folder.
class IDiskSpace {
 public:
  IDiskSpace() = default;
  IDiskSpace(const IDiskSpace&) = delete;
  IDiskSpace& operator=(const IDiskSpace&) = delete;
  virtual ~IDiskSpace() = default;
  virtual std::optional<DiskSpace> Query(const std::filesystem::path& hostFolder) const = 0;
};

class StatvfsDiskSpace final : public IDiskSpace {
 public:
  std::optional<DiskSpace> Query(const std::filesystem::path& hostFolder) const override;
};

}  // namespace platform
