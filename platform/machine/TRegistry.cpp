/*
 * Keeps a root, one current key path and an open flag over an IRegistry, and sends every query and
 * write to that registry under the root and the current path. OpenKey sets the path that value
 * reads, name lists and writes then use. After CloseKey or SetRootKey, reads give empty results
 * and writes throw. The Try reads hand back the library's RegRead, and the framework reads turn
 * its status into an ERegistryException that quotes the value's name.
 */
#include "platform/machine/TRegistry.h"

namespace platform {
namespace {

std::string Quoted(std::u16string_view name) { return "'" + Utf16ToUtf8(name) + "'"; }

[[noreturn]] void ThrowInvalidType(std::u16string_view name) {
  throw ERegistryException("Invalid data type for " + Quoted(name));
}

[[noreturn]] void ThrowNoData(std::u16string_view name) {
  throw ERegistryException("Failed to get data for " + Quoted(name));
}

}  // namespace

// The current path belongs to the old root, so it is dropped before the root changes.
void TRegistry::SetRootKey(RegRoot root) {
  CloseKey();
  m_root = root;
}

// With current "Software\A", the key "B" gives "Software\A\B", "\X" gives "X" (the leading
// backslash only picks the root), and "" gives "Software\A". With no current path, the key is used
// as given.
UnicodeString TRegistry::Resolve(std::u16string_view key) const {
  if (!key.empty() && key.front() == u'\\') return UnicodeString(key.substr(1));
  if (m_current.empty()) return UnicodeString(key);
  if (key.empty()) return m_current;
  return m_current + u"\\" + UnicodeString(key);
}

// The key is created only when it is missing and canCreate is set, and its existence is checked
// again afterwards. On any false return the previous open key and path stay as they were.
bool TRegistry::OpenKey(std::u16string_view key, bool canCreate) {
  const UnicodeString path = Resolve(key);
  if (!m_registry.KeyExists(m_root, path)) {
    if (!canCreate) return false;
    m_registry.CreateKey(m_root, path);
    if (!m_registry.KeyExists(m_root, path)) return false;
  }
  m_current = path;
  m_open = true;
  return true;
}

// Clearing the path also makes later relative paths resolve from the root.
void TRegistry::CloseKey() {
  m_current.clear();
  m_open = false;
}

bool TRegistry::KeyExists(std::u16string_view key) const { return m_registry.KeyExists(m_root, Resolve(key)); }

bool TRegistry::ValueExists(std::u16string_view name) const {
  return m_open && m_registry.GetValue(m_root, m_current, name).has_value();
}

std::vector<UnicodeString> TRegistry::GetValueNames() const {
  return m_open ? m_registry.ValueNames(m_root, m_current) : std::vector<UnicodeString> {};
}

std::vector<UnicodeString> TRegistry::GetKeyNames() const {
  return m_open ? m_registry.SubKeyNames(m_root, m_current) : std::vector<UnicodeString> {};
}

std::optional<RegType> TRegistry::GetDataType(std::u16string_view name) const {
  if (!m_open) return std::nullopt;
  const auto value = m_registry.GetValue(m_root, m_current, name);
  return value ? std::optional<RegType>(value->type) : std::nullopt;
}

int64_t TRegistry::GetDataSize(std::u16string_view name) const {
  if (!m_open) return -1;
  const auto value = m_registry.GetValue(m_root, m_current, name);
  return value ? int64_t(value->data.size()) : -1;
}

RegRead<UnicodeString> TRegistry::TryReadString(std::u16string_view name) const {
  if (!m_open) return {};
  return ReadRegString(m_registry, m_root, m_current, name);
}

RegRead<uint32_t> TRegistry::TryReadDword(std::u16string_view name) const {
  if (!m_open) return {};
  return ReadRegDword(m_registry, m_root, m_current, name);
}

RegRead<std::vector<uint8_t>> TRegistry::TryReadBinary(std::u16string_view name) const {
  if (!m_open) return {};
  return ReadRegBinary(m_registry, m_root, m_current, name);
}

// Only a wrong type throws; any other status returns the read's value as it is.
UnicodeString TRegistry::ReadString(std::u16string_view name) const {
  auto read = TryReadString(name);
  if (read.status == RegReadStatus::WrongType) ThrowInvalidType(name);
  return std::move(read.value);
}

// The DWORD is converted to int32_t, so 0xFFFFFFFF reads as -1.
int32_t TRegistry::ReadInteger(std::u16string_view name) const {
  const auto read = TryReadDword(name);
  if (read.status == RegReadStatus::WrongType) ThrowInvalidType(name);
  if (read.status == RegReadStatus::Missing) ThrowNoData(name);
  return int32_t(read.value);
}

int64_t TRegistry::ReadBinaryData(std::u16string_view name, void* buffer, int64_t bufferSize) const {
  const auto read = TryReadBinary(name);
  if (read.status == RegReadStatus::WrongType) ThrowInvalidType(name);
  // A value larger than the buffer throws before anything is copied. One that fits is copied whole
  // and its byte count returned.
  if (read.status == RegReadStatus::Missing || int64_t(read.value.size()) > bufferSize) ThrowNoData(name);
  if (!read.value.empty()) std::copy(read.value.begin(), read.value.end(), static_cast<uint8_t*>(buffer));
  return int64_t(read.value.size());
}

void TRegistry::RequireOpenKey(std::u16string_view name) const {
  if (!m_open) throw ERegistryException("Failed to set data for " + Quoted(name));
}

void TRegistry::WriteString(std::u16string_view name, std::u16string_view value) {
  RequireOpenKey(name);
  m_registry.SetValue(m_root, m_current, name, RegValue::String(value));
}

void TRegistry::WriteInteger(std::u16string_view name, int32_t value) {
  RequireOpenKey(name);
  // The conversion stores -1 as 0xFFFFFFFF, which ReadInteger reads back as -1.
  m_registry.SetValue(m_root, m_current, name, RegValue::Dword(uint32_t(value)));
}

}  // namespace platform
