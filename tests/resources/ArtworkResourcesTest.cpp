#include <gtest/gtest.h>

#include <string>

#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "resources/ResourceNames.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/richtext/RtfReader.h"

namespace installer {
namespace {

namespace names = resource_names;

struct PictureCase {
  const char16_t* name;
  int width;
  int height;
};

// Every picture is embedded, decodes, has the size the windows lay it out
// at, and shows something: a fair share of its pixels is covered, and some
// (the glyph of the translucent top-bar buttons at least) are solid.
TEST(ArtworkResources, PicturesDecodeAtTheirSizeAndAreDrawn) {
  const PictureCase pictures[] = {
    { names::kPictureLogo, 220, 48 },       { names::kPictureLogoLight, 220, 48 },
    { names::kPictureEmblem, 150, 150 },    { names::kPictureWindowIcon, 64, 64 },
    { names::kPictureClose, 28, 28 },       { names::kPictureMinimise, 28, 28 },
    { names::kPictureQuestion, 48, 48 },    { names::kPictureWarning, 48, 48 },
    { names::kPictureFinal, 300, 220 },     { names::kPictureDisk, 20, 20 },
    { names::kPicturePrint, 28, 28 },       { names::kPictureSlides[0], 596, 214 },
    { names::kPictureSlides[1], 596, 214 }, { names::kPictureSlides[2], 596, 214 },
    { names::kPictureSlides[3], 596, 214 }, { names::kPictureSlides[4], 596, 214 },
    { names::kPictureSlides[5], 596, 214 },
  };
  const platform::LinkedResources resources;
  for (const PictureCase& picture : pictures) {
    const std::string name = platform::Utf16ToUtf8(picture.name);
    const auto bytes = resources.Find(picture.name);
    ASSERT_TRUE(bytes.has_value()) << name;
    platform::TMemoryStream stream(bytes->data(), bytes->size());
    scene::TvgBitmap bitmap(0, 0);
    ASSERT_TRUE(bitmap.LoadFromStream(stream)) << name;
    EXPECT_EQ(bitmap.GetWidth(), picture.width) << name;
    EXPECT_EQ(bitmap.GetHeight(), picture.height) << name;
    int covered = 0, solid = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
      for (int x = 0; x < bitmap.GetWidth(); ++x) {
        const uint32_t alpha = bitmap.GetPixels(x, y) >> 24;
        covered += alpha > 0;
        solid += alpha > 200;
      }
    EXPECT_GT(covered, bitmap.GetWidth() * bitmap.GetHeight() / 10) << name;
    EXPECT_GT(solid, 0) << name;
  }
}

// Each licence is RTF that the reader takes, a title and eleven sections,
// and holds the names it must: the maker and the catalogue.
TEST(ArtworkResources, LicencesAreCompleteRtf) {
  const platform::LinkedResources resources;
  for (const char16_t* name :
       { names::kLicencePolish, names::kLicenceEnglish, names::kLicenceRussian, names::kLicenceHungarian }) {
    const auto bytes = resources.Find(name);
    ASSERT_TRUE(bytes.has_value()) << platform::Utf16ToUtf8(name);
    const scene::TRichDocument document = scene::ReadRtf(*bytes);
    int headings = 0;
    for (const scene::TRichParagraph& paragraph : document.Paragraphs)
      if (paragraph.KeepWithNext) ++headings;
    EXPECT_EQ(headings, 11) << platform::Utf16ToUtf8(name);
    const std::string text = platform::Utf16ToUtf8(document.PlainText());
    EXPECT_NE(text.find("Pelvorin"), std::string::npos);
    EXPECT_NE(text.find("Fendrell"), std::string::npos);
    EXPECT_TRUE(document.Paragraphs.front().Runs.front().Bold);
  }
}

}  // namespace
}  // namespace installer
