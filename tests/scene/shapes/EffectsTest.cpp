#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/core/ClassRegistry.h"
#include "scene/drawing/PixelConvert.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/shapes/Blur.h"
#include "scene/shapes/TvgBevelEffect.h"
#include "scene/shapes/TvgBlurEffect.h"
#include "scene/shapes/TvgGlowEffect.h"
#include "scene/shapes/TvgPie.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgReflectionEffect.h"
#include "scene/shapes/TvgShadowEffect.h"
#include "tests/scene/shapes/ShapeFixtures.h"
#include "tests/scene/support/SceneFixtures.h"
#include "tests/support/CaseNames.h"

namespace scene::testing {
namespace {

// A transparent bitmap with one opaque pixel of colour at (x, y).
std::unique_ptr<TvgBitmap> OnePixel(int width, int height, int x, int y, TvgColor colour) {
  auto bitmap = SolidBitmap(width, height, 0);
  bitmap->SetPixels(x, y, colour);
  return bitmap;
}

TEST(Blur, RadiusZeroLeavesThePictureAlone) {
  auto bitmap = OnePixel(3, 3, 1, 1, kRed);
  Blur(nullptr, *bitmap, 0);
  EXPECT_EQ(bitmap->GetPixels(1, 1), kRed);
  EXPECT_EQ(bitmap->GetPixels(0, 1), 0u);
}

TEST(Blur, RadiusOneSpreadsAPixelWithWeightsOneTwoOne) {
  auto bitmap = OnePixel(3, 3, 1, 1, kRed);
  Blur(nullptr, *bitmap, 1);
  // 255 * (1 2 1) / 4 along the rows, then along the columns, each cut to a whole level.
  const int alpha[3][3] = { { 15, 31, 15 }, { 31, 63, 31 }, { 15, 31, 15 } };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint32_t pixel = bitmap->GetPixels(x, y);
      EXPECT_EQ(Alpha(pixel), alpha[y][x]) << x << "," << y;
      EXPECT_EQ(pixel & 0xFFFFFF, kRed & 0xFFFFFF) << "a transparent neighbour does not darken the colour";
    }
}

// The blur as it is defined: along the rows, then along the columns, each
// pixel becomes the sum of those within radius weighted radius + 1 - distance
// (the edge pixels repeated beyond the borders), divided by (radius + 1)^2 and
// cut to a whole level, channel by channel; premultiplied with alpha, alpha
// left out (and 0) without it.
std::vector<uint32_t> BlurredByDefinition(std::vector<uint32_t> pixels, int width, int height, int radius,
                                          bool useAlpha) {
  if (useAlpha) PremultiplyPixels(pixels.data(), pixels.data(), pixels.size());
  const int channels = useAlpha ? 4 : 3;
  const int64_t divisor = int64_t(radius + 1) * (radius + 1);
  const auto pass = [&](int lines, int count, auto at) {
    std::vector<uint32_t> out(pixels.size());
    for (int line = 0; line < lines; ++line)
      for (int i = 0; i < count; ++i) {
        uint32_t result = 0;
        for (int k = 0; k < channels; ++k) {
          int64_t sum = 0;
          for (int d = -radius; d <= radius; ++d)
            sum += int64_t((pixels[at(line, std::clamp(i + d, 0, count - 1))] >> (8 * k)) & 0xFF) *
                   (radius + 1 - std::abs(d));
          result |= uint32_t(sum / divisor) << (8 * k);
        }
        out[at(line, i)] = result;
      }
    pixels = out;
  };
  pass(height, width, [&](int y, int x) { return size_t(y) * size_t(width) + size_t(x); });
  pass(width, height, [&](int x, int y) { return size_t(y) * size_t(width) + size_t(x); });
  if (useAlpha) UnpremultiplyPixels(pixels.data(), pixels.data(), pixels.size());
  return pixels;
}

// Noise of every level in every channel, the largest sums included: the
// running sums and the quick division must give what the definition gives.
TEST(Blur, GivesWhatTheDefinitionGivesAtSmallAndLargestRadii) {
  constexpr int kWidth = 23, kHeight = 17;
  std::vector<uint32_t> noise(size_t(kWidth) * kHeight);
  uint32_t state = 12345;
  for (uint32_t& pixel : noise) {
    state = state * 1664525u + 1013904223u;
    pixel = state;
  }
  // A row of full levels reaches the largest sums at every radius.
  std::fill(noise.begin(), noise.begin() + kWidth, 0xFFFFFFFFu);
  for (const int radius : { 1, 2, 7, 30, 254, kMaxBlurRadius })
    for (const bool useAlpha : { true, false }) {
      auto bitmap = SolidBitmap(kWidth, kHeight, 0);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) bitmap->SetPixels(x, y, noise[size_t(y) * kWidth + size_t(x)]);
      Blur(nullptr, *bitmap, radius, useAlpha);
      const std::vector<uint32_t> expected = BlurredByDefinition(noise, kWidth, kHeight, radius, useAlpha);
      int differing = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          differing += bitmap->GetPixels(x, y) != expected[size_t(y) * kWidth + size_t(x)] ? 1 : 0;
      EXPECT_EQ(differing, 0) << "radius " << radius << (useAlpha ? " with alpha" : " without alpha");
    }
}

