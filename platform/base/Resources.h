#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/SafeFiles.h"
#include "platform/base/UnicodeText.h"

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

// Where bytes linked into this program lie in its file: the file opened for
// reading and the offset of the first byte. Copying from there writes a large
// resource without bringing its pages into the process's memory.
struct LinkedFileRange {
  UniqueFd file;
  int64_t offset { 0 };
};

// Nullopt when the bytes are not wholly inside a loaded part of the program's
// file (memory of a fake, say) or that file cannot be opened.
std::optional<LinkedFileRange> FindLinkedFileRange(std::span<const uint8_t> bytes);

}  // namespace platform
