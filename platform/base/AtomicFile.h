#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/base/SafeFiles.h"

namespace platform {

// A new file written beside `target` that takes the target's name only when
// whole. Where the file system allows it, the file has no name while it is
// written, so that a process ended by any signal (SIGKILL too) leaves nothing
// behind; PutInPlace then links it straight to the target's name where that
// name is free (no other name ever shows), else names it ".<name>.<random>.tmp"
// and renames it over the target with signals held. Elsewhere it has that
// hidden name from the start. It is created exclusively, never through a
// link; a file not put in place goes with the object. Hidden names that a
// process killed while it put a file in place there left beside the target
// are removed first.
class PendingFile {
 public:
  // Check Valid(): invalid (errno set) when no file could be made beside target.
  explicit PendingFile(std::filesystem::path target, unsigned mode = 0666);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool Valid() const { return m_fd.Valid(); }
  int Fd() const { return m_fd.Get(); }
  // The name to show for the file being written: its hidden name, else the target.
  const std::filesystem::path& ShownPath() const { return m_path.empty() ? m_target : m_path; }
  // Gives the file the permission bits of the file the target is now, if any.
  void TakeModeOfTarget();
  // Closes the file and gives it the target's name (a link there is replaced,
  // never followed). Empty on success; else says which step failed and why
  // ("Cannot replace \"path\": reason"), errno is set, the file is gone and
  // the target as it was.
  std::string PutInPlace();

 private:
  std::string RenameOver();
  std::string Forget(const std::string& what, const std::filesystem::path& path, int error);

  std::filesystem::path m_target;
  UniqueFd m_fd;
  std::filesystem::path m_path;  // empty while the file has no name
};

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
