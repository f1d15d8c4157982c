#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace platform {

// The version resource of a PE executable or library (.exe, .dll).
struct PeVersionInfo {
  struct StringTable {
    UnicodeString key;  // language and code page as eight hex digits, e.g. "040904B0"
    std::vector<std::pair<UnicodeString, UnicodeString>> strings;
  };

  // The four numbers of the fixed file information (file version), when present.
  std::optional<std::array<uint16_t, 4>> fixedFileVersion;
  std::optional<std::array<uint16_t, 4>> fixedProductVersion;
  // \VarFileInfo\Translation: language in the low, code page in the high half.
  std::vector<uint32_t> translations;
  std::vector<StringTable> stringTables;

  // \StringFileInfo\<table>\<name>; table keys and names match without regard to case.
  std::optional<UnicodeString> String(std::u16string_view tableKey, std::u16string_view name) const;
  // The string of the first translation only, as the version query of Windows
  // finds it; nullopt when there is no translation or no such string there.
  std::optional<UnicodeString> FirstTranslationString(std::u16string_view name) const;
};

// Reads the version resource (type 16, name 1, first language) of a PE32 or
// PE32+ image. Every offset and length taken from the file is checked against
// the bytes there; a file that is not a PE image, or has no version resource,
// gives nullopt.
std::optional<PeVersionInfo> ReadPeVersionInfo(std::span<const uint8_t> image);
std::optional<PeVersionInfo> ReadPeVersionInfoFile(const std::filesystem::path& hostPath);

}  // namespace platform
