#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/UnicodeText.h"

namespace installer {

enum class RegistryRoot { LocalMachine, CurrentUser };

// A registry value as the configuration module needs it: text values (plain or
// expandable, used as stored), 8-byte binary data and everything else apart.
struct RegistryValue {
  enum class Kind { Text, Binary, DWord, Other };
  Kind kind { Kind::Other };
  platform::UnicodeString text;
  std::vector<uint8_t> bytes;
  uint32_t dword { 0 };
};

// What the configuration module reads of the machine it runs on. The program
// hands in the machine layer (the Wine prefix, its registry, the resources linked
// into the program, the user's locale); tests hand in machines of their own.
// Paths are Windows paths.
class StartupEnvironment {
 public:
  virtual ~StartupEnvironment() = default;

  // The installer's own executable and its arguments after it.
  virtual platform::UnicodeString ExeName() const = 0;
  virtual std::vector<platform::UnicodeString> Arguments() const = 0;

  virtual bool FileExists(std::u16string_view path) const = 0;
  virtual bool DirectoryExists(std::u16string_view path) const = 0;
  // The bytes of a file; nullopt when it cannot be read (a folder, no permission).
  virtual std::optional<std::vector<uint8_t>> ReadFileBytes(std::u16string_view path) const = 0;
  // A value of an INI file, section and key without regard to case; nullopt when
  // the file, the section or the key is missing or the file cannot be read.
  virtual std::optional<platform::UnicodeString> ReadIniValue(std::u16string_view path, std::u16string_view section,
                                                              std::u16string_view key) const = 0;

  // A resource linked into the program, matched without regard to case; empty when missing.
  virtual std::span<const uint8_t> Resource(std::u16string_view name) const = 0;

  virtual bool RegistryKeyExists(RegistryRoot root, std::u16string_view key) const = 0;
  // Names in the order the registry lists them; empty when the key is missing.
  virtual std::vector<platform::UnicodeString> RegistryValueNames(RegistryRoot root, std::u16string_view key) const = 0;
  virtual std::optional<RegistryValue> ReadRegistryValue(RegistryRoot root, std::u16string_view key,
                                                         std::u16string_view name) const = 0;
  // Stays in memory: the machine's own registry files are never written. False
  // when the key does not exist.
  virtual bool WriteRegistryText(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                                 std::u16string_view value) = 0;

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
