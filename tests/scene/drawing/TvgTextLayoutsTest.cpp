/*
 * Tests TvgTextLayouts placing text in a rectangle and TvgFontLibrary resolving families and
 * faces, against private DejaVu fonts set up once per suite. Place returns an optional result: its
 * Bounds give the laid-out block, and its Layout is a Pango layout that the cache reuses for the
 * same text. The tests cover measuring order, word wrap, alignment, refusal of sizes that cannot
 * be drawn, the cache, a library built on a background thread in a child process, family and face
 * fallback, fonts added from memory, and where wrapping may break a file path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/drawing/TvgFontLibrary.h"
#include "scene/drawing/TvgTextLayouts.h"
#include "tests/support/PrivateFonts.h"

namespace scene {
namespace {

class TextLayoutsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::UsePrivateFonts(); }

  static TvgTextFont Sans(float size = 12) { return { "DejaVu Sans", size, vgFontRegular }; }

  // The defaults give a box 10000 wide and 20 high with no wrap, so the width comes from the text
  // alone. A failed placement fails the test and yields an empty rectangle.
  TvgRect Measure(std::u16string_view text, TvgRect rect = { 0, 0, 10000, 20 }, bool wrap = false,
                  TvgTextAlign h = vgTextAlignNear, TvgTextAlign v = vgTextAlignCenter, TvgTextFont font = Sans()) {
    auto placed = m_layouts.Place(rect, text, font, wrap, h, v);
    EXPECT_TRUE(placed.has_value());
    return placed ? placed->Bounds : TvgRect {};
  }
  static float Width(const TvgRect& r) { return r.Right - r.Left; }
  static float Height(const TvgRect& r) { return r.Bottom - r.Top; }

  TvgTextLayouts m_layouts;
};

TEST_F(TextLayoutsTest, WiderTextsAndTrailingBlanksMeasureWider) {
  EXPECT_GT(Width(Measure(u"Installation")), Width(Measure(u"Install")));
  EXPECT_GT(Width(Measure(u"Install  ")), Width(Measure(u"Install")));
  TvgTextFont bold = Sans();
  bold.Style = vgFontBold;
  EXPECT_GT(Width(Measure(u"Install", { 0, 0, 10000, 20 }, false, vgTextAlignNear, vgTextAlignCenter, bold)),
            Width(Measure(u"Install")));
  // Doubling the size from 12 to 24 must widen the text by more than 1.8 times; an exact doubling
  // is not required.
  EXPECT_GT(Width(Measure(u"Install", { 0, 0, 10000, 20 }, false, vgTextAlignNear, vgTextAlignCenter, Sans(24))),
            Width(Measure(u"Install")) * 1.8f);
}

TEST_F(TextLayoutsTest, WordWrapSplitsWithinTheWidth) {
  TvgRect oneLine = Measure(u"one two three four", { 0, 0, 1000, 1000 }, true);
  // Four words in a box 45 wide must take at least 3.5 times the height of the unwrapped line, and
  // no more than 45.5 of width.
  TvgRect wrapped = Measure(u"one two three four", { 0, 0, 45, 1000 }, true);
  EXPECT_GE(Height(wrapped), 3.5f * Height(oneLine));
  EXPECT_LE(Width(wrapped), 45.5f);
  // Without word wrap the narrow box changes nothing.
  EXPECT_EQ(Width(Measure(u"one two three four", { 0, 0, 60, 1000 }, false)), Width(oneLine));
}

TEST_F(TextLayoutsTest, AlignmentPlacesTheBlockInTheRectangle) {
  TvgRect box { 10, 20, 210, 120 };
  TvgRect near = Measure(u"Text", box, false, vgTextAlignNear, vgTextAlignNear);
  TvgRect center = Measure(u"Text", box, false, vgTextAlignCenter, vgTextAlignCenter);
  TvgRect far = Measure(u"Text", box, false, vgTextAlignFar, vgTextAlignFar);
  EXPECT_FLOAT_EQ(near.Left, 10);
  EXPECT_FLOAT_EQ(near.Top, 20);
  EXPECT_FLOAT_EQ(far.Right, 210);
  EXPECT_FLOAT_EQ(far.Bottom, 120);
  // The box spans 10 to 210 across and 20 to 120 down, so a centred block's middle is at 110, 70.
  EXPECT_NEAR((center.Left + center.Right) / 2, 110, 0.01);
  EXPECT_NEAR((center.Top + center.Bottom) / 2, 70, 0.01);
}

TEST_F(TextLayoutsTest, SizesThatCannotBeDrawnPlaceNothing) {
  // Zero, negative, NaN and huge sizes each yield an empty optional, as does a rectangle with a
  // NaN top.
  for (float size : { 0.0f, -3.0f, NAN, 1e9f })
    EXPECT_FALSE(m_layouts.Place({ 0, 0, 100, 20 }, u"x", Sans(size), false, vgTextAlignNear, vgTextAlignNear));
  EXPECT_FALSE(m_layouts.Place({ 0, NAN, 100, 20 }, u"x", Sans(), false, vgTextAlignNear, vgTextAlignNear));
}

TEST_F(TextLayoutsTest, LayoutsAreReusedForTheSameText) {
  auto first = m_layouts.Place({ 0, 0, 100, 20 }, u"Next", Sans(), false, vgTextAlignNear, vgTextAlignNear);
  auto second = m_layouts.Place({ 50, 50, 150, 70 }, u"Next", Sans(), false, vgTextAlignNear, vgTextAlignNear);
  ASSERT_TRUE(first && second);
  // The second call changes only the rectangle, so the same layout object comes back and the cache
  // holds one entry.
  EXPECT_EQ(first->Layout, second->Layout);
  EXPECT_EQ(m_layouts.CachedCount(), 1u);
}

// The library built on its own thread with the fonts of a first frame (in a
// fresh process each time, as the library is built once per process): texts
// laid out in those fonts, once the build is done or at once while it runs,
// measure as in this process's library, built with no fonts. A missing family
// and a missing face fall back as any text's would.
TEST_F(TextLayoutsTest, FontsLoadedWithTheLibraryMeasureAsAnyOther) {
  // The threadsafe style runs the child by re-executing the test binary. The child therefore
  // starts with no library built and can start its own build thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<TvgTextFont> fonts = { Sans(10),
                                           { "DejaVu Sans", 13, vgFontBold },
                                           { "No Such Family", 12, vgFontBold },
                                           { "DejaVu Serif", 14, vgFontItalic } };
  // Each font's block is measured in a fresh TvgTextLayouts. The third font names a missing
  // family, and the second and fourth ask for bold and italic faces.
  const auto measureAll = [&] {
    std::string sizes = "sizes";
    TvgTextLayouts layouts;
    for (const TvgTextFont& font : fonts) {
      auto placed =
          layouts.Place({ 0, 0, 10000, 40 }, u"Installation 0123456789", font, false, vgTextAlignNear, vgTextAlignNear);
      if (!placed) return std::string("nothing placed");
      // Widths and heights are scaled by 1000 and rounded, so the texts of the two processes match
      // only when the sizes agree to a thousandth; for example, 123.4567 becomes 123457.
      sizes += " " + std::to_string(std::lround((placed->Bounds.Right - placed->Bounds.Left) * 1000)) + "x" +
               std::to_string(std::lround((placed->Bounds.Bottom - placed->Bounds.Top) * 1000));
    }
    return sizes;
  };
  // The child's sizes are compared here, in this process, after it has ended.
  const auto sameAsHere = [&](const std::string& childSays) {
    const std::string here = measureAll();
    // childSays is the child's stderr. It must contain this process's sizes followed by a newline,
    // and this process must have placed every font.
    return here.find("nothing") == std::string::npos && childSays.find(here + "\n") != std::string::npos;
  };
  for (const bool waitForTheBuild : { true, false }) {
    SCOPED_TRACE(waitForTheBuild ? "laid out after the build" : "laid out while it builds");
    // In the child, the build either finishes before measuring or runs alongside it. The thread is
    // joined before printing, so the process exits with no build thread running.
    EXPECT_EXIT(
        {
          std::jthread build = TvgFontLibrary::BuildInBackground(fonts);
          if (waitForTheBuild) build.join();
          const std::string sizes = measureAll();
          if (build.joinable()) build.join();
          std::fprintf(stderr, "%s\n", sizes.c_str());
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Truly(sameAsHere));
  }
}

TEST_F(TextLayoutsTest, FacesAreTheRealOnesOfTheFamily) {
  TvgFontLibrary& library = TvgFontLibrary::Instance();
  EXPECT_TRUE(library.HasFamily("dejavu sans"));
  EXPECT_TRUE(library.HasFace("DejaVu Sans", TvgFace::BoldItalic));
  EXPECT_TRUE(library.HasFamily("DejaVu Serif"));
  // The private DejaVu Serif has no regular face, while DejaVu Sans has bold italic.
  EXPECT_FALSE(library.HasFace("DejaVu Serif", TvgFace::Regular));
  EXPECT_FALSE(library.HasFamily("Verdana"));
  // A missing family draws with the installed family that stands for sans-serif.
  EXPECT_EQ(library.ResolveFamily("Verdana"), "DejaVu Sans");
  // A bold-only family asked for the regular style draws bold.
  EXPECT_EQ(library.AvailableStyle("DejaVu Serif", vgFontRegular), vgFontBold);
  EXPECT_EQ(library.AvailableStyle("DejaVu Sans", vgFontItalic), vgFontItalic);
}

TEST_F(TextLayoutsTest, FontsLoadedFromMemoryBecomeFamilies) {
  TvgFontLibrary& library = TvgFontLibrary::Instance();
  EXPECT_FALSE(library.HasFamily("DejaVu Math TeX Gyre"));
  std::ifstream in(testing_support::DejaVuFontFile("DejaVuMathTeXGyre.ttf"), std::ios::binary);
  std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
  ASSERT_FALSE(bytes.empty());
  // A hundred bytes of 7 are not a font and are refused, while the real file's bytes add its
  // family.
  EXPECT_FALSE(library.AddFontData(std::vector<uint8_t>(100, 7)));
  EXPECT_TRUE(library.AddFontData(bytes));
  EXPECT_TRUE(library.HasFamily("DejaVu Math TeX Gyre"));
}

// A wrapped text that names a path breaks it only after a backslash, at
// every width; a narrow width still breaks it there, so it is never one
// unbreakable word.
TEST_F(TextLayoutsTest, APathInAWrappedTextBreaksOnlyAfterABackslash) {
  const std::u16string path = u"C:\\Program Files\\Pelvorin\\CAD Talvora PRO\\Plytki.";
  const std::u16string texts[] = {
    u"Установка не удалась: Не удалось распаковать базу Fendrell в папку " + path + u" Архив повреждён.",
    u"The Fendrell database could not be unpacked into " + path + u" The archive is damaged.",
  };
  for (const std::u16string& text : texts) {
    const size_t pathStart = text.find(path);
    int breaksInPath = 0;
    // Widths from 40 to 600 in steps of 10 give 57 layouts for each text.
    for (float width = 40; width <= 600; width += 10) {
      auto placed = m_layouts.Place({ 0, 0, width, 2000 }, text, Sans(), true, vgTextAlignNear, vgTextAlignNear);
      ASSERT_TRUE(placed.has_value());
      // The laid-out text may hold marks of zero width: lines are compared without them.
      const std::u16string laidOut = platform::Utf8ToUtf16(pango_layout_get_text(placed->Layout));
      std::u16string shown;
      for (GSList* line = pango_layout_get_lines_readonly(placed->Layout); line; line = line->next) {
        const auto* layoutLine = static_cast<PangoLayoutLine*>(line->data);
        // start_index and length are byte offsets into the layout's UTF-8 text, so each line is
        // cut as bytes and converted afterwards.
        const std::string bytes(pango_layout_get_text(placed->Layout) + layoutLine->start_index,
                                size_t(layoutLine->length));
        // A new line counts as inside the path when the text gathered so far ends after the path's
        // first character and before its end. The previous line must then end in a backslash.
        if (!shown.empty() && shown.size() > pathStart && shown.size() < pathStart + path.size()) {
          ++breaksInPath;
          EXPECT_EQ(shown.back(), u'\\') << "width " << width << ": the line ends in "
                                         << platform::Utf16ToUtf8(shown.substr(pathStart));
        }
        // Zero-width spaces, U+200B, are dropped so that the joined lines can be compared with the
        // source text.
        for (const char16_t c : platform::Utf8ToUtf16(bytes))
          if (c != u'\u200B') shown += c;
      }
      // The joined lines must equal the text: the layout keeps every character and adds only the
      // dropped marks.
      EXPECT_EQ(shown, text) << "width " << width << ", laid out as " << platform::Utf16ToUtf8(laidOut);
    }
    // Across all widths, at least one line break must fall inside the path.
    EXPECT_GT(breaksInPath, 0) << "a narrow width breaks the path at its backslashes";
  }
}

}  // namespace
}  // namespace scene
