#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace pefixture {

// What a fixture's version resource holds.
struct VersionResourceSpec {
  struct StringTable {
    platform::UnicodeString key;  // e.g. "040904B0"
    std::vector<std::pair<platform::UnicodeString, platform::UnicodeString>> strings;
  };
  std::array<uint16_t, 4> fileVersion {};
  std::array<uint16_t, 4> productVersion {};
  std::vector<uint32_t> translations;  // language | code page << 16
  std::vector<StringTable> stringTables;
};

// US English, Unicode: a FileVersion and ProductVersion string of the given text,
// and fixed numbers read from its leading dot-separated decimals (0 where a
// number is missing or larger than 65535).
VersionResourceSpec VersionSpecFor(std::u16string_view fileVersionText);

// The VS_VERSIONINFO block alone.
std::vector<uint8_t> BuildVersionResource(const VersionResourceSpec& spec);

// A small valid 32-bit PE executable (one code section that returns 0) with
// the version resource in a resource section, or without any resources.
std::vector<uint8_t> BuildPeImage(const std::optional<VersionResourceSpec>& version);

}  // namespace pefixture
