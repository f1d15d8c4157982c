#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Resources.h"

namespace dbinstall_drive {

// The program's resources with some replaced by files or taken away, so that
// scripts can run an installer without databases or with a damaged archive.
class OverlayResources final : public platform::IResources {
 public:
  explicit OverlayResources(const platform::IResources& base) : m_base(base) {}
  // "NAME=FILE": FILE's bytes stand for NAME; "NAME=": no such resource. Says
  // why a malformed argument, a NAME the program does not carry or a file that
  // is no regular readable file is refused; empty when it was taken.
  std::string Add(const std::string& argument);
  std::optional<std::span<const uint8_t>> Find(std::u16string_view name) const override;

 private:
  const platform::IResources& m_base;
  std::map<std::u16string, std::optional<std::vector<uint8_t>>> m_overrides;  // keys upper case
};

}  // namespace dbinstall_drive
