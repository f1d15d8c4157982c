/*
 * Tests for buttons that carry a glyph or a colour: bitmap, path, animated and colour buttons,
 * plus a bitmap button that takes its image from an action. Most tests build a StyledScene so each
 * button wears the program's own style, then look up style parts by resource name with
 * FindResource to check alignment, padding, fills and animations. The colour button tests install
 * a factory that makes TFakeColorDialog, whose static fields script each answer and record what
 * the button handed over. ColorButtonScene puts the toolkit's factory back and clears Victim when
 * it is destroyed.
 */
#include <gtest/gtest.h>

#include "scene/animation/TvgBitmapAnimation.h"
#include "scene/animation/TvgColorAnimation.h"
#include "scene/controls/TvgAnimatedButton.h"
#include "scene/controls/TvgBitmapButton.h"
#include "scene/controls/TvgColorButton.h"
#include "scene/controls/TvgPathButton.h"
#include "scene/core/Actions.h"
#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgImageList.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgShape.h"
#include "scene/shapes/TvgText.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

using platform::mbLeft;
using platform::ssLeft;

// Returns a unique_ptr, so a bitmap passed with .get() to a setter is freed when that statement
// ends. Later checks of the button's pixels therefore read what the button kept, not this bitmap.
std::unique_ptr<TvgBitmap> Solid(int width, int height, TvgColor color) {
  auto bitmap = std::make_unique<TvgBitmap>(width, height);
  bitmap->Clear(color);
  return bitmap;
}

// A missing or non-visual part yields {-1, -1, -1, -1}, so the comparison fails instead of
// dereferencing null.
TvgRect PaddingOf(TvgObject* part) {
  TvgVisualObject* visual = AsVisual(part);
  return visual ? visual->GetPadding()->GetRect() : TvgRect { -1, -1, -1, -1 };
}

