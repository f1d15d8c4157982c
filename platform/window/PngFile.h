#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/window/WindowTypes.h"

namespace platform {

enum class AlphaKind { Straight, Premultiplied };

// A decoded picture: bytes B, G, R, A with straight alpha, rows top to bottom.
struct BgraImage {
  int width { 0 };
  int height { 0 };
  std::vector<uint8_t> pixels;
};

// Writes the pixels as an 8-bit RGBA PNG; premultiplied pixels are divided back
// first, since image files hold straight alpha. The file is written as
// WriteOutputFile writes it. Throws EWriteError.
void WritePngFile(const std::filesystem::path& path, const PixelView& pixels, AlphaKind alpha);
// Throws EFOpenError for a missing file and EReadError for anything that is not
// a readable PNG of at most 16384 x 16384 pixels.
BgraImage ReadPngFile(const std::filesystem::path& path);
// The same for a PNG held in memory; EReadError for anything unreadable.
BgraImage ReadPngBytes(std::span<const uint8_t> bytes);

}  // namespace platform
