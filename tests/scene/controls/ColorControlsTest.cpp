/*
 * Checks the colour controls linked in one chain: the gradient editor is linked to the picker, the
 * picker to the quad, the quad to the box. Mouse methods are called directly with local
 * coordinates. The hue, saturation, lightness and alpha each control holds are read back, along
 * with the colour the box receives, pixels the headless window paints, and the gradient's stops
 * and current stop. Edge cases cover clicks outside the square, stops dragged past neighbours or
 * released off the bar, fewer stops than the current index, and a bar with no length.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/controls/TvgColorBox.h"
#include "scene/controls/TvgColorPicker.h"
#include "scene/controls/TvgColorQuad.h"
#include "scene/controls/TvgGradientEdit.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

using platform::mbLeft;
using platform::ssLeft;

// The chain a brush designer builds: gradient editor -> picker -> quad -> box.
struct ColorScene : ControlScene {
  ColorScene() {
    Box = Add<TvgColorBox>(10, 10, 40, 40, "Box");
    Quad = Add<TvgColorQuad>(60, 10, 100, 100, "Quad");
    Picker = Add<TvgColorPicker>(170, 10, 20, 100, "Picker");
    Edit = Add<TvgGradientEdit>(10, 150, 200, 20, "Edit");
    Quad->SetColorBox(Box);
    Picker->SetColorQuad(Quad);
    Edit->SetColorPicker(Picker);
    Edit->SetOnChange(Log.OnChange());
    Pump();
  }
  TvgGradientPoints& Stops() { return *Edit->GetGradient()->GetPoints(); }
  TvgColorBox* Box;
  TvgColorQuad* Quad;
  TvgColorPicker* Picker;
  TvgGradientEdit* Edit;
};

TEST(ColorQuad, AClickPicksSaturationAcrossAndLightnessDownClampedToTheSquare) {
  ColorScene s;
  struct {
    float X, Y, Sat, Lum;
  } clicks[] = { { 100, 0, 1, 1 }, { 0, 100, 0, 0 }, { 50, 25, 0.5f, 0.75f }, { 150, -20, 1, 1 }, { -5, 300, 0, 0 } };
  for (const auto& c : clicks) {
    s.Quad->MouseUp(mbLeft, {}, c.X, c.Y);
    EXPECT_FLOAT_EQ(s.Quad->GetSat(), c.Sat) << c.X << "," << c.Y;
    EXPECT_FLOAT_EQ(s.Quad->GetLum(), c.Lum) << c.X << "," << c.Y;
  }
  s.Quad->SetAlpha(0.5f);
  s.Quad->SetLum(0.5f);
  EXPECT_EQ(s.Box->GetColor(), s.Quad->LinkedColor());
  // Alpha 0.5 shows as 0x80 in the top byte of the box's ARGB colour, 0.5 * 255 rounded up.
  EXPECT_EQ(s.Box->GetColor() >> 24, 0x80u);
}

TEST(ColorPicker, SetColorTakesTheHueAndHandsTheRestToItsQuad) {
  ColorScene s;
  s.Picker->SetColor(0xFF0000FF);
  // Pure blue, 0xFF0000FF, has hue 240 of 360 degrees, that is 2/3, with saturation 1, lightness
  // 0.5 and full alpha.
  EXPECT_NEAR(s.Picker->GetHue(), 2.0 / 3, 1e-5);
  EXPECT_NEAR(s.Quad->GetHue(), 2.0 / 3, 1e-5);
  EXPECT_FLOAT_EQ(s.Quad->GetSat(), 1);
  EXPECT_FLOAT_EQ(s.Quad->GetLum(), 0.5f);
  EXPECT_FLOAT_EQ(s.Quad->GetAlpha(), 1);
  EXPECT_EQ(s.Box->GetColor(), 0xFF0000FFu);
  s.Picker->MouseUp(mbLeft, {}, 10, 50);
  // On the 100-pixel-high picker, y 50 is halfway down, giving hue 0.5.
  EXPECT_FLOAT_EQ(s.Picker->GetHue(), 0.5f);
}

TEST(ColorBox, ShowsATransparentColourOverTheCheckerboard) {
  ColorScene s;
  s.Box->SetColor(0x80FF0000);
  s.Pump();
  const auto* window = static_cast<const platform::HeadlessWindow*>(s.Scene->GetWindow());
  const uint32_t white = window->PixelAt(15, 15);  // square (0, 0): white under half red
  // The box sits at (10, 10), so these pixels are local (5, 5) and (15, 5), in the first and
  // second checker squares.
  const uint32_t grey = window->PixelAt(25, 15);   // square (1, 0): grey under half red
  EXPECT_NE(white, grey);
  EXPECT_GT((white >> 16) & 0xFF, 0xF0u);
  // Half red over white keeps red near full and leaves green about half, 0x7F within 2.
  EXPECT_NEAR(int((white >> 8) & 0xFF), 0x7F, 2);
}

TEST(GradientEdit, AClickOnTheBarInsertsTheInterpolatedColourAndMakesItCurrent) {
  ColorScene s;
  s.Edit->MouseDown(mbLeft, { ssLeft }, 100, 5);
  ASSERT_EQ(s.Stops().GetCount(), 3);
  // The bar runs from local x 10 to 190, 180 long, so x 100 maps to (100 - 10) / 180 = 0.5.
  EXPECT_FLOAT_EQ(s.Stops().GetPoint(1)->GetOffset(), 0.5f);
  EXPECT_EQ(s.Stops().GetPoint(1)->ColorValue, s.Edit->GetGradient()->InterpolateColor(0.5f));
  EXPECT_EQ(s.Edit->GetCurrentPoint(), 1);
  EXPECT_EQ(s.Log.Take(), "Edit.Change");
  s.Edit->MouseUp(mbLeft, {}, 100, 5);
  // Past the last stop nothing is added.
  s.Stops().GetPoint(2)->SetOffset(0.8f);
  s.Edit->MouseDown(mbLeft, { ssLeft }, 190, 5);
  // x 190 maps to offset 1, past the last stop, now at 0.8, so nothing is inserted.
  EXPECT_EQ(s.Stops().GetCount(), 3);
}

TEST(GradientEdit, DraggingAStopPassesItsNeighboursAndAReleaseBelowDeletesIt) {
  ColorScene s;
  s.Edit->MouseDown(mbLeft, { ssLeft }, 100, 5);  // a stop at 0.5, current
  s.Edit->MouseUp(mbLeft, {}, 100, 5);
  s.Edit->MouseDown(mbLeft, { ssLeft }, 100, 15);  // its marker
  s.Edit->MouseMove({ ssLeft }, 10, 15, 0, 0);     // onto the first stop's offset
  EXPECT_EQ(s.Edit->GetCurrentPoint(), 1);
  s.Edit->MouseMove({ ssLeft }, 5, 15, 0, 0);
  // Dragged to x 5, the offset clamps to 0, level with the first stop.
  EXPECT_FLOAT_EQ(s.Stops().GetPoint(s.Edit->GetCurrentPoint())->GetOffset(), 0);
  s.Edit->MouseMove({ ssLeft }, 136, 15, 0, 0);
  EXPECT_EQ(s.Edit->GetCurrentPoint(), 1);
  // x 136 maps to (136 - 10) / 180 = 0.7, back between the two end stops as index 1.
  EXPECT_FLOAT_EQ(s.Stops().GetPoint(1)->GetOffset(), 0.7f);
  s.Edit->MouseUp(mbLeft, {}, 136, 31);  // 11 below the control
  EXPECT_EQ(s.Stops().GetCount(), 2);
  EXPECT_EQ(s.Edit->GetCurrentPoint(), 0);
}

TEST(GradientEdit, DraggingTheLastStopComparesOnlyWithStopsThatExist) {
  ColorScene s;
  s.Stops().GetPoint(0)->SetOffset(0.2f);
  s.Edit->MouseDown(mbLeft, { ssLeft }, 190, 15);  // the last stop's marker
  EXPECT_EQ(s.Edit->GetCurrentPoint(), 1);
  s.Edit->MouseMove({ ssLeft }, 500, 15, 0, 0);
  s.Edit->MouseMove({ ssLeft }, -500, 15, 0, 0);
  // Dragged to the far left, the last stop passes the first one, at 0.2, and becomes index 0; the
  // count stays 2.
  EXPECT_EQ(s.Edit->GetCurrentPoint(), 0);
  EXPECT_EQ(s.Stops().GetCount(), 2);
}

TEST(GradientEdit, FewerStopsOrANarrowBarKeepTheCurrentStopAndOffsetsValid) {
  ColorScene s;
  s.Edit->MouseDown(mbLeft, { ssLeft }, 100, 5);
  s.Edit->MouseDown(mbLeft, { ssLeft }, 150, 5);
  // x 150 maps to about 0.78, between 0.5 and 1, so the new stop is index 2.
  EXPECT_EQ(s.Edit->GetCurrentPoint(), 2);
  TvgGradient two;  // two stops only
  s.Edit->SetGradient(&two);
  // With only two stops left, the current index drops from 2 to 1.
  EXPECT_EQ(s.Edit->GetCurrentPoint(), 1);
  s.Pump();  // paints the markers of the stops that exist

  s.Edit->SetWidth(20);  // a bar of no length
  // At width 20 the bar has zero length, and OffsetAt returns 0.
  EXPECT_EQ(s.Edit->OffsetAt(15), 0);
  s.Edit->MouseDown(mbLeft, { ssLeft }, 10, 15);
  s.Edit->MouseMove({ ssLeft }, 15, 15, 0, 0);
  // A drag on the zero-length bar must leave every offset a number, not NaN.
  for (int i = 0; i < s.Stops().GetCount(); ++i) EXPECT_FALSE(std::isnan(s.Stops().GetPoint(i)->GetOffset()));
  s.Pump();
}

}  // namespace
}  // namespace scene::testing
