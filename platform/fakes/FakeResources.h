/*
 * Keeps resource bytes by name for tests. Add and Find both pass the name through AsciiUpperCase,
 * so a lookup ignores ASCII case.
 */
#pragma once

#include <map>
#include <vector>

#include "platform/base/Resources.h"

namespace platform {

// Resources that tests add by name.
class FakeResources final : public IResources {
 public:
  // A second Add under the same name, in any ASCII case, replaces the bytes stored before.
  void Add(std::u16string_view name, std::vector<uint8_t> bytes) { m_items[AsciiUpperCase(name)] = std::move(bytes); }
  void Add(std::u16string_view name, std::string_view text) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

  std::optional<std::span<const uint8_t>> Find(std::u16string_view name) const override {
    const auto found = m_items.find(AsciiUpperCase(name));
    if (found == m_items.end()) return std::nullopt;
    // The span points into the stored vector, so it holds only until a later Add replaces that
    // name.
    return std::span<const uint8_t>(found->second);
  }

 private:
  std::map<UnicodeString, std::vector<uint8_t>> m_items;
};

}  // namespace platform
