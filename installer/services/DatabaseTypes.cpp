/*
 * Maps a description's TYPE text to its numeric type, picks the product groups offered for each
 * type, and formats byte counts as megabytes.
 */
#include "installer/services/DatabaseTypes.h"

#include <cmath>
#include <string>

namespace installer {

using platform::UnicodeString;

EDatabaseType DatabaseTypeFromText(std::u16string_view text) {
  static constexpr std::u16string_view kTypeTexts[] = { u"TILES", u"INTERIOR",  u"CABINETS",    u"HHD",
                                                        u"WALLS", u"MATERIALS", u"DB_MATERIALS" };
  // The array index is the type number, so "WALLS" gives 4.
  for (int type = 0; type < int(std::size(kTypeTexts)); ++type)
    if (text == kTypeTexts[type]) return type;
  return kInvalidDatabaseType;
}

EProductGroupVec ProductGroupsForDatabaseType(EDatabaseType type) {
  switch (type) {
    case 1: return { 3, 2, 1 };
    case 2:
    // Cabinets and appliances are never offered to group 1.
    case 3: return { 3, 2 };
    case 0:
    case 4:
    case 5:
    case 6: return { 3, 1, 2 };
    default: return {};
  }
}

bool IsNamedDatabaseType(EDatabaseType type) { return type >= 0 && type <= 3; }

UnicodeString FormatMegabytes(int64_t bytes) {
  // Rounds to tenths of a mebibyte: 1,572,864 bytes gives 15 tenths, so whole 1 and decimal 5,
  // shown as "1.5".
  const double tenths = std::nearbyint(double(bytes) / 1048576.0 * 10.0);
  const bool negative = tenths < 0;
  const long double magnitude = std::fabs(tenths);
  const auto whole = uint64_t(magnitude / 10);
  const auto decimal = unsigned(std::fmod(magnitude, 10.0L));
  std::string digits = std::to_string(whole);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each remaining run of three digits: 1234567 becomes "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  // A zero tenth is dropped, so exactly 2 MiB shows as "2".
  if (decimal != 0) grouped += "." + std::to_string(decimal);
  // The sign is added only when the rounded value is not zero, so a tiny negative count shows "0",
  // not "-0".
  if (negative && (whole != 0 || decimal != 0)) grouped.insert(grouped.begin(), '-');
  return platform::FromAscii(grouped);
}

}  // namespace installer
