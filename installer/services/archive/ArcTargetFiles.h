#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/base/SafeFiles.h"

namespace installer::archive {

// The folder an extraction writes into. Every folder and file below it is reached
// from its descriptor one name at a time, never following a link, so a link
// already lying in the destination cannot lead a write outside it.
class TArcDestination {
 public:
  // Opens the folder, creating it and its parents first when asked.
  // Throws EArcError (File) when it cannot be had.
  TArcDestination(const std::filesystem::path& folder, bool createFolders);

  // Opens the chain of folder names below the destination, creating the missing
  // ones when asked. Throws EArcError (File).
  platform::UniqueFd OpenFolder(std::span<const std::string> names, bool createFolders) const;
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
  platform::UniqueFd m_fd;
};

// Times set on a file before it takes its final name; none leaves a time alone.
struct TArcFileTimes {
  std::optional<timespec> accessed;
  std::optional<timespec> modified;
};

// A file being written under a temporary name beside its target. Only Commit gives
// it the target's name, replacing what was there; every other end removes it.
class TArcTargetFile {
 public:
  // Creates the temporary file in folder: one with no name where the file
  // system allows, else one made exclusively under a hidden name. Throws
  // EArcError (File).
  TArcTargetFile(platform::UniqueFd folder, std::string targetName);
  ~TArcTargetFile();
  TArcTargetFile(const TArcTargetFile&) = delete;
  TArcTargetFile& operator=(const TArcTargetFile&) = delete;

  // Writes all of data; throws EArcError (File) with the bytes written so far kept.
  void Write(const void* data, size_t size);
  // Moves the write position as lseek does; throws EArcError (File).
  uint64_t Seek(int64_t offset, int origin);
  void SetSize(uint64_t size);
  // Sets the times, closes the file and renames it over the target.
  // Throws EArcError (File); the temporary file is gone either way.
  void Commit(const TArcFileTimes& times);
  // Closes and removes the temporary file; later writes fail.
  void Discard() noexcept;

  bool IsOpen() const { return m_file.Valid(); }
  // The last write error, 0 when none.
  int WriteError() const { return m_writeError; }

 private:
  // Gives the unnamed file a hidden temporary name; false (errno set) when none can be made.
  bool NameFile();

  platform::UniqueFd m_folder;
  std::string m_targetName;
  std::string m_temporaryName;  // empty while the file has no name
  platform::UniqueFd m_file;
  int m_writeError { 0 };
};

}  // namespace installer::archive
