#include "platform/base/Resources.h"

#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// One row of the table; the rows of every embedding object are gathered by the
// linker into the section dbi_resources (see cmake/Resources.cmake).
struct LinkedResourceRow {
  const char* name;
  const uint8_t* begin;
  const uint8_t* end;
};

}  // namespace

// The linker defines these bounds of the section; weak, so a program without
// resources links and sees an empty table.
extern "C" const LinkedResourceRow __start_dbi_resources[] __attribute__((weak, visibility("hidden")));
extern "C" const LinkedResourceRow __stop_dbi_resources[] __attribute__((weak, visibility("hidden")));

namespace platform {

std::optional<std::span<const uint8_t>> LinkedResources::Find(std::u16string_view name) const {
  if (__start_dbi_resources == nullptr || __stop_dbi_resources == nullptr) return std::nullopt;
  for (const LinkedResourceRow* row = __start_dbi_resources; row != __stop_dbi_resources; ++row) {
    const std::string_view rowName(row->name);
    if (rowName.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = AsciiUpper(char16_t(uint8_t(rowName[i]))) == AsciiUpper(name[i]);
    if (same) return std::span<const uint8_t>(row->begin, row->end);
  }
  return std::nullopt;
}

}  // namespace platform

namespace platform {

namespace {

struct RangeSearch {
  uintptr_t begin { 0 };
  uintptr_t end { 0 };
  std::string file;
  int64_t offset { -1 };
};

// Looks for the loaded segment that holds the whole range, and its file.
int FindSegment(dl_phdr_info* info, size_t, void* data) {
  auto& search = *static_cast<RangeSearch*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    // A writable segment may no longer hold what its file holds.
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search.begin < start || search.end > start + segment.p_filesz) continue;
    // The program itself has no name here; its file is reachable even if replaced since.
    search.file = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : "/proc/self/exe";
    search.offset = int64_t(segment.p_offset + (search.begin - start));
    return 1;
  }
  return 0;
}

}  // namespace

std::optional<LinkedFileRange> FindLinkedFileRange(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  RangeSearch search;
  search.begin = reinterpret_cast<uintptr_t>(bytes.data());
  search.end = search.begin + bytes.size();
  if (dl_iterate_phdr(FindSegment, &search) == 0 || search.offset < 0) return std::nullopt;
  UniqueFd file(::open(search.file.c_str(), O_RDONLY | O_CLOEXEC));
  // A library file replaced on disk since it was loaded is not the source.
  uint8_t head[64];
  const size_t headSize = std::min(sizeof head, bytes.size());
  if (!file.Valid() || ::pread(file.Get(), head, headSize, off_t(search.offset)) != ssize_t(headSize) ||
      std::memcmp(head, bytes.data(), headSize) != 0)
    return std::nullopt;
  return LinkedFileRange { std::move(file), search.offset };
}

}  // namespace platform
