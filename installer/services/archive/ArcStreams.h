#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/base/Streams.h"

namespace installer::archive {

// A stream with the seek and size operations in both widths, origins given as
// 0 (start), 1 (current position) and 2 (end).
class TArcStream : public platform::TStream {
 public:
  // The base answers -1: it cannot move.
  virtual int64_t Seek64(int64_t offset, int origin);
  // Seek64 with the offset sign-extended; -1 for an unknown origin or a result
  // outside 0..2147483647.
  int32_t Seek32(int32_t offset, int origin);
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) final { return Seek64(offset, int(origin)); }

  // The base changes nothing.
  virtual void SetSize64(int64_t size);
  void SetSize(int64_t size) final { SetSize64(size); }

  // Copies in blocks of blockSize until a read gives less than a full block;
  // returns the bytes copied. A write that takes fewer bytes throws EWriteError.
  int64_t CopyFromStream(platform::TStream& source, int64_t blockSize);
  int64_t CopyToStream(platform::TStream& target, int64_t blockSize);
  int64_t CopyFromFile(const std::filesystem::path& file, int64_t blockSize);
  int64_t CopyToFile(const std::filesystem::path& file, int64_t blockSize);
};

// One logical stream over a row of volumes, each a stream of its own that the
// split stream does not own. A volume with a size limit holds at most that many
// bytes of the logical stream; the next one goes on from there. Not safe for use
// from several threads at once.
class TArcSplitStream : public TArcStream {
 public:
  // With forcePosition, each read and write first puts the volume at the split
  // stream's own position in it, for volumes that others move too.
  explicit TArcSplitStream(bool forcePosition = false) : m_forcePosition(forcePosition) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // A target before the start leaves the position where it is and answers it.
  int64_t Seek64(int64_t offset, int origin) override;
  // The sum of the volume sizes, up to the first volume that is missing or empty.
  int64_t GetSize() override;
  // Gives each volume, from the first, its limit or what is left, whichever is less.
  void SetSize64(int64_t size) override;

  int32_t CurrentVolumeIndex() const { return m_volumeIndex; }
  int64_t PositionInVolume() const { return m_insidePosition; }

 protected:
  // Volume n, or null when there is none.
  virtual platform::TStream* VolumeAt(int32_t index) = 0;
  // Size limit of volume n; 0 for none.
  virtual int64_t VolumeLimitAt(int32_t index) = 0;

 private:
  struct TPlace {
    platform::TStream* volume;
    int32_t index;
    int64_t limit;
    int64_t insidePosition;
    int64_t logicalPosition;
  };

  bool SelectVolume(int32_t index);
  TPlace Remember() const;
  void Restore(const TPlace& place);
  // Where the current volume's data ends: its limit, else its size.
  int64_t VolumeEnd();
  bool StepBackward();

  platform::TStream* m_volume { nullptr };
  int32_t m_volumeIndex { -1 };
  int64_t m_volumeLimit { 0 };
  int64_t m_logicalPosition { 0 };
  int64_t m_insidePosition { 0 };
  bool m_forcePosition { false };
};

// A split stream that asks handlers for its volumes and their limits.
class TArcDynamicSplitStream final : public TArcSplitStream {
 public:
  using TVolumeSource = std::function<platform::TStream*(int32_t index)>;
  using TVolumeLimitSource = std::function<int64_t(int32_t index)>;

  using TArcSplitStream::TArcSplitStream;

  void SetVolumeSource(TVolumeSource source) { m_volumeSource = std::move(source); }
  void SetVolumeLimitSource(TVolumeLimitSource source) { m_volumeLimitSource = std::move(source); }

 protected:
  platform::TStream* VolumeAt(int32_t index) override { return m_volumeSource ? m_volumeSource(index) : nullptr; }
  int64_t VolumeLimitAt(int32_t index) override { return m_volumeLimitSource ? m_volumeLimitSource(index) : 0; }

 private:
  TVolumeSource m_volumeSource;
  TVolumeLimitSource m_volumeLimitSource;
};

}  // namespace installer::archive
