#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class SeekOrigin { Begin, Current, End };

// A positioned byte stream. Read and Write return the bytes moved, which may be
// fewer than asked; ReadBuffer and WriteBuffer insist on all of them.
class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Returns the new position; a position before 0 throws EStreamError.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual int64_t GetSize();
  virtual void SetSize(int64_t size) = 0;

  int64_t GetPosition() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
  // Bytes between the position and the end; never negative.
  int64_t Remaining();

  // Throw EReadError("Stream read error") / EWriteError("Stream write error") when short.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  void WriteBytes(std::span<const uint8_t> bytes) { WriteBuffer(bytes.data(), int64_t(bytes.size())); }
  // Reads count bytes (all when count is negative) into a vector; count is checked
  // against the bytes left before anything is allocated.
  std::vector<uint8_t> ReadBytes(int64_t count = -1);
  // Copies count bytes from source (all of the rest when count <= 0); returns bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over a growable byte buffer that it owns.
class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  TMemoryStream(const void* data, size_t size);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t GetSize() override { return int64_t(m_bytes.size()); }
  void SetSize(int64_t size) override;

  const uint8_t* Memory() const { return m_bytes.data(); }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::vector<uint8_t> TakeBytes();
  // Takes bytes over as the stream's whole content, the position at the start.
  void Adopt(std::vector<uint8_t> bytes);
  void Clear();

  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& target) const;
  void LoadFromFile(const std::filesystem::path& hostPath);
  void SaveToFile(const std::filesystem::path& hostPath) const;

 private:
  std::vector<uint8_t> m_bytes;
  int64_t m_position { 0 };
};

enum class FileMode { OpenRead, OpenReadWrite, Create };

// Throws EFOpenError naming the file when it is a folder or a device, which
// open but have no size to read.
void CheckReadableAsFile(const std::filesystem::path& hostPath);

// A stream over a host file, closed when the stream goes away.
class TFileStream final : public TStream {
 public:
  // Throws EFOpenError naming the file when it cannot be opened.
  TFileStream(const std::filesystem::path& hostPath, FileMode mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  // Flushes written data to the disk; throws EWriteError on failure.
  void Sync();

 private:
  int m_fd { -1 };
  std::string m_name;
};

}  // namespace platform