TEST(BitmapButton, LaysItsGlyphOutOrHidesAOnePixelOne) {
  StyledScene s;
  auto* button = s.Add<TvgBitmapButton>(10, 10, 120, 40, "Bitmap");
  button->ApplyResource();
  auto* image = dynamic_cast<TvgImage*>(button->FindResource(u"image"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetAlign(), vaNone);  // the 1 x 1 bitmap of a new button: no glyph
  button->SetBitmap(Solid(16, 16, 0xFF00FF00).get());
  button->SetBitmapPadding(2);
  button->SetBitmapSpacing(4);
  EXPECT_EQ(image->GetAlign(), vaLeft);
  // With the glyph on the left, the side facing the text takes padding plus spacing: 2 + 4 = 6 on
  // the right, and 2 on the other three sides.
  EXPECT_EQ(PaddingOf(image), (TvgRect { 2, 2, 6, 2 }));
  EXPECT_EQ(PaddingOf(button->FindResource(u"text")), (TvgRect { 2, 2, 2, 2 }));
  button->SetBitmapLayout(vgGlyphTop);
  EXPECT_EQ(image->GetAlign(), vaTop);
  // Moving the glyph to the top moves the 2 + 4 = 6 to the bottom side, which now faces the text.
  EXPECT_EQ(PaddingOf(image), (TvgRect { 2, 2, 2, 6 }));
}

// Highlighting starts the font colour fade and makes the font bold. Setting the same highlight
// again must not start the fade over.
TEST(BitmapButton, HighlightFadesTheTextToBoldAndBackOnlyOnAChange) {
  StyledScene s;
  auto* button = s.Add<TvgBitmapButton>(10, 10, 120, 40, "Bitmap");
  s.Pump();
  button->GetAnimFontColor()->SetStopColor(u"#FFFF0000");
  auto* text = dynamic_cast<TvgText*>(button->FindResource(u"text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(button->GetAnimFontColor()->GetParent(), text);  // lives in the style while applied
  button->SetIsHighlighted(true);
  EXPECT_TRUE(button->GetAnimFontColor()->GetRunning());
  EXPECT_EQ(text->GetFont()->GetStyle(), vgFontBold);
  // The test expects 300 ms of the headless clock to carry the fade to its stop colour.
  s.System.Advance(300);
  EXPECT_EQ(text->GetFill()->GetSolidColor(), 0xFFFF0000u);
  // The value is unchanged, so the fade that has already finished is not started again.
  button->SetIsHighlighted(true);
  EXPECT_FALSE(button->GetAnimFontColor()->GetRunning());
  // A new style takes the animations along rather than freeing them.
  button->SetResource(u"bitmapbuttonstyle");
  button->ApplyResource();
  ASSERT_NE(button->GetAnimFontColor(), nullptr);
  EXPECT_EQ(button->GetAnimFontColor()->GetParent(), button->FindResource(u"text"));
}

TEST(PathButton, TheSpacingReplacesThePaddingOnTheTextSideAndAnEmptyPathHidesTheGlyph) {
  StyledScene s;
  auto* button = s.Add<TvgPathButton>(10, 10, 120, 40, "Path");
  button->ApplyResource();
  TvgVisualObject* owner = AsVisual(button->FindResource(u"pathowner"));
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->GetAlign(), vaNone);
  button->GetPath()->SetPathString("M 0,0 L 10,10");
  button->SetPathPadding(2);
  button->SetPathSpacing(4);
  EXPECT_EQ(owner->GetAlign(), vaLeft);
  // Unlike the bitmap button's 2 + 4 = 6, the text side here holds the spacing alone: 4.
  EXPECT_EQ(PaddingOf(owner), (TvgRect { 2, 2, 4, 2 }));
  auto* path = dynamic_cast<TvgShape*>(button->FindResource(u"path"));
  ASSERT_NE(path, nullptr);
  // The path is expected to be filled opaque white.
  EXPECT_EQ(path->GetFill()->GetSolidColor(), 0xFFFFFFFFu);
}

// A style whose image has no cross-fades at all.
const char16_t* const kBareAnimatedStyle =
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'bareanimated'\r\n"
    u"    object TvgImage\r\n"
    u"      ResourceName = 'image'\r\n"
    u"      Align = vaClient\r\n"
    u"    end\r\n"
    u"  end\r\n";

TEST(AnimatedButton, FadesHoveredToClickedOnPressAndBackOnRelease) {
  StyledScene s;
  auto* button = s.Add<TvgAnimatedButton>(10, 10, 30, 30, "Animated");
  button->SetBitmap(Solid(4, 4, 0xFF000000).get());
  button->SetBitmapHovered(Solid(4, 4, 0xFF0000FF).get());
  button->SetBitmapClicked(Solid(4, 4, 0xFFFF0000).get());
  s.Pump();
  auto* clickOn = dynamic_cast<TvgBitmapAnimation*>(button->FindResource(u"animclickon"));
  auto* clickOff = dynamic_cast<TvgBitmapAnimation*>(button->FindResource(u"animclickoff"));
  ASSERT_NE(clickOn, nullptr);
  ASSERT_NE(clickOff, nullptr);
  // Mouse events go straight to the button in its own coordinates, (15, 15) being its centre,
  // without passing through the scene.
  button->MouseDown(mbLeft, { ssLeft }, 15, 15);
  EXPECT_TRUE(clickOn->GetRunning());
  // The press fade ends on the clicked bitmap (red).
  EXPECT_EQ(clickOn->GetStopValue()->GetPixels(0, 0), 0xFFFF0000u);
  button->MouseUp(mbLeft, {}, 15, 15);
  EXPECT_FALSE(clickOn->GetRunning());
  EXPECT_TRUE(clickOff->GetRunning());
  // The release fade runs back to the hovered bitmap (blue), not to the plain one.
  EXPECT_EQ(clickOff->GetStopValue()->GetPixels(0, 0), 0xFF0000FFu);
}

// The style has no animation parts at all, so pressing and toggling must work without finding any.
TEST(AnimatedButton, AStyleWithoutFadesStillPressesAndToggles) {
  StyledScene s(kBareAnimatedStyle);
  auto* button = s.Add<TvgAnimatedButton>(10, 10, 30, 30, "Animated");
  button->SetResource(u"bareanimated");
  s.Pump();
  // A client point: the button spans 10..40, so (25, 25) is its local (15, 15).
  s.Click(25, 25);
  button->SetStaysPressed(true);
  button->PressDown();
  EXPECT_TRUE(button->GetIsPressed());
  button->PressUp();
  EXPECT_FALSE(button->GetIsPressed());
  s.Pump();
}

// A colour dialog that answers as scripted and may free the button while it is open.
class TFakeColorDialog : public IvgColorDialog {
 public:
  TComponent* GetDialogComponent() override { return nullptr; }
  // Records the colour and screen point it was given, frees Victim if one is set (as if the button
  // died while the dialog was open), then writes Answer back and reports Confirm as the user's
  // choice.
  bool Execute(TvgColor& color, TvgPoint screen) override {
    Seen = color;
    At = screen;
    if (Victim) Victim->Free();
    color = Answer;
    return Confirm;
  }
  // The fields are static and shared by every test, so a test that changes Confirm sets it back
  // itself.
  static inline TvgColor Seen { 0 };
  static inline TvgPoint At;
  static inline TvgColor Answer { 0 };
  static inline bool Confirm { true };
  static inline bool LastStandard { false };
  static inline TComponent* Victim { nullptr };
};

struct ColorButtonScene : StyledScene {
  ColorButtonScene() {
    SetColorDialogFactory([](bool standard) {
      TFakeColorDialog::LastStandard = standard;
      return std::make_unique<TFakeColorDialog>();
    });
    Button = Add<TvgColorButton>(10, 10, 60, 22, "Color");
    Button->SetOnChange(Log.OnChange());
    Pump();
  }
  ~ColorButtonScene() {
    SetColorDialogFactory(m_toolkitDialogs);
    TFakeColorDialog::Victim = nullptr;
  }
  TvgColorButton* Button;

 private:
  // Members are initialised before the constructor body runs, so this keeps the toolkit's factory
  // before the body replaces it.
  const TvgColorDialogFactory m_toolkitDialogs { GetColorDialogFactory() };
};

TEST(ColorButton, TheStandardDialogGivesAnOpaqueColourAndTheFillShowsIt) {
  ColorButtonScene s;
  s.Button->SetUseStandardDialog(true);
  s.Button->SetColor(u"#800000FF");
  // Drops the Change that SetColor logged, so only the dialog's change is counted below.
  s.Log.Take();
  TFakeColorDialog::Answer = 0x00FF0000;  // the dialog knows no alpha
  s.Button->Click();
  EXPECT_TRUE(TFakeColorDialog::LastStandard);
  // The button hands the dialog #800000FF with its alpha dropped: 0x000000FF.
  EXPECT_EQ(TFakeColorDialog::Seen, 0x000000FFu);
  // The dialog answers with alpha 0, and the button stores the colour as opaque: #FFFF0000.
  EXPECT_EQ(s.Button->GetColor(), u"#FFFF0000");
  auto* fill = dynamic_cast<TvgShape*>(s.Button->FindResource(u"fill"));
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->GetFill()->GetSolidColor(), 0xFFFF0000u);
  EXPECT_EQ(s.Log.Take(), "Color.Change");
  s.Button->SetColor(u"#FFFF0000");  // the same colour still tells
  EXPECT_EQ(s.Log.Take(), "Color.Change");
}

TEST(ColorButton, TheBrushDialogOpensBelowTheButtonOrAtThePointerWithoutAScene) {
  ColorButtonScene s;
  TFakeColorDialog::Answer = 0x8000FF00;
  s.Button->Click();
  EXPECT_FALSE(TFakeColorDialog::LastStandard);
  // The dialog's point is expected where the scene maps (0, 22) to the screen, 22 being the
  // button's height.
  EXPECT_EQ(TFakeColorDialog::At, s.Scene->LocalToScreen({ 0, 22 }));
  EXPECT_EQ(s.Button->GetColor(), u"#8000FF00");
  auto* loose = new TvgColorButton(nullptr);
  TFakeColorDialog::Confirm = false;
  // A cancelled dialog leaves a button with no scene at its default opaque black.
  loose->Click();
  TFakeColorDialog::Confirm = true;
  EXPECT_EQ(loose->GetColor(), u"#FF000000");
  loose->Free();
}

TEST(ColorButton, AButtonFreedWhileItsDialogIsOpenIsNotTouchedAgain) {
  ColorButtonScene s;
  TFakeColorDialog::Victim = s.Button;
  const TWeakRef<TvgColorButton> watch(s.Button);
  s.Button->Click();
  // Execute freed the button, so the weak reference is empty, and no Change may be logged after
  // the dialog returns.
  EXPECT_FALSE(watch);
  EXPECT_EQ(s.Log.Take(), "");
}

}  // namespace
}  // namespace scene::testing

