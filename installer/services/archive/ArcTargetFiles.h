#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/SafeFiles.h"

namespace installer::archive {

using TArcFolderFd = std::shared_ptr<const platform::UniqueFd>;

// The folder an extraction writes into. Every folder and file below it is reached
// from its descriptor one name at a time, never following a link, so a link
// already lying in the destination cannot lead a write outside it.
class TArcDestination {
 public:
  // Opens the folder, creating it and its parents first when asked.
  // Throws EArcError (File) when it cannot be had.
  TArcDestination(const std::filesystem::path& folder, bool createFolders);

  // Opens the chain of folder names below the destination, creating the missing
  // ones when asked. Each name must be a single one, neither "." nor "..".
  // The folders of the chain asked for last stay open, so that the entries
  // of one folder, which follow each other, open it once. Any thread may
  // ask. Throws EArcError (File).
  TArcFolderFd OpenFolder(std::span<const std::string> names, bool createFolders);
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
  std::mutex m_openLock;
  // The last chain: m_openFolders[0] is the destination, [i + 1] the folder of m_openNames[0..i].
  std::vector<std::string> m_openNames;
  std::vector<TArcFolderFd> m_openFolders;
};

// Times set on a file before it takes its final name; none leaves a time alone.
struct TArcFileTimes {
  std::optional<timespec> accessed;
  std::optional<timespec> modified;
};

// A file being written beside its target, with no name (or a temporary one).
// Only Commit gives it the target's name, replacing what was there; every
// other end removes it.
class TArcTargetFile {
 public:
  // Creates the file in folder: one with no name where the file system
  // allows, else one made exclusively under a hidden name. Throws EArcError
  // (File).
  TArcTargetFile(TArcFolderFd folder, std::string targetName);
  ~TArcTargetFile();
  TArcTargetFile(const TArcTargetFile&) = delete;
  TArcTargetFile& operator=(const TArcTargetFile&) = delete;

  // Writes all of data; throws EArcError (File) with the bytes written so far kept.
  void Write(const void* data, size_t size);
  // Moves the write position as lseek does; throws EArcError (File).
  uint64_t Seek(int64_t offset, int origin);
  void SetSize(uint64_t size);
  // Sets the times, closes the file and gives it the target's name: a file
  // with no name where nothing has that name is linked straight to it, so
  // that no moment, not even one a SIGKILL ends, leaves a name of its own;
  // otherwise it is named beside the target and renamed over it. Throws
  // EArcError (File); the temporary file is gone either way.
  void Commit(const TArcFileTimes& times);
  // Closes and removes the temporary file; later writes fail.
  void Discard() noexcept;

  bool IsOpen() const { return m_file.Valid(); }
  // The last write error, 0 when none.
  int WriteError() const { return m_writeError; }

 private:
  // Gives the unnamed file a hidden temporary name; false (errno set) when none can be made.
  bool NameFile();
  // Links the unnamed file to the target's name and closes it; false (errno
  // EEXIST) when something has that name. Throws on any other failure.
  bool LinkWhereTheNameIsFree();
  void RenameOverTarget();

  TArcFolderFd m_folder;
  std::string m_targetName;
  std::string m_temporaryName;  // empty while the file has no name
  platform::UniqueFd m_file;
  int m_writeError { 0 };
};

}  // namespace installer::archive
