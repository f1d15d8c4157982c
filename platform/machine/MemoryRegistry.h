#pragma once

#include <map>
#include <memory>

#include "platform/machine/Registry.h"

namespace platform {

// Registry hives held in memory: what the prefix's files are read into, and the
// fake that tests fill directly. Key paths deeper than kMaxKeyDepth are refused.
class MemoryRegistry final : public IRegistry {
 public:
  static constexpr size_t kMaxKeyDepth = 512;

  MemoryRegistry();
  ~MemoryRegistry() override;

  bool KeyExists(RegRoot root, std::u16string_view key) const override;
  std::vector<UnicodeString> SubKeyNames(RegRoot root, std::u16string_view key) const override;
  std::vector<UnicodeString> ValueNames(RegRoot root, std::u16string_view key) const override;
  std::optional<RegValue> GetValue(RegRoot root, std::u16string_view key, std::u16string_view name) const override;
  void CreateKey(RegRoot root, std::u16string_view key) override;
  void SetValue(RegRoot root, std::u16string_view key, std::u16string_view name, RegValue value) override;

 private:
  struct Key;
  const Key* Find(RegRoot root, std::u16string_view key) const;
  Key* FindOrCreate(RegRoot root, std::u16string_view key);
  std::unique_ptr<Key> m_localMachine;
  std::unique_ptr<Key> m_currentUser;
};

// The view a 32-bit program has of a 64-bit prefix: HKLM\Software\X is
// HKLM\Software\Wow6432Node\X; everything else is shared.
class Wow32RegistryView final : public IRegistry {
 public:
  explicit Wow32RegistryView(IRegistry& native) : m_native(native) {}

  bool KeyExists(RegRoot root, std::u16string_view key) const override;
  std::vector<UnicodeString> SubKeyNames(RegRoot root, std::u16string_view key) const override;
  std::vector<UnicodeString> ValueNames(RegRoot root, std::u16string_view key) const override;
  std::optional<RegValue> GetValue(RegRoot root, std::u16string_view key, std::u16string_view name) const override;
  void CreateKey(RegRoot root, std::u16string_view key) override;
  void SetValue(RegRoot root, std::u16string_view key, std::u16string_view name, RegValue value) override;

  // The key path the native registry holds for a key of this view.
  static UnicodeString Redirect(RegRoot root, std::u16string_view key);

 private:
  IRegistry& m_native;
};

// Splits a key path at backslashes; empty names (leading, trailing or doubled
// separators) are dropped.
std::vector<std::u16string_view> SplitKeyPath(std::u16string_view key);

}  // namespace platform
