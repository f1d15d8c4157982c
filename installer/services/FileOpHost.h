#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "installer/services/FolderForms.h"
#include "installer/services/archive/ArchiveLibrary.h"
#include "platform/base/StringList.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/DriveMap.h"

namespace installer {

// Size and free room of a drive, as the file system reports them.
struct DriveSpace {
  int64_t totalBytes { 0 };
  int64_t freeBytes { 0 };
};

// The machine services the file operations stand on. The program hands in the
// machine layer; tests hand in prefixes and fakes of their own.
class FileOpHost {
 public:
  virtual ~FileOpHost() = default;
  // Drives of the Wine prefix: where Windows paths become host paths.
  virtual const platform::DriveMap& Drives() const = 0;
  // A resource linked into the program, matched without regard to case; empty when missing.
  virtual std::span<const uint8_t> Resource(std::u16string_view name) const = 0;
  // The Windows drive type of a letter: 1 no such drive, 3 fixed, others as Windows numbers them.
  virtual int DriveType(char16_t letter) const { return Drives().DriveRoot(letter) ? 3 : 1; }
  // Size and free room of the file system holding a host folder.
  virtual std::optional<DriveSpace> QueryDriveSpace(const std::filesystem::path& hostFolder) const = 0;
  // The user's private temporary folder (its text with a trailing backslash).
  virtual FolderForms TempFolder() const = 0;
  // Lets the application handle its pending window messages.
  virtual void ProcessMessages() = 0;
  // True once the run was asked to stop (a signal, a Cancel answered Yes); the
  // steps end between entries. The unpacker asks it from the archive library's
  // threads too, so it must be safe from any thread. Every layer asks the stop
  // here, so that a test's host reaches each of them.
  virtual bool StopRequested() const = 0;
  // Asks the run to stop for a cause of the program's own (a Cancel answered
  // Yes, the display gone, output that cannot be written): StopRequested is
  // true from then on.
  virtual void RequestStop() = 0;
  // Once a stop is seen: removes at once what the run's exit would remove
  // quickly (the progress blocks, the private folder and the archive copies
  // in it), so that a kill during the slow work still left to do before the
  // run ends finds none of it. Called on the main thread only.
  virtual void ReleaseQuickWorkingFiles() {}
  // The configuration module's diagnostic log, where the drive scan writes.
  virtual platform::TStringList& DiagnosticLog() = 0;
  // The 7-Zip library files of the system's package, loaded when the private copy cannot be placed.
  virtual std::vector<std::filesystem::path> SystemArchiveLibraries() const {
    return archive::ArchiveLibraryCandidates();
  }
};

}  // namespace installer