TEST(Blur, SurvivesEveryRadiusOnTinyAndEmptyPictures) {
  for (const int radius : { -5, 1, 2, 1000, 100000, std::numeric_limits<int>::max() }) {
    auto single = OnePixel(1, 1, 0, 0, kRed);
    Blur(nullptr, *single, radius);
    EXPECT_EQ(single->GetPixels(0, 0), kRed) << radius;
    auto wide = OnePixel(300, 2, 0, 0, kRed);
    Blur(nullptr, *wide, radius);
    EXPECT_LE(Alpha(wide->GetPixels(0, 0)), 255) << radius;
  }
  platform::TMemoryStream nothing;
  TvgBitmap empty(nothing);
  ASSERT_TRUE(empty.IsEmpty());
  Blur(nullptr, empty, 5);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(Effects, SettersClampTheirValues) {
  RegisterSceneTestClasses();
  struct Case {
    const char16_t* Class;
    const char16_t* Property;
    float Value;
    float Stored;
  };
  const Case cases[] = {
    { u"TvgGlowEffect", u"Softness", 12, 9 },        { u"TvgGlowEffect", u"Opacity", -1, 0 },
    { u"TvgReflectionEffect", u"Length", 0, 0.1f },  { u"TvgReflectionEffect", u"Opacity", 3, 3 },
    { u"TvgShadowEffect", u"Softness", 5, 3 },       { u"TvgBlurEffect", u"Softness", -2, 0 },
    { u"TvgInnerGlowEffect", u"Softness", 9.5f, 9 },
  };
  for (const Case& c : cases) {
    std::unique_ptr<TComponent> effect(GetClass(c.Class)->Create(nullptr));
    const TPropInfo* prop = GetPropInfo(*effect, c.Property);
    ASSERT_NE(prop, nullptr);
    prop->SetFloat(*effect, c.Value);
    EXPECT_FLOAT_EQ(float(prop->GetFloat(*effect)), c.Stored)
        << platform::Utf16ToUtf8(c.Class) << "." << platform::Utf16ToUtf8(c.Property) << " = " << c.Value;
  }
}

TEST(Effects, SettersCalledWithNumbersThatAreNotFiniteKeepSaneValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  TvgShadowEffect shadow(nullptr);
  shadow.SetOpacity(nan);
  shadow.SetSoftness(nan);
  shadow.SetDistance(inf);
  shadow.SetDirection(nan);
  EXPECT_EQ(shadow.GetOpacity(), 0);
  EXPECT_EQ(shadow.GetSoftness(), 0);
  EXPECT_EQ(shadow.GetDistance(), 3);
  EXPECT_EQ(shadow.GetDirection(), 45);
  EXPECT_NEAR(shadow.GetRect({ 0, 0, 50, 40 }).Top, 2.1213f, 1e-4f);
  TvgReflectionEffect reflection(nullptr);
  reflection.SetLength(nan);
  EXPECT_FLOAT_EQ(reflection.GetLength(), 0.1f);
}

TEST(Effects, EachEffectAddsItsMarginsAroundTheObject) {
  RegisterSceneTestClasses();
  const TvgRect local { 0, 0, 50, 40 };
  TvgShadowEffect sharpShadow(nullptr);
  sharpShadow.SetSoftness(0);
  sharpShadow.SetDirection(0);
  EXPECT_EQ(sharpShadow.GetRect(local), (TvgRect { 3, 0, 53, 40 })) << "no margin, moved by the distance";
  EXPECT_EQ(sharpShadow.GetOffset(), (TvgPoint { 0, 0 }));
  TvgGlowEffect glow(nullptr);
  EXPECT_EQ(glow.GetRect(local), (TvgRect { -13, -13, 63, 53 })) << "Trunc(0.4 x 23) + 4";
  EXPECT_EQ(glow.GetOffset(), (TvgPoint { 13, 13 }));
  TvgInnerGlowEffect innerGlow(nullptr);
  EXPECT_EQ(innerGlow.GetRect(local), (TvgRect { -8, -8, 58, 48 }));
  TvgBlurEffect blur(nullptr);
  EXPECT_EQ(blur.GetRect(local), (TvgRect { -6, -6, 56, 46 }));
  TvgBevelEffect bevel(nullptr);
  EXPECT_EQ(bevel.GetRect(local), (TvgRect { -5, -5, 55, 45 }));
  TvgReflectionEffect reflection(nullptr);
  reflection.SetOffsetValue(-30);
  EXPECT_EQ(reflection.GetRect(local), (TvgRect { -2, 8, 52, 52 })) << "moved down by the height less 30";
  EXPECT_EQ(reflection.GetOffset(), (TvgPoint { 2, 2 }));
}

TEST(Effects, TheLastConditionFoundDecidesATrigger) {
  RegisterSceneTestClasses();
  struct Case {
    const char16_t* Trigger;
    const char16_t* Change;
    bool Pressed;
    bool Enabled;
  };
  const Case cases[] = {
    { u"IsMouseOver=true;IsPressed=true", u"IsPressed", true, true },
    { u"IsMouseOver=true;IsPressed=true", u"IsPressed", false, false },
    { u"IsPressed=true;IsMouseOver=true", u"IsPressed", true, false },
    { u"IsPressed=true;NoSuchState=true", u"IsPressed", true, true },
    { u"NoSuchState=true", u"NoSuchState", true, false },
    { u"IsPressed=true", u"IsFocused", true, true },  // not named: unchanged
  };
  for (const Case& c : cases) {
    TvgEatenPie instance(nullptr);
    instance.SetIsPressed(c.Pressed);
    auto* glow = new TvgGlowEffect(nullptr);
    glow->SetParent(&instance);
    glow->SetTrigger(c.Trigger);
    instance.ApplyTriggerEffect(&instance, c.Change);
    EXPECT_EQ(glow->GetEnabled(), c.Enabled)
        << platform::Utf16ToUtf8(c.Trigger) << " on " << platform::Utf16ToUtf8(c.Change) << " pressed " << c.Pressed;
  }
}

TEST(Effects, AFocusGlowShowsOnlyWhileItsObjectHasTheFocus) {
  PaintScene scene;
  auto* field = scene.Add<TvgRectangle>(50, 40, 40, 30);
  Paint(*field, kRed);
  field->SetCanFocused(true);
  auto* glow = new TvgGlowEffect(nullptr);
  glow->SetEnabled(false);
  glow->SetTrigger(u"IsFocused=true");
  field->AddObject(glow);
  EXPECT_EQ(scene.Pixel(47, 55), kWhite);
  field->SetFocus();
  EXPECT_TRUE(glow->GetEnabled());
  EXPECT_NE(scene.Pixel(47, 55), kWhite) << "the glow lies around the object";
  scene.Scene->SetFocused(nullptr);
  EXPECT_FALSE(glow->GetEnabled());
  EXPECT_EQ(scene.Pixel(47, 55), kWhite);
}

// A box that draws its children at a zoom of its own, as a scaled layout does.
class TZoomBox : public TTestBox {
 public:
  using TTestBox::TTestBox;
  TvgMatrix GetChildrenMatrix() override {
    TvgMatrix matrix = IdentityMatrix;
    matrix.m11 = matrix.m22 = m_zoom;
    return matrix;
  }
  void SetZoom(float zoom) {
    m_zoom = zoom;
    RecalcAbsolute();
  }

 private:
  float m_zoom { 1 };
};

// A glowing box with a child that sticks out of it, so that the glow's shape
// depends on the box's scale and on where its child lies.
struct GlowScene : PaintScene {
  GlowScene() : PaintScene(200, 160) {
    Box = Add<TZoomBox>(50, 40, 60, 50);
    Child = Add<TTestBox>(40, 30, 40, 40, Box);
    Child->Color = 0xFF20A040;
    Box->AddObject(new TvgGlowEffect(nullptr));
  }
  TZoomBox* Box;
  TTestBox* Child;
};

struct GlowChange {
  const char* Name;
  std::function<void(GlowScene&)> Apply;
  bool PictureChanges;
};

// The glow's picture is the box painted with its children; the child's paint
// count tells whether it was painted again. Either way the window shows what
// a scene made in the final state shows.
TEST(Effects, AGlowsPictureIsPaintedAgainWhenAndOnlyWhenItWouldChange) {
  const GlowChange changes[] = {
    { "the matrices worked out again unchanged", [](GlowScene& s) { s.Root->RecalcAbsolute(); }, false },
    { "the box moved",
      [](GlowScene& s) {
        s.Box->GetPosition()->SetPoint({ 30, 20 });
      },
      true },
    { "an ancestor scaled",
      [](GlowScene& s) {
        s.Root->GetScale()->SetPoint({ 1.25f, 1.25f });
      },
      true },
    { "the children zoomed", [](GlowScene& s) { s.Box->SetZoom(1.5f); }, true },
  };
  for (const GlowChange& change : changes) {
    GlowScene changed;
    changed.Frame();
    const int paintsBefore = changed.Child->PaintCount;
    change.Apply(changed);
    changed.Box->Repaint();
    const std::vector<uint32_t> frame = changed.Frame();
    EXPECT_EQ(changed.Child->PaintCount - paintsBefore, change.PictureChanges ? 2 : 1) << change.Name;
    GlowScene fresh;
    change.Apply(fresh);
    EXPECT_EQ(frame, fresh.Frame()) << change.Name;
  }
}

struct EffectCase {
  const char* Name;
  std::function<TvgEffect*()> Make;
};

class EffectMargins : public ::testing::TestWithParam<EffectCase> {};

// The box's frame with and without the effect differ only inside the
// effect's rectangle (and its antialiased rim), and the effect shows.
TEST_P(EffectMargins, AnEffectChangesPixelsOnlyWithinItsMargins) {
  PaintScene scene(200, 160);
  auto* box = scene.Add<TvgRectangle>(70, 40, 50, 40);
  Paint(*box, kRed);
  const std::vector<uint32_t> plain = scene.Frame();
  TvgEffect* effect = GetParam().Make();
  box->AddObject(effect);
  const std::vector<uint32_t> with = scene.Frame();
  TvgRect allowed = effect->GetRect(box->GetLocalRect());
  vgOffsetRect(allowed, 70, 40);
  vgInflateRect(allowed, 1, 1);
  int changed = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      if (plain[size_t(y) * 200 + size_t(x)] == with[size_t(y) * 200 + size_t(x)]) continue;
      ++changed;
      EXPECT_TRUE(x >= allowed.Left && x < allowed.Right && y >= allowed.Top && y < allowed.Bottom)
          << GetParam().Name << " changed " << x << "," << y;
    }
  EXPECT_GT(changed, 40) << GetParam().Name;

  effect->SetEnabled(false);
  EXPECT_EQ(scene.Frame(), plain) << GetParam().Name << ": switching it off wipes it";
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectMargins,
                         ::testing::Values(EffectCase { "shadow", [] { return new TvgShadowEffect(nullptr); } },
                                           EffectCase { "blur", [] { return new TvgBlurEffect(nullptr); } },
                                           EffectCase { "glow", [] { return new TvgGlowEffect(nullptr); } },
                                           EffectCase { "inner glow", [] { return new TvgInnerGlowEffect(nullptr); } },
                                           EffectCase { "bevel", [] { return new TvgBevelEffect(nullptr); } },
                                           EffectCase { "reflection",
                                                        [] { return new TvgReflectionEffect(nullptr); } }),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

TEST(Effects, AShadowIsCutOutUnderTheObjectItself) {
  auto bitmap = SolidBitmap(20, 20, 0);
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) bitmap->SetPixels(x, y, kRed);
  TvgShadowEffect shadow(nullptr);
  shadow.SetDistance(0);
  shadow.ProcessEffect(nullptr, *bitmap, 1);
  EXPECT_EQ(Alpha(bitmap->GetPixels(10, 10)), 0);
  EXPECT_EQ(Alpha(bitmap->GetPixels(5, 5)), 0);
  const uint32_t rim = bitmap->GetPixels(4, 10);
  EXPECT_GT(Alpha(rim), 0);
  EXPECT_LE(Alpha(rim), 153) << "at most the shadow's opacity 0.6";
  EXPECT_EQ(rim & 0xFFFFFF, 0u) << "black";
}