namespace scene::testing {
namespace {

// The image list and action list are locals that are destroyed before the scene, so both buttons
// drop the action at the end while all three still exist.
TEST(BitmapButton, TakesItsActionsImageOnlyWhileItHasNoGlyphOfItsOwn) {
  StyledScene s;
  TvgImageList images(nullptr);
  images.SetWidth(16);
  images.SetHeight(16);
  images.Add(Solid(16, 16, 0xFFFF0000).get());
  TActionList actions(nullptr);
  actions.SetImages(&images);
  auto* action = new TAction(&actions);
  action->SetActionList(&actions);
  action->SetImageIndex(0);
  auto* plain = s.Add<TvgBitmapButton>(10, 10, 100, 40, "Plain");
  auto* own = s.Add<TvgBitmapButton>(10, 60, 100, 40, "Own");
  own->SetBitmap(Solid(8, 8, 0xFF0000FF).get());
  plain->SetAction(action);
  own->SetAction(action);
  // Without a glyph of its own, the plain button takes the action's red 16 x 16 image and its
  // size.
  EXPECT_EQ(plain->GetBitmap()->GetPixels(8, 8), 0xFFFF0000u);
  EXPECT_EQ(plain->GetBitmapSize(), 16);
  EXPECT_EQ(own->GetBitmap()->GetPixels(0, 0), 0xFF0000FFu);
  // Index 5 is beyond the one image in the list, so the own button keeps its 8 x 8 blue glyph.
  action->SetImageIndex(5);  // outside the list: nothing to take
  EXPECT_EQ(own->GetBitmap()->GetWidth(), 8);
  plain->SetAction(nullptr);
  own->SetAction(nullptr);
}

}  // namespace
}  // namespace scene::testing
