#pragma once

#include "platform/base/UnicodeText.h"

namespace installer {

// Splits a FileVersion text at "." only; every number that is not found is -1.
void SplitVersionMajorMinor(std::u16string_view text, int& major, int& minor);
void SplitVersion4(std::u16string_view text, int& a, int& b, int& c, int& d);

}  // namespace installer