// A rectangle that counts how often it paints itself.
struct CountingRectangle : TvgRectangle {
  using TvgRectangle::TvgRectangle;
  void Paint() override {
    ++Paints;
    TvgRectangle::Paint();
  }
  int Paints { 0 };
};

struct LargeShadowCase {
  const char* Name;
  float Width, Height, Softness, Direction, Distance, Radius, Thickness, Scale;
  TvgColor Fill;
  int Parts;  // four, or two when one side is too short to narrow
  float Opacity { 1 };
  bool Mirrored { false };
  float Angle { 0 };  // of the box, or of the root with TurnedRoot
  bool TurnedRoot { false };
};

// The most two frames differ by in any channel of any pixel.
int MostChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int most = a.size() == b.size() ? 0 : 255;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (const int shift : { 0, 8, 16, 24 })
      most = std::max(most, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
  return most;
}

// A large plain rectangle's shadow is worked out on its picture narrowed to
// its edges (its picture is painted in four parts) and drawn from the narrow
// picture; the window shows what it shows when the whole picture is worked
// on and drawn, as a box with a child gets it, also when a part of it is
// drawn again from the kept picture. At a scale by a fraction the whole
// picture drawn pixel for pixel has rows that fall on a pixel's edge, where
// the rounding of the transform picks the row or its neighbour (a few steps
// apart at the shadow's rim): there a few steps may differ.
TEST(Effects, ALargePlainRectanglesShadowIsTheWholePicturesShadow) {
  const LargeShadowCase cases[] = {
    { "the menu's frame", 180, 300, 0.25f, 45, 2, 0, 1, 1, 0xFFFBFBFB, 4 },
    { "soft, long and to the left", 260, 120, 1, 160, 7, 0, 1, 1, 0xFFFBFBFB, 4 },
    { "round corners and a thick outline", 150, 200, 0.3f, 90, 3, 9, 4, 1, 0xFFFBFBFB, 4 },
    { "translucent, scaled by a fraction", 140, 220, 0.5f, 30, 3, 2, 1, 1.37f, 0x80FBFBFB, 4 },
    { "wide and flat", 300, 60, 0.3f, 45, 3, 0, 1, 1, 0xFFFBFBFB, 2 },
    { "at half opacity, mirrored", 200, 250, 0.3f, 45, 3, 0, 1, 1, 0xFFFBFBFB, 4, 0.5f, true },
    { "turned", 200, 250, 0.3f, 45, 3, 0, 1, 1, 0xFFFBFBFB, 4, 1, false, 3 },
    { "under a turned root", 200, 250, 0.3f, 45, 3, 0, 1, 1, 0xFFFBFBFB, 4, 1, false, 3, true },
  };
  for (const LargeShadowCase& c : cases) {
    std::vector<uint32_t> frames[2], redrawn[2];
    int paints[2] = {};
    for (const bool whole : { false, true }) {
      PaintScene scene(520, 460);
      scene.Root->GetScale()->SetPoint({ c.Scale, c.Scale });
      if (c.TurnedRoot) scene.Root->SetRotateAngle(c.Angle);
      auto* box = scene.Add<CountingRectangle>(c.Mirrored ? 40 + c.Width : 40, 30, c.Width, c.Height);
      if (c.Mirrored) box->GetScale()->SetPoint({ -1, 1 });
      if (!c.TurnedRoot) box->SetRotateAngle(c.Angle);
      Paint(*box, c.Fill, 0xFFA0A0A0, c.Thickness);
      box->SetxRadius(c.Radius);
      box->SetyRadius(c.Radius);
      box->SetOpacity(c.Opacity);
      auto* shadow = new TvgShadowEffect(nullptr);
      shadow->SetSoftness(c.Softness);
      shadow->SetDirection(c.Direction);
      shadow->SetDistance(c.Distance);
      box->AddObject(shadow);
      // A child, even a hidden one, paints into the picture: the whole is worked on.
      if (whole) scene.Add<TvgRectangle>(0, 0, 1, 1, box)->SetVisible(false);
      // Across the shadow's lower right corner, taken away once all is painted.
      auto* cover = scene.Add<TvgRectangle>(20 + c.Width, 10 + c.Height, 40, 40);
      Paint(*cover, 0x80FF0000);
      frames[whole] = scene.Frame();
      paints[whole] = box->Paints;
      cover->SetVisible(false);
      redrawn[whole] = scene.Frame();
    }
    EXPECT_EQ(paints[0], 1 + c.Parts) << c.Name << ": itself, and its picture in parts";
    EXPECT_EQ(paints[1], 1 + 1) << c.Name;
    const int allowed = c.Scale == 1 ? 0 : 3;
    EXPECT_LE(MostChannelDifference(frames[0], frames[1]), allowed) << c.Name;
    EXPECT_LE(MostChannelDifference(redrawn[0], redrawn[1]), allowed) << c.Name << ", drawn again in part";
    EXPECT_NE(frames[0], redrawn[0]) << c.Name << ": the cover was there";
  }
}

