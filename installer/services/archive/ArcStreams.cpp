/*
 * Gives archive streams 32- and 64-bit seek and size calls with numeric origins, plus block
 * copying. On that it builds a split stream that reads and writes one logical byte range across
 * numbered volumes. The split stream tracks the selected volume, the offset inside it and the
 * logical offset together. SelectVolume switches volumes and rewinds the new one, while Remember
 * and Restore let GetSize, SetSize64 and a failing Seek64 walk the volumes and then put all that
 * state back. Subclasses supply volumes and per-volume limits through VolumeAt and VolumeLimitAt.
 */
#include "installer/services/archive/ArcStreams.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "installer/services/archive/ArcErrors.h"

namespace installer::archive {

using platform::SeekOrigin;

// TArcStream

int64_t TArcStream::Seek64(int64_t, int) { return -1; }

int32_t TArcStream::Seek32(int32_t offset, int origin) {
  if (origin < 0 || origin > 2) return -1;
  const int64_t position = Seek64(offset, origin);
  // A negative position, including the base's -1, answers -1, and so does one beyond INT32_MAX
  // rather than wrapping.
  return position < 0 || position > INT32_MAX ? -1 : int32_t(position);
}

void TArcStream::SetSize64(int64_t) {}

int64_t TArcStream::CopyFromStream(platform::TStream& source, int64_t blockSize) {
  if (blockSize <= 0) throw EArcStreamError("Invalid block size");
  std::vector<uint8_t> block(static_cast<size_t>(blockSize));
  int64_t copied = 0;
  for (;;) {
    // A negative read counts as zero bytes, which ends the copy at the check below.
    const int64_t got = std::max<int64_t>(0, source.Read(block.data(), blockSize));
    WriteBuffer(block.data(), got);
    copied += got;
    // A short block marks the end. With blockSize 4096, reads of 4096 then 1000 copy 5096 and
    // stop; a source of exactly 8192 bytes needs a third read that gives 0.
    if (got < blockSize) return copied;
  }
}

int64_t TArcStream::CopyToStream(platform::TStream& target, int64_t blockSize) {
  if (blockSize <= 0) throw EArcStreamError("Invalid block size");
  std::vector<uint8_t> block(static_cast<size_t>(blockSize));
  int64_t copied = 0;
  for (;;) {
    const int64_t got = std::max<int64_t>(0, Read(block.data(), blockSize));
    target.WriteBuffer(block.data(), got);
    copied += got;
    if (got < blockSize) return copied;
  }
}

int64_t TArcStream::CopyFromFile(const std::filesystem::path& file, int64_t blockSize) {
  platform::TFileStream source(file, platform::FileMode::OpenRead);
  return CopyFromStream(source, blockSize);
}

int64_t TArcStream::CopyToFile(const std::filesystem::path& file, int64_t blockSize) {
  platform::TFileStream target(file, platform::FileMode::Create);
  return CopyToStream(target, blockSize);
}

// TArcSplitStream

bool TArcSplitStream::SelectVolume(int32_t index) {
  // Negative indexes are clamped to 0, so the first call from the initial -1 selects volume 0.
  index = std::max(index, 0);
  // Reselecting the current volume keeps its inside position; only a real switch rewinds.
  if (index == m_volumeIndex) return m_volume != nullptr;
  platform::TStream* volume = VolumeAt(index);
  if (!volume) return false;
  m_volume = volume;
  m_volumeIndex = index;
  m_insidePosition = 0;
  // The limit is fetched again on each switch, so each volume may have its own.
  m_volumeLimit = VolumeLimitAt(index);
  m_volume->Seek(0, SeekOrigin::Begin);
  return true;
}

TArcSplitStream::TPlace TArcSplitStream::Remember() const {
  return TPlace { m_volume, m_volumeIndex, m_volumeLimit, m_insidePosition, m_logicalPosition };
}

void TArcSplitStream::Restore(const TPlace& place) {
  m_volume = place.volume;
  m_volumeIndex = place.index;
  m_volumeLimit = place.limit;
  m_insidePosition = place.insidePosition;
  m_logicalPosition = place.logicalPosition;
  if (m_volume) m_volume->Seek(m_insidePosition, SeekOrigin::Begin);
}

// Without a limit, the volume's own size marks its end.
int64_t TArcSplitStream::VolumeEnd() { return m_volumeLimit > 0 ? m_volumeLimit : m_volume->GetSize(); }

int64_t TArcSplitStream::Read(void* buffer, int64_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t total = 0;
  // Starts at the current volume (0 before any is chosen) and moves to the next only while bytes
  // remain and a next volume exists.
  for (int32_t index = std::max(m_volumeIndex, 0); total < count && SelectVolume(index); ++index) {
    if (m_forcePosition) m_volume->Seek(m_insidePosition, SeekOrigin::Begin);
    int64_t wanted = count - total;
    // A volume already at its limit gets wanted 0, so nothing is read and the loop passes on to
    // the next volume.
    if (m_volumeLimit > 0) wanted = std::min(wanted, std::max<int64_t>(0, m_volumeLimit - m_insidePosition));
    const int64_t got = wanted > 0 ? std::max<int64_t>(0, m_volume->Read(bytes + total, wanted)) : 0;
    m_insidePosition += got;
    m_logicalPosition += got;
    total += got;
    // A volume that gives less than it holds has failed: going on with the next
    // one would put its bytes at the wrong place.
    if (total == count || m_insidePosition < VolumeEnd()) break;
  }
  return total;
}

int64_t TArcSplitStream::Write(const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int64_t total = 0;
  for (int32_t index = std::max(m_volumeIndex, 0); total < count && SelectVolume(index); ++index) {
    if (m_forcePosition) m_volume->Seek(m_insidePosition, SeekOrigin::Begin);
    int64_t wanted = count - total;
    if (m_volumeLimit > 0) wanted = std::min(wanted, std::max<int64_t>(0, m_volumeLimit - m_insidePosition));
    const int64_t put = wanted > 0 ? std::max<int64_t>(0, m_volume->Write(bytes + total, wanted)) : 0;
    m_insidePosition += put;
    m_logicalPosition += put;
    total += put;
    // A volume that takes fewer bytes than offered stops the write rather than spilling into the
    // next. A full limited volume (wanted 0) moves on.
    if (total == count || put < wanted) break;
  }
  return total;
}

bool TArcSplitStream::StepBackward() {
  if (m_volumeIndex <= 0 || !SelectVolume(m_volumeIndex - 1)) return false;
  // The previous volume is entered at its end, its limit or else its size, so a backward seek can
  // go on counting down from there.
  m_insidePosition = VolumeEnd();
  m_volume->Seek(m_insidePosition, SeekOrigin::Begin);
  return true;
}

int64_t TArcSplitStream::Seek64(int64_t offset, int origin) {
  int64_t base = 0;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_logicalPosition; break;
    case 2: base = GetSize(); break;
    default: throw EArcStreamError("Error seeking stream");
  }
  int64_t target = 0;
  // An overflowing or negative target leaves the position untouched and returns it.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return m_logicalPosition;
  const TPlace start = Remember();
  // Before any volume is chosen, -1 is clamped and volume 0 is selected; with no volume at all,
  // the position stays.
  if (!SelectVolume(m_volumeIndex)) return m_logicalPosition;

