#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "installer/services/archive/ArcByteSource.h"
#include "platform/base/Streams.h"

namespace installer::archive {

// One volume of an archive: its stream once opened, the file it comes from (if
// any) and the most bytes of the archive it holds (0: no limit).
struct TArcCompressionVolume {
  std::shared_ptr<platform::TStream> stream;
  std::filesystem::path fileName;
  int64_t sizeLimit { 0 };
  // The stream is the file of that name, opened by the archive itself.
  bool streamIsFile { false };
};

// True for the first volume of a numbered set, a name ending in ".001".
bool IsFirstNumberedVolume(const std::filesystem::path& file);
// The file of volume index (from 0) of the set that first begins:
// "a.7z.001" gives "a.7z.003" for 2, and "a.7z.1000" for 999.
std::filesystem::path NumberedVolumeName(const std::filesystem::path& first, int32_t index);

// The archive's bytes over a fixed row of opened volumes. One volume is read as
// it is (a file of its own at explicit offsets); several are read through a split stream under a lock, each volume but
// the last ending at its limit, else where its data ends.
std::shared_ptr<const TArcByteSource> MakeVolumeSource(std::vector<TArcCompressionVolume> volumes);

}  // namespace installer::archive
