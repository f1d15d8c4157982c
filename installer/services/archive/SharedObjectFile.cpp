#include "installer/services/archive/SharedObjectFile.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/SafeFiles.h"

namespace installer::archive {

namespace {

using Header = ElfW(Ehdr);
using SegmentHeader = ElfW(Phdr);

// A program header table beyond this is no library's.
constexpr unsigned kMaxSegments = 256;

bool ReadAt(int fd, uint64_t offset, void* buffer, size_t count) {
  return ::pread(fd, buffer, count, off_t(offset)) == ssize_t(count);
}

// [offset, offset + length) within a file of `size` bytes, without overflow.
bool Within(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

std::optional<Header> ReadHeader(const std::filesystem::path& file) {
  std::string why;
  const platform::UniqueFd fd = platform::OpenRegularFile(file, why);
  Header header {};
  if (!fd.Valid() || !ReadAt(fd.Get(), 0, &header, sizeof header)) return std::nullopt;
  return header;
}

// The kind of this program's own code: a library of another kind cannot load.
bool SameKindAsThisProgram(const Header& header) {
  static const std::optional<Header> own = ReadHeader("/proc/self/exe");
  if (!own) return false;
  for (int i = EI_CLASS; i <= EI_VERSION; ++i)
    if (header.e_ident[i] != own->e_ident[i]) return false;
  return header.e_machine == own->e_machine;
}

bool HeaderFits(const Header& header, uint64_t size) {
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || !SameKindAsThisProgram(header)) return false;
  if (header.e_type != ET_DYN || header.e_phentsize != sizeof(SegmentHeader)) return false;
  if (header.e_phnum == 0 || header.e_phnum > kMaxSegments) return false;
  if (!Within(header.e_phoff, uint64_t(header.e_phnum) * sizeof(SegmentHeader), size)) return false;
  return header.e_shoff == 0 || Within(header.e_shoff, uint64_t(header.e_shnum) * header.e_shentsize, size);
}

bool SegmentsFit(int fd, const Header& header, uint64_t size) {
  std::vector<SegmentHeader> segments(header.e_phnum);
  if (!ReadAt(fd, header.e_phoff, segments.data(), segments.size() * sizeof(SegmentHeader))) return false;
  bool loads = false, dynamic = false;
  for (const SegmentHeader& segment : segments) {
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    if (!Within(segment.p_offset, segment.p_filesz, size)) return false;
    loads |= segment.p_type == PT_LOAD;
    dynamic |= segment.p_type == PT_DYNAMIC;
  }
  return loads && dynamic;
}

}  // namespace

bool IsWholeSharedObject(const std::filesystem::path& file) {
  std::string why;
  const platform::UniqueFd fd = platform::OpenRegularFile(file, why);
  struct stat info {};
  Header header {};
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !ReadAt(fd.Get(), 0, &header, sizeof header)) return false;
  const uint64_t size = uint64_t(info.st_size);
  return HeaderFits(header, size) && SegmentsFit(fd.Get(), header, size);
}

}  // namespace installer::archive
