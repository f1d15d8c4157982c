/*
 * Converts cursor values to their identifier names and back through one fixed table, which both
 * directions search from its start.
 */
#include "platform/window/Cursors.h"

#include <array>
#include <utility>

#include "platform/base/UnicodeText.h"

namespace platform {

namespace {

// crSize and crSizeAll share -22; the first name listed is the one written.
constexpr std::array<std::pair<TCursor, std::string_view>, 23> kCursorNames { {
    { crDefault, "crDefault" },     { crNone, "crNone" },
    { crArrow, "crArrow" },         { crCross, "crCross" },
    { crIBeam, "crIBeam" },         { crSizeAll, "crSizeAll" },
    { crSize, "crSize" },           { crSizeNESW, "crSizeNESW" },
    { crSizeNS, "crSizeNS" },       { crSizeNWSE, "crSizeNWSE" },
    { crSizeWE, "crSizeWE" },       { crUpArrow, "crUpArrow" },
    { crHourGlass, "crHourGlass" }, { crDrag, "crDrag" },
    { crNoDrop, "crNoDrop" },       { crHSplit, "crHSplit" },
    { crVSplit, "crVSplit" },       { crMultiDrag, "crMultiDrag" },
    { crSQLWait, "crSQLWait" },     { crNo, "crNo" },
    { crAppStart, "crAppStart" },   { crHelp, "crHelp" },
    { crHandPoint, "crHandPoint" },
} };

}  // namespace

// Returns the first matching entry, so a value listed under two names always writes the earlier
// one.
std::string_view CursorToIdent(TCursor cursor) {
  for (const auto& [value, name] : kCursorNames) {
    if (value == cursor) return name;
  }
  // An unknown value gives an empty view, which differs from every listed name.
  return {};
}

std::optional<TCursor> IdentToCursor(std::string_view name) {
  for (const auto& [value, known] : kCursorNames) {
    // Every name has its own entry, so both names of a shared value read back to that value.
    if (SameText(known, name)) return value;
  }
  return std::nullopt;
}

}  // namespace platform
