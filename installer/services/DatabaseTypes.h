#pragma once

#include <cstdint>

#include "installer/services/ProductLines.h"
#include "platform/base/UnicodeText.h"

namespace installer {

// Kind of database: 0 tiles, 1 interior design, 2 cabinets, 3 household appliances,
// 4 wall elements, 5 materials, 6 materials in their separate folder, -1 invalid.
using EDatabaseType = int;

constexpr EDatabaseType kInvalidDatabaseType = -1;
constexpr EDatabaseType kTilesDatabase = 0;
constexpr EDatabaseType kMaterialsDatabase = 5;
constexpr EDatabaseType kSeparateMaterialsDatabase = 6;

constexpr bool IsValidDatabaseType(EDatabaseType type) { return type >= 0 && type <= 6; }

// Exact, case-sensitive match of a description's TYPE text; -1 for anything else.
EDatabaseType DatabaseTypeFromText(std::u16string_view text);
// The product groups offered as targets for the type, in offer order.
EProductGroupVec ProductGroupsForDatabaseType(EDatabaseType type);
// Types whose description must name the database (BAZA) to be valid.
bool IsNamedDatabaseType(EDatabaseType type);
// Bytes as megabytes, "#,##0.#" with fixed separators (comma, dot).
platform::UnicodeString FormatMegabytes(int64_t bytes);

}  // namespace installer
