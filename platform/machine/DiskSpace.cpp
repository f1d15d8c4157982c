/*
 * Asks statvfs about the file system that holds a folder. It converts the available and total
 * block counts to bytes, capping each product at the largest int64_t.
 */
#include "platform/machine/DiskSpace.h"

#include <sys/statvfs.h>

#include <limits>

namespace platform {
namespace {

int64_t SaturatedProduct(uint64_t blocks, uint64_t blockSize) {
  constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
  // The check divides before multiplying, so a product above INT64_MAX returns INT64_MAX instead
  // of wrapping.
  if (blockSize != 0 && blocks > kMax / blockSize) return int64_t(kMax);
  return int64_t(blocks * blockSize);
}

}  // namespace

std::optional<DiskSpace> StatvfsDiskSpace::Query(const std::filesystem::path& hostFolder) const {
  struct statvfs info {};
  if (::statvfs(hostFolder.c_str(), &info) != 0) return std::nullopt;
  // f_frsize is the unit the block counts use. f_bsize is used only when f_frsize is 0.
  const uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  return DiskSpace { SaturatedProduct(info.f_bavail, unit), SaturatedProduct(info.f_blocks, unit) };
}

}  // namespace platform