// Only a plain picture is narrowed: a gradient or a dashed outline is not alike along the sides.
TEST(Effects, AShadowOfAPictureThatChangesAlongItsSidesIsWorkedOnWhole) {
  for (const bool dashed : { false, true }) {
    PaintScene scene(400, 400);
    auto* box = scene.Add<CountingRectangle>(40, 30, 200, 300);
    Paint(*box, kRed, kBlue, 2);
    if (dashed) box->SetStrokeDash(vgDashDash);
    else box->GetFill()->SetStyle(vgBrushGradient);
    box->AddObject(new TvgShadowEffect(nullptr));
    scene.Frame();
    EXPECT_EQ(box->Paints, 2) << (dashed ? "dashed" : "gradient");
  }
}

TEST(Effects, AReflectionFadesItsRowsAndKeepsItsOpacityWithinRange) {
  // Ten rows, Length 0.5: Round(9 x 0.5) = 4 rows fade in from the top.
  struct Case {
    float Opacity;
    int Rows[5];
  };
  const Case cases[] = {
    { 1, { 255, 191, 127, 63, 0 } },
    { 3, { 255, 191, 127, 63, 0 } },
    { -1, { 0, 0, 0, 0, 0 } },
    { 0.5f, { 127, 95, 63, 31, 0 } },
  };
  for (const Case& c : cases) {
    auto bitmap = SolidBitmap(2, 10, kRed);
    TvgReflectionEffect reflection(nullptr);
    reflection.SetOpacity(c.Opacity);
    reflection.ProcessEffect(nullptr, *bitmap, 1);
    for (int row = 0; row < 5; ++row)
      EXPECT_EQ(Alpha(bitmap->GetPixels(1, row)), c.Rows[row]) << "opacity " << c.Opacity << " row " << row;
    EXPECT_EQ(bitmap->GetPixels(0, 9), 0u);
  }
}

