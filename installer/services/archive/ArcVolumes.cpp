/*
 * Builds the byte source an archive is read from, out of one or more opened volumes, and forms the
 * file names of a numbered volume set. A name ending in ".001" marks the first volume, and each
 * later name swaps that suffix for the volume's number counted from 1. MakeVolumeSource passes a
 * single volume straight through. It joins several through a split stream whose two callbacks look
 * volumes up by index in one shared list that no longer changes.
 */
#include "installer/services/archive/ArcVolumes.h"

#include <cstdio>
#include <stdexcept>

#include "installer/services/archive/ArcArchiveFile.h"
#include "installer/services/archive/ArcStreams.h"

namespace installer::archive {

namespace {

constexpr std::string_view kFirstNumber = ".001";

}  // namespace

bool IsFirstNumberedVolume(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  // The name must be longer than the suffix, so a file named just ".001" is not a first volume.
  return name.size() > kFirstNumber.size() && name.ends_with(kFirstNumber);
}

std::filesystem::path NumberedVolumeName(const std::filesystem::path& first, int32_t index) {
  // The number is written into the name, never through a format taken from it.
  char number[16];
  // The index counts from 0 and the number from 1, padded to at least three digits: index 2 gives
  // "003", and index 999 gives "1000".
  std::snprintf(number, sizeof number, "%03d", int(index) + 1);
  std::string name = first.filename().string();
  // Only "001" is cut and the dot stays: "a.7z.001" (8 characters) becomes "a.7z.", and the number
  // is appended after it.
  name.resize(name.size() - (kFirstNumber.size() - 1));
  return first.parent_path() / (name + number);
}

std::shared_ptr<const TArcByteSource> MakeVolumeSource(std::vector<TArcCompressionVolume> volumes) {
  if (volumes.empty()) throw std::invalid_argument("an archive without volumes");
  // A single volume never goes through the split stream.
  if (volumes.size() == 1) {
    if (volumes[0].streamIsFile) return std::make_shared<TArcArchiveFile>(volumes[0].fileName);
    return std::make_shared<TArcLockedStreamSource>(volumes[0].stream);
  }
  // Every volume but the last that has no limit takes its stream's whole size as its limit; the
  // last volume keeps its own value.
  for (size_t i = 0; i + 1 < volumes.size(); ++i)
    if (volumes[i].sizeLimit <= 0) volumes[i].sizeLimit = volumes[i].stream->GetSize();

  auto fixed = std::make_shared<const std::vector<TArcCompressionVolume>>(std::move(volumes));
  auto split = std::make_shared<TArcDynamicSplitStream>(false);
  split->SetVolumeSource([fixed](int32_t index) -> platform::TStream* {
    // An index outside the list yields no stream, which ends the set for the split stream.
    return index >= 0 && size_t(index) < fixed->size() ? (*fixed)[size_t(index)].stream.get() : nullptr;
  });
  split->SetVolumeLimitSource([fixed](int32_t index) -> int64_t {
    return index >= 0 && size_t(index) < fixed->size() ? (*fixed)[size_t(index)].sizeLimit : 0;
  });
  return std::make_shared<TArcLockedStreamSource>(std::move(split));
}

}  // namespace installer::archive
