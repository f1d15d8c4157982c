#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "installer/services/FolderForms.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/HostPath.h"
#include "platform/machine/ProcessList.h"

namespace installer {

// The machine services the shell helper stands on.
class ShellHost {
 public:
  virtual ~ShellHost() = default;
  virtual platform::UnicodeString WindowsFolder() const = 0;
  // The folder the run places its libraries in.
  virtual FolderForms SystemFolder() const = 0;
  // The private temporary folder, its text with a trailing backslash.
  virtual FolderForms TempFolder() const = 0;
  virtual bool FileExists(std::u16string_view path) const = 0;
  // The FileVersion text of the first translation of an executable's version
  // resource; nullopt when there is none.
  virtual std::optional<platform::UnicodeString> FileVersion(std::u16string_view path) const = 0;
  // The same for a file the caller already holds on the host; nullopt also
  // when it is no regular file.
  virtual std::optional<platform::UnicodeString> FileVersion(const platform::HostPath& path) const = 0;
  // Starts the program with an argument vector (never through a shell); the
  // wait runs the given callback every 100 ms. nullopt when it could not run.
  virtual std::optional<int> RunAndWait(std::u16string_view program,
                                        const std::vector<platform::UnicodeString>& arguments,
                                        const std::function<void()>& whileWaiting) = 0;
  // Every running process, by the names the machine knows it by.
  virtual std::vector<platform::ProcessInfo> Processes() const = 0;
  virtual void ProcessMessages() = 0;
};

// Shell services: special folders, file versions, run-and-wait and detection of
// a running program by its executable name.
class ShellOps {
 public:
  using UnicodeString = platform::UnicodeString;
  using AnsiString = platform::AnsiString;

  explicit ShellOps(ShellHost& host);
  ShellOps(const ShellOps&) = delete;
  ShellOps& operator=(const ShellOps&) = delete;

  void ReadSpecialFolders();
  AnsiString ReadVersionString(const AnsiString& fileName, const AnsiString& valueName) const;
  UnicodeString ReadFileVersion(const UnicodeString& fileName) const;
  UnicodeString ReadVersionMajorMinor(const UnicodeString& fileName, int& major, int& minor) const;
  UnicodeString ReadVersion4(const UnicodeString& fileName, int& a, int& b, int& c, int& d) const;
  // The same for a file the caller already holds on the host.
  UnicodeString ReadVersionMajorMinor(const platform::HostPath& file, int& major, int& minor) const;
  UnicodeString ReadVersion4(const platform::HostPath& file, int& a, int& b, int& c, int& d) const;
  // The exit code; -1 when the program file does not exist, -3 when it could not be run or waited for.
  int RunAndWait(const UnicodeString& program, const std::vector<UnicodeString>& arguments);
  // Only looks: the installer never closes or ends another process.
  bool FindProcessByExe(const AnsiString& exeName, bool close = false) const;

  AnsiString windowsDir;
  AnsiString systemDir;
  UnicodeString tempPath;
  // The same two folders as the host found them, in both forms.
  FolderForms systemFolder;
  FolderForms tempFolder;

 private:
  UnicodeString FileVersionOnHost(const platform::HostPath& file) const;

  ShellHost& m_host;
};

}  // namespace installer
