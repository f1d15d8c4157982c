#pragma once

#include <filesystem>

namespace testing_support {

// Pins the fonts of a test program: a private fontconfig configuration that
// knows DejaVu Sans in its four faces, DejaVu Sans Mono, and DejaVu Serif in
// its bold face only (a family without a regular face). Call before any font
// is used; the configuration lives until the program ends.
void UsePrivateFonts();

// The bytes of a DejaVu font file, for loading fonts from memory.
std::filesystem::path DejaVuFontFile(const char* fileName);

}  // namespace testing_support
