#pragma once

#include <cstdint>
#include <span>

#include "platform/base/StringList.h"

namespace installer {

// The UI text table holds numbers 0..kTextCount-1.
constexpr int kTextCount = 1000;

// Makes the table exactly kTextCount empty entries.
void ResetTextTable(platform::TStringList& texts);

// Copies the texts of section `code` of the table resource (UTF-8 with a
// byte-order mark, "[LANGn]" headers, "number=text" lines) over the entries of
// `texts`; entries the section does not name keep what they held. Returns false,
// with the table reset, when the resource is empty or holds no such section.
bool LoadTextSection(std::span<const uint8_t> resource, std::u16string_view code, platform::TStringList& texts);

}  // namespace installer
