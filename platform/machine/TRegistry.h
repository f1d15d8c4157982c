#pragma once

#include <string_view>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/machine/Registry.h"

namespace platform {

class ERegistryException : public Exception {
  using Exception::Exception;
};

// The framework's registry object: a root key, one open key, and reads and
// writes of its values. Key paths that start with a backslash are taken from
// the root; others from the open key.
class TRegistry {
 public:
  explicit TRegistry(IRegistry& registry) : m_registry(registry) {}
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  void SetRootKey(RegRoot root);
  const UnicodeString& CurrentPath() const { return m_current; }

  // False when the key does not exist and canCreate is false.
  bool OpenKey(std::u16string_view key, bool canCreate);
  void CloseKey();
  bool KeyExists(std::u16string_view key) const;

  bool ValueExists(std::u16string_view name) const;
  std::vector<UnicodeString> GetValueNames() const;
  std::vector<UnicodeString> GetKeyNames() const;
  std::optional<RegType> GetDataType(std::u16string_view name) const;
  // Bytes of the value's data; -1 when there is no such value.
  int64_t GetDataSize(std::u16string_view name) const;

  // Reads that tell a missing value from one of another type.
  RegRead<UnicodeString> TryReadString(std::u16string_view name) const;
  RegRead<uint32_t> TryReadDword(std::u16string_view name) const;
  RegRead<std::vector<uint8_t>> TryReadBinary(std::u16string_view name) const;

  // The framework's reads: a missing string reads as empty text; a value of
  // another type throws ERegistryException("Invalid data type for 'name'"); a
  // missing integer throws "Failed to get data for 'name'", and so does binary
  // data longer than the buffer.
  UnicodeString ReadString(std::u16string_view name) const;
  int32_t ReadInteger(std::u16string_view name) const;
  int64_t ReadBinaryData(std::u16string_view name, void* buffer, int64_t bufferSize) const;

  // Writes stay in memory. Without an open key they throw ERegistryException.
  void WriteString(std::u16string_view name, std::u16string_view value);
  void WriteInteger(std::u16string_view name, int32_t value);

 private:
  UnicodeString Resolve(std::u16string_view key) const;
  void RequireOpenKey(std::u16string_view name) const;

  IRegistry& m_registry;
  RegRoot m_root { RegRoot::CurrentUser };
  UnicodeString m_current;
  bool m_open { false };
};

}  // namespace platform
