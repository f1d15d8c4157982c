#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace platform {

// The text of a file's bytes: UTF-16LE or UTF-16BE with a byte-order mark,
// UTF-8 with one, else UTF-8 when the bytes are valid UTF-8, else Windows-1250
// (the 8-bit code page of the maker's installations).
UnicodeString DecodeTextFile(std::span<const uint8_t> bytes);

// A profile (INI) file, read once: "[section]" lines and "key=value" lines.
// Sections and keys match without regard to case; keys and values are trimmed
// and a value wrapped in matching quotes loses them; the first of several equal
// keys wins; lines starting with ';' are comments.
class TIniFile {
 public:
  static constexpr std::uintmax_t kMaxFileSize = 16u << 20;

  // A missing, unreadable or oversized file reads as empty; Loaded() then says
  // false and Error() why.
  explicit TIniFile(const std::filesystem::path& hostPath);
  static TIniFile FromBytes(std::span<const uint8_t> bytes);
  static TIniFile FromText(std::u16string_view text);

  bool Loaded() const { return m_loaded; }
  const std::string& Error() const { return m_error; }

  bool SectionExists(std::u16string_view section) const;
  bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  std::vector<UnicodeString> ReadSections() const;
  std::vector<UnicodeString> ReadSection(std::u16string_view section) const;  // the keys, in file order

  UnicodeString ReadString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultValue) const;
  // The value, or nullopt when the section or the key is missing.
  std::optional<UnicodeString> Value(std::u16string_view section, std::u16string_view key) const;
  // Decimal with an optional sign, or hexadecimal after "$" or "0x"; text that
  // is no number, or one out of range, gives the default.
  int32_t ReadInteger(std::u16string_view section, std::u16string_view key, int32_t defaultValue) const;
  int64_t ReadInt64(std::u16string_view section, std::u16string_view key, int64_t defaultValue) const;
  // ReadInteger(default 0 or 1) != 0.
  bool ReadBool(std::u16string_view section, std::u16string_view key, bool defaultValue) const;

 private:
  struct Section {
    UnicodeString name;
    std::vector<std::pair<UnicodeString, UnicodeString>> entries;
  };
  TIniFile() = default;
  void Parse(std::u16string_view text);
  const UnicodeString* Find(std::u16string_view section, std::u16string_view key) const;

  std::vector<Section> m_sections;
  bool m_loaded { false };
  std::string m_error;
};

// Checked number parsing shared by the INI reads: nullopt for text that is not
// a whole number of the type (blanks around it allowed).
std::optional<int64_t> ParseInt64(std::u16string_view text);
std::optional<int32_t> ParseInt32(std::u16string_view text);

}  // namespace platform
