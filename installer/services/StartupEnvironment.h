#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "platform/machine/HostPath.h"
#include "platform/machine/Registry.h"
#include "platform/machine/WinPath.h"

namespace installer {

// What the configuration module reads of the machine it runs on. The program
// hands in the machine layer (the Wine prefix, its registry, the resources linked
// into the program, the user's locale); tests hand in machines of their own.
// Paths are Windows paths.
class StartupEnvironment {
 public:
  virtual ~StartupEnvironment() = default;

  // The installer's own executable and its arguments after it.
  virtual platform::UnicodeString ExeName() const = 0;
  // A path as the logs show it: as it is, unless it has no Windows form.
  virtual platform::UnicodeString ShownPath(std::u16string_view path) const { return platform::UnicodeString(path); }
  virtual std::vector<platform::UnicodeString> Arguments() const = 0;

  // Where a path, blanks around it aside, leads on the host; nullopt on a
  // machine that has no host (a test's) or when no drive reaches it.
  virtual std::optional<platform::HostPath> PathOnHost(std::u16string_view) const { return std::nullopt; }
  virtual bool FileExists(std::u16string_view path) const = 0;
  virtual bool DirectoryExists(std::u16string_view path) const = 0;
  // The same two for a path taken apart where it entered, which is not parsed again.
  virtual std::optional<platform::HostPath> OnHost(const platform::WinPath&) const { return std::nullopt; }
  virtual bool FolderExists(const platform::WinPath& path) const { return DirectoryExists(path.Text()); }
  // The bytes of a file; nullopt when it cannot be read (a folder, no permission).
  virtual std::optional<std::vector<uint8_t>> ReadFileBytes(std::u16string_view path) const = 0;
  // A value of an INI file, section and key without regard to case; nullopt when
  // the file, the section or the key is missing or the file cannot be read.
  virtual std::optional<platform::UnicodeString> ReadIniValue(std::u16string_view path, std::u16string_view section,
                                                              std::u16string_view key) const = 0;

  // A resource linked into the program, matched without regard to case; empty when missing.
  virtual std::span<const uint8_t> Resource(std::u16string_view name) const = 0;

  // The registry as the installer, a 32-bit program, sees it; writes stay in memory.
  virtual platform::IRegistry& Registry() = 0;

  // Windows version as the system reports it; platformId 2 is NT, 1 is 9x.
  struct WindowsVersion {
    int major { 0 };
    int minor { 0 };
    int platformId { 2 };
    std::string servicePack;
  };
  virtual WindowsVersion Version() const = 0;
  // The user's Windows language identifier (primary and sub-language).
  virtual uint16_t UserDefaultLangId() const = 0;

  virtual void DebugOutput(std::string_view text) const = 0;
};

}  // namespace installer