  int64_t delta = target - m_logicalPosition;
  for (;;) {
    // Example: in a volume at inside 100, a delta of -150 takes away those 100, steps to the end
    // of the previous volume and goes on there with -50.
    if (delta < 0 && -delta > m_insidePosition) {
      // Back past the start of this volume: on from the end of the one before.
      delta += m_insidePosition;
      m_logicalPosition -= m_insidePosition;
      if (!StepBackward()) {
        Restore(start);
        return m_logicalPosition;
      }
      continue;
    }
    // With limit 1000 and inside 900, a delta of 300 moves 100 to the limit, selects the next
    // volume at 0 and goes on with 200. The >= also moves on for a target exactly at the limit,
    // which lands at 0 of the next volume.
    if (delta > 0 && m_volumeLimit > 0 && m_insidePosition + delta >= m_volumeLimit) {
      const int64_t rest = m_volumeLimit - m_insidePosition;
      m_logicalPosition += rest;
      if (SelectVolume(m_volumeIndex + 1)) {
        delta -= rest;
        continue;
      }
      // No volume after this one: the position stops at its limit.
      m_insidePosition = m_volumeLimit;
      m_volume->Seek(m_insidePosition, SeekOrigin::Begin);
      return m_logicalPosition;
    }
    m_volume->Seek(m_insidePosition + delta, SeekOrigin::Begin);
    m_insidePosition += delta;
    m_logicalPosition += delta;
    return m_logicalPosition;
  }
}

int64_t TArcSplitStream::GetSize() {
  const TPlace place = Remember();
  int64_t total = 0;
  for (int32_t index = 0; SelectVolume(index); ++index) {
    const int64_t size = m_volume->GetSize();
    total += size;
    // The walk stops at the first volume that reports no bytes, so volumes after it are not
    // counted.
    if (size <= 0) break;
  }
  Restore(place);
  return total;
}

void TArcSplitStream::SetSize64(int64_t size) {
  const TPlace place = Remember();
  int64_t left = std::max<int64_t>(0, size);
  for (int32_t index = 0; SelectVolume(index); ++index) {
    // With limits of 1000 and a size of 2500, volumes 0 and 1 get 1000 and volume 2 gets 500, then
    // the loop stops. A size of 0 empties volume 0 only.
    const int64_t part = m_volumeLimit > 0 ? std::min(m_volumeLimit, left) : left;
    m_volume->SetSize(part);
    left -= part;
    if (left == 0) break;
  }
  // Puts back the volume and both positions that the resize walk disturbed.
  Restore(place);
}

}  // namespace installer::archive
