#pragma once

#include <vector>

namespace installer {

// The maker's product lines; 0 is no product, and any value outside 1..7 behaves as 0.
using EProductLine = int;
// Groups of product lines: 1 = lines 1-3, 2 = line 4, 3 = lines 5 and 6.
using EProductGroup = int;

using EProductLineVec = std::vector<EProductLine>;
using EProductGroupVec = std::vector<EProductGroup>;

constexpr EProductLine kFirstProductLine = 1;
constexpr EProductLine kLastProductLine = 7;

// Lines in the order in which registry detection hands out folders.
inline constexpr EProductLine kDetectionOrder[] = { 5, 4, 1, 2, 6, 3, 7 };

constexpr bool IsKnownProductLine(EProductLine line) { return line >= kFirstProductLine && line <= kLastProductLine; }

// Whether the target list shows a program's version after its name; flag 0 always does.
bool ProductShowsVersion(EProductLine line, int flag);

}  // namespace installer