TEST(Effects, ABevelOfSizeZeroShowsTheObjectUnchanged) {
  PaintScene scene;
  auto* box = scene.Add<TvgRectangle>(40, 30, 50, 40);
  Paint(*box, kRed, kBlue, 2);
  const std::vector<uint32_t> plain = scene.Frame();
  auto* bevel = new TvgBevelEffect(nullptr);
  bevel->SetSize(0);
  box->AddObject(bevel);
  EXPECT_EQ(scene.Frame(), plain);
}

TEST(Effects, HugeBevelsAndScalesStayBounded) {
  PaintScene scene;
  auto* box = scene.Add<TvgRectangle>(40, 30, 50, 40);
  Paint(*box, kRed);
  auto* bevel = new TvgBevelEffect(nullptr);
  bevel->SetSize(std::numeric_limits<int32_t>::max());
  box->AddObject(bevel);
  scene.Pump();
  bevel->SetSize(-100);
  scene.Pump();
  box->GetScale()->SetPoint({ -1, 1e6f });
  scene.Pump();
  box->GetScale()->SetPoint({ 0, 0 });
  scene.Pump();
  box->GetScale()->SetPoint({ 1, 1 });
  box->SetBounds(-1e6f, -1e6f, 3e6f, 3e6f);
  scene.Pump();
  box->SetBounds(40, 30, 50, 40);
  bevel->SetSize(10);
  EXPECT_EQ(Red(scene.Pixel(40 + 25, 30 + 20)), 255) << "back to a sane size, the bevelled box shows again";
  EXPECT_EQ(scene.Pixel(150, 110), kWhite);
}

}  // namespace
}  // namespace scene::testing
