#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/UnicodeText.h"

namespace platform {

// Named blobs the program carries (the executable's resources on Windows).
// Names match without regard to ASCII case.
class IResources {
 public:
  IResources() = default;
  IResources(const IResources&) = delete;
  IResources& operator=(const IResources&) = delete;
  virtual ~IResources() = default;

  // The bytes, in place (no copy); nullopt when no resource has that name.
  virtual std::optional<std::span<const uint8_t>> Find(std::u16string_view name) const = 0;
};

// The table linked into the program at build time by dbi_embed_resources
// (cmake/Resources.cmake). Empty when nothing was embedded.
class LinkedResources final : public IResources {
 public:
  std::optional<std::span<const uint8_t>> Find(std::u16string_view name) const override;
};

}  // namespace platform
