#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "installer/services/archive/ArcByteSource.h"

namespace installer::archive {

// An archive file opened for reading at explicit offsets, so that readers on
// several threads never share a file position. Closed when the last owner goes.
class TArcArchiveFile final : public TArcByteSource {
 public:
  // Throws EArcError (File) naming the file when it cannot be opened.
  explicit TArcArchiveFile(const std::filesystem::path& file);
  ~TArcArchiveFile() override;

  // Reads up to count bytes at offset; 0 at the end. Throws EArcError (File).
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) const override;
  uint64_t Size() const override { return m_size; }

 private:
  int m_fd { -1 };
  uint64_t m_size { 0 };
};

}  // namespace installer::archive
