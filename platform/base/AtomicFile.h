#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace platform {

// Replaces the file at path by bytes so that no failure leaves a half-written
// file: the bytes go to a new temporary file in the same folder (created
// exclusively, never through a link; where the file system allows it has no
// name until whole, so that a process killed mid-write leaves nothing), are
// flushed to the disk and then take path's name: linked straight to it where
// nothing has it (no other name ever shows), else renamed over it. A file
// that was there keeps its permission bits. A link at path is replaced, never
// followed. Throws platform::EWriteError naming the cause; the
// temporary file is removed and path left as it was.
void ReplaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Writes the output of a program to the path it was given: a device or a FIFO
// (/dev/null, a pipe) is written in place, and a FIFO that nothing reads from
// is refused without waiting; a file, new or old, is replaced as
// ReplaceFileAtomically does; a link (or a chain of them) is followed to the
// file it names, which is made when it does not exist yet; a link loop is an error.
// Throws platform::EWriteError naming the cause.
void WriteOutputFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace platform
