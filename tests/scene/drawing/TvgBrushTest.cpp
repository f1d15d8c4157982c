/*
 * Tests the value classes behind brushes and fonts: class lookup, streaming of non-default values
 * only, reading back brushes, fonts and pictures, which setters notify, gradient stops and
 * interpolation, assignment, and resource brushes found by name. TDrawingHolder owns a fill, a
 * font and a picture, so StreamText and StreamCopy run them through object streaming.
 * TChangeCounter hooks OnChange to count notifications.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/Exceptions.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/TWriter.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/drawing/TvgFont.h"
#include "tests/scene/support/DrawingFixtures.h"

namespace scene {
namespace {

using testing_support::StreamText;
using testing_support::TBrushResourceHolder;
using testing_support::TDrawingHolder;

// Counts the OnChange notifications of one value object.
class TChangeCounter : public TObject {
 public:
  // Binds Count on this counter as the watched value's OnChange handler.
  explicit TChangeCounter(TPersistent& watched) {
    watched.SetOnChange(TNotifyEvent::Bind<&TChangeCounter::Count>(this));
  }
  int Changes { 0 };

 private:
  void Count(TObject*) { ++Changes; }
};

class BrushTest : public ::testing::Test {
 protected:
  // Registration runs once for the suite, before any test looks classes up by name.
  static void SetUpTestSuite() { testing_support::RegisterDrawingFixtures(); }
  // A substring search, so each expectation checks one fragment of the streamed text.
  bool Has(const std::string& text, const char* line) { return text.find(line) != std::string::npos; }
};

TEST_F(BrushTest, TheValueClassesAreFoundByNameButNotOfferedInThePalette) {
  for (const char16_t* name :
       { u"TvgBitmap", u"TvgBrush", u"TvgGradient", u"TvgGradientPoints", u"TvgGradientPoint", u"TvgVisual" }) {
    // Each class is found by its name, yet none may appear in the palette's object list.
    const TClassInfo* info = GetClass(name);
    ASSERT_NE(info, nullptr) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(info->Name(), name);
    for (const TPaletteEntry& entry : Classes().ObjectList())
      EXPECT_NE(entry.Class, info) << platform::Utf16ToUtf8(name);
  }
}

TEST_F(BrushTest, StreamsOnlyWhatDiffersFromItsDefaults) {
  TDrawingHolder holder(nullptr);
  // A fresh holder writes no Fill line and no font family, since everything is at its defaults.
  std::string text = StreamText(&holder);
  EXPECT_FALSE(Has(text, "Fill.")) << text;
  EXPECT_FALSE(Has(text, "Font.Family")) << text;

  holder.GetFill()->SetSolidColor(0xFF000000);
  text = StreamText(&holder);
  // Black differs from the default, so the colour appears, written as '#AARRGGBB'.
  EXPECT_TRUE(Has(text, "Fill.Color = '#FF000000'")) << text;

  holder.GetFill()->SetStyle(vgBrushGradient);
  TvgGradient* gradient = holder.GetFill()->GetGradient();
  // StopPosition is moved and RadialTransform rotated, but a linear gradient writes only
  // StopPosition. Once the style is a gradient, Fill.Color is no longer written.
  gradient->GetStopPosition()->SetPoint({ 1, 0 });
  gradient->GetRadialTransform()->SetRotateAngle(45);
  text = StreamText(&holder);
  EXPECT_TRUE(Has(text, "Fill.Style = vgBrushGradient")) << text;
  EXPECT_TRUE(Has(text, "Fill.Gradient.Points = <")) << text;
  EXPECT_TRUE(Has(text, "Fill.Gradient.StopPosition.Point")) << text;
  EXPECT_FALSE(Has(text, "RadialTransform")) << text;
  EXPECT_FALSE(Has(text, "Fill.Color")) << text;

  // Switching to radial swaps which of the two is written.
  gradient->SetStyle(vgRadialGradient);
  text = StreamText(&holder);
  EXPECT_FALSE(Has(text, "StopPosition")) << text;
  EXPECT_TRUE(Has(text, "Fill.Gradient.RadialTransform.RotateAngle")) << text;
}

TEST_F(BrushTest, StreamedBrushesFontsAndPicturesReadBack) {
  TDrawingHolder holder(nullptr);
  holder.SetName(u"Holder");
  holder.GetFill()->SetStyle(vgBrushGradient);
  // Recolours the second default stop and appends a third at 0.25. The read-back test finds the
  // added stop at index 2, so stops keep their order rather than being sorted by offset.
  holder.GetFill()->GetGradient()->GetPoints()->GetPoint(1)->ColorValue = 0xFF336699;
  holder.GetFill()->GetGradient()->GetPoints()->AddPoint(0x80112233, 0.25f);
  holder.GetFont()->SetFamily(u"DejaVu Sans");
  holder.GetFont()->SetSize(9.5f);
  holder.GetFont()->SetStyle(vgFontBoldItalic);
  holder.GetPicture()->SetSize(3, 2);
  // One half-transparent pixel in a 3 by 2 picture, so both a set pixel and a transparent one are
  // checked after reading.
  holder.GetPicture()->SetPixels(2, 1, 0x7F00FF00);

  std::unique_ptr<TvgObject> copy = testing_support::StreamCopy(&holder);
  auto* read = dynamic_cast<TDrawingHolder*>(copy.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetFill()->GetStyle(), vgBrushGradient);
  ASSERT_EQ(read->GetFill()->GetGradient()->GetPoints()->GetCount(), 3);
  EXPECT_EQ(read->GetFill()->GetGradient()->GetPoints()->GetPoint(1)->ColorValue, 0xFF336699u);
  EXPECT_EQ(read->GetFill()->GetGradient()->GetPoints()->GetPoint(2)->GetOffset(), 0.25f);
  EXPECT_EQ(read->GetFont()->GetFamily(), u"DejaVu Sans");
  EXPECT_EQ(read->GetFont()->GetSize(), 9.5f);
  EXPECT_EQ(read->GetFont()->GetStyle(), vgFontBoldItalic);
  EXPECT_EQ(read->GetPicture()->GetWidth(), 3);
  EXPECT_EQ(read->GetPicture()->GetPixels(2, 1), 0x7F00FF00u);
  EXPECT_EQ(read->GetPicture()->GetPixels(0, 0), 0u);
}

TEST_F(BrushTest, ACorruptPictureInAStreamIsSkippedAndLeavesThePictureAlone) {
  TDrawingHolder holder(nullptr);
  holder.GetPicture()->SetSize(4, 4);
  platform::TMemoryStream binary;
  {
    TWriter writer(binary);
    writer.WriteRootComponent(&holder);
  }
  std::vector<uint8_t> bytes = binary.Bytes();
  const uint8_t signature[] = { 0x89, 'P', 'N', 'G' };
  // The picture's encoding is found inside the binary stream by the signature bytes that start it.
  auto png = std::search(bytes.begin(), bytes.end(), std::begin(signature), std::end(signature));
  ASSERT_NE(png, bytes.end());
  png[20] ^= 0xFF;  // the header's width: its checksum no longer matches
  platform::TMemoryStream corrupt(bytes);
  std::unique_ptr<TvgObject> read(CreateObjectFromBinStream(nullptr, corrupt));
  auto* holderRead = dynamic_cast<TDrawingHolder*>(read.get());
  ASSERT_NE(holderRead, nullptr);
  // Reading still yields the holder, but its picture stays at width 1 instead of the 4 that was
  // written.
  EXPECT_EQ(holderRead->GetPicture()->GetWidth(), 1);
}

TEST_F(BrushTest, SettersNotifyOnlyRealChanges) {
  TvgBrush brush(vgBrushSolid, 0xFFFFFFFF);
  TChangeCounter counter(brush);
  // Setting the colour the brush was constructed with does not notify.
  brush.SetSolidColor(0xFFFFFFFF);
  EXPECT_EQ(counter.Changes, 0);
  // SetColor parses a string, and in solid style it changes only the solid colour.
  brush.SetColor(u"#FF102030");
  EXPECT_EQ(counter.Changes, 1);
  EXPECT_EQ(brush.GetGradient()->GetPoints()->GetPoint(0)->ColorValue, 0xFF000000u);  // solid: stop 0 untouched

  // The style change and the gradient-style SetColor notify once each, 3 in all. In gradient
  // style, SetColor sets both the solid colour and stop 0.
  brush.SetStyle(vgBrushGradient);
  brush.SetColor(u"Red");
  EXPECT_EQ(brush.GetSolidColor(), 0xFFFF0000u);
  EXPECT_EQ(brush.GetGradient()->GetPoints()->GetPoint(0)->ColorValue, 0xFFFF0000u);
  EXPECT_EQ(counter.Changes, 3);

  // Stops change silently; positions of the gradient report through the brush.
  brush.GetGradient()->GetPoints()->AddPoint(0xFF00FF00, 0.5f);
  EXPECT_EQ(counter.Changes, 3);
  brush.GetGradient()->GetStopPosition()->SetY(2);
  EXPECT_EQ(counter.Changes, 4);
}

// The parts of the other styles are made when first asked for: one made
// after the brush was watched still reports through it.
TEST_F(BrushTest, PartsFirstAskedForLateReportThroughTheBrush) {
  const struct {
    const char* Part;
    void (*Change)(TvgBrush&, TvgObject&);
  } cases[] = {
    { "gradient", [](TvgBrush& b, TvgObject&) { b.GetGradient()->GetStartPosition()->SetX(0.5f); } },
    { "bitmap", [](TvgBrush& b, TvgObject&) { b.GetBitmap()->SetWrapMode(vgWrapTileStretch); } },
    { "visual", [](TvgBrush& b, TvgObject& shown) { b.GetVisual()->SetVisualObject(&shown); } },
  };
  // A fresh brush and counter for each case, so counts from one part never add to another's.
  for (const auto& c : cases) {
    TDrawingHolder shown(nullptr);
    TvgBrush brush(vgBrushSolid, 0xFFFFFFFF);
    TChangeCounter counter(brush);
    c.Change(brush, shown);
    EXPECT_EQ(counter.Changes, 1) << c.Part;
  }
}

TEST_F(BrushTest, GradientColourAtAnOffset) {
  TvgGradient gradient;
  const struct {
    float T;
    TvgColor Expected;
  } defaults[] = { { 0.5f, 0xFF7F7F7F }, { -1, 0xFF000000 }, { 2, 0xFFFFFFFF }, { NAN, 0xFF000000 } };
  // The default stops run from black at 0 to white at 1. At 0.5, 255 / 2 = 127.5 gives 0x7F.
  // Offsets below 0 and NaN give black, and offsets above 1 give white.
  for (const auto& c : defaults) EXPECT_EQ(gradient.InterpolateColor(c.T), c.Expected) << c.T;

  // With stops at 0.2 and 0.8, offsets outside them hold the end colours. 0.5 lies midway and
  // still gives 0x7F.
  gradient.GetPoints()->GetPoint(0)->SetOffset(0.2f);
  gradient.GetPoints()->GetPoint(1)->SetOffset(0.8f);
  EXPECT_EQ(gradient.InterpolateColor(0.1f), 0xFF000000u);
  EXPECT_EQ(gradient.InterpolateColor(0.9f), 0xFFFFFFFFu);
  EXPECT_EQ(gradient.InterpolateColor(0.5f), 0xFF7F7F7Fu);

  gradient.GetPoints()->Delete(1);
  // With one stop left, interpolation returns 0. Index 3 is past the end, so GetPoint throws
  // EListError.
  EXPECT_EQ(gradient.InterpolateColor(0.5f), 0u);
  EXPECT_THROW(gradient.GetPoints()->GetPoint(3), platform::EListError);
}

TEST_F(BrushTest, GradientAssignCopiesEveryStop) {
  using Stops = std::vector<std::pair<TvgColor, float>>;
  // Collects each stop's colour and offset in order, so whole lists compare with one EXPECT_EQ.
  const auto stopsOf = [](const TvgGradient& gradient) {
    Stops stops;
    for (int i = 0; i < gradient.GetPoints()->GetCount(); ++i) {
      const TvgGradientPoint* point = gradient.GetPoints()->GetPoint(i);
      stops.emplace_back(point->ColorValue, point->GetOffset());
    }
    return stops;
  };
  struct Case {
    const char* name;
    Stops source;
  };
  // The target starts with its two default stops. Sources with the same number, more and fewer
  // stops make Assign add and remove stops, not just overwrite them.
  const Case cases[] = {
    { "as many stops as the target", { { 0xFF102030, 0.25f }, { 0x80405060, 0.75f } } },
    { "more stops", { { 0xFF000001, 0 }, { 0xFF000002, 0.5f }, { 0xFF000003, 1 } } },
    { "fewer stops", { { 0xFF0000FF, 0.4f } } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TvgGradient source;
    // Cleared first so the source holds exactly the case's stops.
    source.GetPoints()->Clear();
    for (const auto& [color, offset] : c.source) source.GetPoints()->AddPoint(color, offset);
    TvgGradient target;
    target.Assign(&source);
    EXPECT_EQ(stopsOf(target), c.source);
  }
}

TEST_F(BrushTest, AssignCopiesOnlyThePartTheStyleUses) {
  TvgBrush source(vgBrushSolid, 0xFFFFFFFF);
  source.SetStyle(vgBrushGradient);
  source.GetGradient()->GetPoints()->GetPoint(0)->ColorValue = 0xFF0000FF;
  TvgBrush target(vgBrushNone, 0);
  TChangeCounter counter(target);
  // The assignment notifies once. The target takes the source's style, its default style and
  // gradient stop 0.
  target.Assign(&source);
  EXPECT_EQ(counter.Changes, 1);
  EXPECT_EQ(target.GetStyle(), vgBrushGradient);
  // The default style comes from the source, constructed solid, not the target's vgBrushNone.
  EXPECT_EQ(target.GetDefaultStyle(), vgBrushSolid);
  EXPECT_EQ(target.GetGradient()->GetPoints()->GetPoint(0)->ColorValue, 0xFF0000FFu);

  TvgFont font;
  // Assigning a font to a brush throws EConvertError.
  EXPECT_THROW(target.Assign(&font), platform::EConvertError);
}

TEST_F(BrushTest, ResourceBrushesFollowTheirNameAndSurviveCycles) {
  auto resource = std::make_unique<TBrushResourceHolder>(nullptr);
  resource->SetResourceName(u"accent");
  resource->Brush.SetSolidColor(0xFF123456);
  TvgBrush brush(vgBrushSolid, 0xFFFFFFFF);
  brush.SetStyle(vgBrushResource);
  // The name is matched without regard to case, so "ACCENT" finds the holder named "accent".
  brush.GetResource()->SetResourceName(u"ACCENT");
  EXPECT_EQ(brush.GetSolidColor(), 0xFF123456u);
  EXPECT_EQ(brush.GetResource()->GetResource(), resource.get());

  // Destroying the resource leaves the name for a later lookup.
  resource.reset();
  EXPECT_EQ(brush.GetResource()->GetResource(), nullptr);
  // The name kept is the resource's own spelling "accent", not the "ACCENT" that was set.
  EXPECT_EQ(brush.GetResource()->GetResourceName(), u"accent");
  // With the resource gone, the colour falls back to the brush's own white.
  EXPECT_EQ(brush.GetSolidColor(), 0xFFFFFFFFu);

  // A resource whose brush leads back to itself resolves to nothing, without end.
  TBrushResourceHolder loop(nullptr);
  loop.SetResourceName(u"loop");
  loop.Brush.SetStyle(vgBrushResource);
  loop.Brush.GetResource()->SetResourceName(u"loop");
  brush.GetResource()->SetResourceName(u"loop");
  EXPECT_EQ(brush.ResolveResource(), nullptr);
  EXPECT_EQ(brush.GetSolidColor(), 0xFFFFFFFFu);
}

TEST_F(BrushTest, FontSettersNotifyAndStoreWhatDiffers) {
  TvgFont font;
  TChangeCounter counter(font);
  // 11 and "Verdana" are already the font's values, so neither notifies and the size is not marked
  // for storing.
  font.SetSize(11);
  font.SetFamily(u"Verdana");
  EXPECT_EQ(counter.Changes, 0);
  EXPECT_FALSE(font.IsSizeStored());
  font.SetFamily(u"verdana");  // case-sensitive
  font.SetStyle(vgFontBold);
  font.SetClearType(false);
  // Family, style and ClearType notify once each.
  EXPECT_EQ(counter.Changes, 3);
  EXPECT_TRUE(font.IsFamilyStored());
  TvgFont copy;
  copy.Assign(&font);
  EXPECT_EQ(copy.GetFamily(), u"verdana");
  EXPECT_FALSE(copy.GetClearType());
}

}  // namespace
}  // namespace scene
