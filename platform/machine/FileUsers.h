#pragma once

#include <optional>

namespace platform {

// Whether any process has the file that `fd` refers to open or mapped, apart
// from `fd` itself: the kernel's answer where it gives one (FileOpenElsewhere),
// otherwise a look through /proc (FileSeenInProc).
bool FileUsedElsewhere(int fd);

// The kernel's count of the file's opens, asked through a write lease, which
// is granted only while no open file other than `fd`'s refers to it (a
// mapping holds its file open). The caller must own the file and have no other
// descriptor of it. Nullopt where leases are not offered.
std::optional<bool> FileOpenElsewhere(int fd);

// The descriptors and mappings of every process whose /proc entries can be
// read (those of the user), apart from `fd` itself. Costs milliseconds.
bool FileSeenInProc(int fd);

}  // namespace platform
