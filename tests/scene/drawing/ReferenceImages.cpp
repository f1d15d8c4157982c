/*
 * Compares a rendered bitmap with a reference PNG pixel by pixel and returns a message, empty on a
 * match. The reference is loaded and must have the picture's size. Each pixel's largest channel
 * difference is checked against the tolerance while a difference image is painted. The picture and
 * the difference image are written to the temporary folder only when more than allowedPixels
 * pixels differ.
 */
#include "tests/scene/drawing/ReferenceImages.h"

#include <cstdlib>
#include <filesystem>

#include "platform/base/Streams.h"

namespace testing_support {

namespace {

// Largest absolute difference over the four 8-bit channels, alpha included. For example,
// 0xFF102030 against 0xFF10202A gives 0x30 - 0x2A = 6.
int ChannelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

// Overwrites any file of that name in the temporary folder and returns its path for the message.
std::filesystem::path SaveNextToTemp(scene::TvgBitmap& bitmap, const std::string& fileName) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / fileName;
  platform::TMemoryStream stream;
  bitmap.SaveToStream(stream);
  stream.SaveToFile(path);
  return path;
}

}  // namespace

std::string CompareWithReference(scene::TvgBitmap& picture, const std::string& name, int tolerance, int allowedPixels) {
  // Uses the folder given by DRAWING_REFERENCE_DIR.
  return CompareWithReference(picture, DRAWING_REFERENCE_DIR, name, tolerance, allowedPixels);
}

std::string CompareWithReference(scene::TvgBitmap& picture, const std::filesystem::path& folder,
                                 const std::string& name, int tolerance, int allowedPixels) {
  const std::filesystem::path referencePath = folder / (name + ".png");
  const char* update = std::getenv("DBI_UPDATE_REFERENCES");
  // Only the exact value "1" rewrites. The returned message is non-empty, so a caller testing for
  // emptiness fails.
  if (update && std::string(update) == "1") {
    platform::TMemoryStream stream;
    picture.SaveToStream(stream);
    stream.SaveToFile(referencePath);
    return "reference " + referencePath.string() + " rewritten; compare again without DBI_UPDATE_REFERENCES";
  }
  // A 1 by 1 placeholder that LoadFromFile replaces.
  scene::TvgBitmap reference(1, 1);
  // A missing file and a file that fails to load give the same message.
  if (!std::filesystem::exists(referencePath) || !reference.LoadFromFile(platform::Utf8ToUtf16(referencePath.string())))
    return "no reference picture " + referencePath.string();
  if (reference.GetWidth() != picture.GetWidth() || reference.GetHeight() != picture.GetHeight())
    return "size differs from " + referencePath.string();

  scene::TvgBitmap differences(picture.GetWidth(), picture.GetHeight());
  int differing = 0;
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const bool same = ChannelDifference(picture.GetPixels(x, y), reference.GetPixels(x, y)) <= tolerance;
      differing += same ? 0 : 1;
      differences.SetPixels(x, y, same ? 0xFFC0C0C0 : 0xFFFF0000);
    }
  // With the default allowedPixels of 0, any single pixel beyond the tolerance fails the
  // comparison.
  if (differing <= allowedPixels) return {};
  const std::filesystem::path actual = SaveNextToTemp(picture, name + "-actual.png");
  const std::filesystem::path diff = SaveNextToTemp(differences, name + "-difference.png");
  return std::to_string(differing) + " pixels differ from " + referencePath.string() + "; see " + actual.string() +
         " and " + diff.string();
}

}  // namespace testing_support
