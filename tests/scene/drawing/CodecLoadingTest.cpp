#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/drawing/codecs/ImageCodecs.h"
#include "tests/support/TempFolder.h"

// The JPEG, TIFF and GIF libraries are opened when a codec first needs them.
// Each test runs in a fresh start of this program, which links none of them.
namespace scene {
namespace {

struct CodecLibrary {
  TvgImageFormat Format;
  const char* Soname;
};

constexpr CodecLibrary kLibraries[] = {
  { TvgImageFormat::Jpeg, DBI_JPEG_SONAME },
  { TvgImageFormat::Tiff, DBI_TIFF_SONAME },
  { TvgImageFormat::Gif, DBI_GIF_SONAME },
};

bool IsLoaded(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TvgRawImage MakePicture(int width, int height) {
  TvgRawImage image;
  (void)AllocateRawImage(width, height, TvgImageLimits {}, image);
  for (int64_t i = 0; i < image.PixelCount(); ++i) image.Pixels[i] = 0xFF000000u | uint32_t(i * 0x10305);
  return image;
}

// For each library: loaded at start, then whether its format wrote and read back, then loaded after.
void OpenEachOnItsFirstPicture() {
  std::string report;
  for (const CodecLibrary& library : kLibraries) {
    report += std::string(library.Soname) + (IsLoaded(library.Soname) ? " loaded at start, " : " not at start, ");
    const TvgRawImage picture = MakePicture(9, 7);
    std::vector<uint8_t> bytes;
    TvgRawImage decoded;
    const bool readsBack = EncodeImage(library.Format, { picture.Pixels.get(), 9, 7 }, {}, bytes) &&
                           DecodeImage(bytes, decoded) && decoded.Width == 9 && decoded.Height == 7;
    report += readsBack ? "reads back, " : "fails, ";
    report += IsLoaded(library.Soname) ? "then loaded; " : "still not loaded; ";
  }
  std::fprintf(stderr, "%s\n", report.c_str());
  std::exit(0);
}

TEST(CodecLoading, EachCodecLibraryIsOpenedOnlyWhenItsFormatIsFirstMet) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string expected;
  for (const CodecLibrary& library : kLibraries)
    expected += std::string(library.Soname) + " not at start, reads back, then loaded; ";
  EXPECT_EXIT(OpenEachOnItsFirstPicture(), ::testing::ExitedWithCode(0), ::testing::HasSubstr(expected));
}

// The first bytes of a file of each format: enough to choose its codec.
std::vector<uint8_t> SignatureOf(TvgImageFormat format) {
  switch (format) {
    case TvgImageFormat::Jpeg: return { 0xFF, 0xD8, 0xFF, 0xE0, 0, 16 };
    case TvgImageFormat::Tiff: return { 'I', 'I', 42, 0, 8, 0, 0, 0 };
    default: return { 'G', 'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0, 0, 0 };
  }
}

// For each library: whether a picture was refused with an error naming it, the
// image given left alone, and nothing written.
void RefuseEachFormat() {
  std::string report;
  for (const CodecLibrary& library : kLibraries) {
    TvgRawImage image = MakePicture(1, 1);
    const uint32_t before = image.Pixels[0];
    const TvgImageResult read = DecodeImage(SignatureOf(library.Format), image);
    const TvgRawImage picture = MakePicture(4, 4);
    std::vector<uint8_t> bytes;
    const TvgImageResult written = EncodeImage(library.Format, { picture.Pixels.get(), 4, 4 }, {}, bytes);
    const bool named = read.Message.find(library.Soname) != std::string::npos &&
                       written.Message.find(library.Soname) != std::string::npos;
    report += std::string(library.Soname) + ": " +
              (read.Code == TvgImageError::Unsupported && written.Code == TvgImageError::Unsupported && named
                   ? "refused"
                   : "not refused (" + read.Message + ")") +
              (image.Width == 1 && image.Pixels[0] == before && bytes.empty() ? ", nothing changed; "
                                                                              : ", something changed; ");
  }
  TvgRawImage png;
  const TvgRawImage picture = MakePicture(4, 4);
  std::vector<uint8_t> bytes;
  const bool pngWorks =
      EncodeImage(TvgImageFormat::Png, { picture.Pixels.get(), 4, 4 }, {}, bytes) && DecodeImage(bytes, png);
  std::fprintf(stderr, "%sPNG %s\n", report.c_str(), pngWorks ? "works" : "fails");
  std::exit(0);
}

// A codec library that cannot be loaded: each picture of its format is refused
// with an error naming the library, and the other formats still work.
TEST(CodecLoading, ABrokenCodecLibraryRefusesItsFormatWithAClearError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempFolder folder;
  std::string expected;
  for (const CodecLibrary& library : kLibraries) {
    folder.WriteFile(library.Soname, "not a library");
    expected += std::string(library.Soname) + ": refused, nothing changed; ";
  }
  const char* inherited = std::getenv("LD_LIBRARY_PATH");
  const std::string kept = inherited ? inherited : "";
  // The child is a fresh start of this program, whose loader looks here first.
  setenv("LD_LIBRARY_PATH", folder.Path().c_str(), 1);
  EXPECT_EXIT(RefuseEachFormat(), ::testing::ExitedWithCode(0), ::testing::HasSubstr(expected + "PNG works"));
  if (inherited) setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
  else unsetenv("LD_LIBRARY_PATH");
}

}  // namespace
}  // namespace scene
