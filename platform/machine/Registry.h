#pragma once

#include <string_view>
#include <vector>

#include "platform/machine/RegistryTypes.h"

namespace platform {

// The registry as the installer reaches it: keys under two roots, each with
// named values. Key paths use backslashes; a leading backslash is allowed.
// Names of keys and values match without regard to case. Enumerations come
// sorted by case-folded name, which is the order the registry keeps them in.
class IRegistry {
 public:
  IRegistry() = default;
  IRegistry(const IRegistry&) = delete;
  IRegistry& operator=(const IRegistry&) = delete;
  virtual ~IRegistry() = default;

  virtual bool KeyExists(RegRoot root, std::u16string_view key) const = 0;
  virtual std::vector<UnicodeString> SubKeyNames(RegRoot root, std::u16string_view key) const = 0;
  virtual std::vector<UnicodeString> ValueNames(RegRoot root, std::u16string_view key) const = 0;
  // The empty name is the key's default value.
  virtual std::optional<RegValue> GetValue(RegRoot root, std::u16string_view key, std::u16string_view name) const = 0;

  // Changes stay in this object: nothing is ever written back to a file.
  virtual void CreateKey(RegRoot root, std::u16string_view key) = 0;
  virtual void SetValue(RegRoot root, std::u16string_view key, std::u16string_view name, RegValue value) = 0;
};

// Typed reads. A string read accepts REG_SZ and REG_EXPAND_SZ and returns the
// text as stored (unexpanded); a DWORD read accepts REG_DWORD of 4 bytes; a
// binary read accepts REG_BINARY. Any other type gives WrongType.
RegRead<UnicodeString> ReadRegString(const IRegistry& registry, RegRoot root, std::u16string_view key,
                                     std::u16string_view name);
RegRead<UnicodeString> ReadRegExpandString(const IRegistry& registry, RegRoot root, std::u16string_view key,
                                           std::u16string_view name);
RegRead<uint32_t> ReadRegDword(const IRegistry& registry, RegRoot root, std::u16string_view key,
                               std::u16string_view name);
RegRead<std::vector<uint8_t>> ReadRegBinary(const IRegistry& registry, RegRoot root, std::u16string_view key,
                                            std::u16string_view name);

}  // namespace platform
