/*
 * Checks the push-button controls in a ControlScene. Each check builds a scene and drives it
 * through the fixture's pointer, key and clock helpers. It then reads back the event log, the
 * form's recorded modal results and close queries, and the button's pressed state. The plain
 * button is covered for clicks, pressed look, toggle and latch modes, auto-repeat timing, default
 * and cancel keys, disabling, and handlers that free the button mid-event, which TWeakRef handles
 * detect. The corner and close buttons are covered for how their properties reach the style's
 * parts and the form.
 */
#include <gtest/gtest.h>

#include "scene/animation/TvgAniThread.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCloseButton.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgText.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;

// An 80 x 22 button at (20, 20): client (60, 31) is its centre.
struct ButtonScene : ControlScene {
  ButtonScene() {
    Button = Add<TvgButton>(20, 20, 80, 22, "OK");
    Button->SetOnClick(Log.OnClick());
  }
  // Reads the pressed look, which the checks below compare with where the pointer is during a held
  // press, separately from whether OnClick fired.
  bool ShowsPressed() const { return Button->GetIsPressed(); }
  TvgButton* Button;
};

TEST(Button, AClickFiresOnClickAndHandsTheModalResultToTheForm) {
  ButtonScene s;
  s.Button->SetModalResult(1);
  s.Click(60, 31);
  EXPECT_EQ(s.Log.Take(), "OK.Click");
  // The non-zero modal result reaches the form; after the second click with 0 the form's list
  // still holds just that one entry.
  EXPECT_EQ(s.Form->ModalResults, std::vector<int> { 1 });
  s.Button->SetModalResult(0);  // none: the form hears nothing
  s.Click(60, 31);
  EXPECT_EQ(s.Log.Take(), "OK.Click");
  EXPECT_EQ(s.Form->ModalResults.size(), 1u);
}

TEST(Button, PressedLookFollowsThePointerAndAReleaseOutsideDoesNotClick) {
  ButtonScene s;
  s.Hover(60, 31);
  s.Press(60, 31);
  EXPECT_TRUE(s.ShowsPressed());
  s.Move(200, 200);
  EXPECT_FALSE(s.ShowsPressed());
  // (70, 31) is still inside the button's 20..100 by 20..42 bounds, so coming back over it
  // restores the pressed look while the press is held.
  s.Move(70, 31);
  EXPECT_TRUE(s.ShowsPressed());
  s.Move(200, 200);
  s.Release(200, 200);
  EXPECT_FALSE(s.ShowsPressed());
  // Releasing at (200, 200), outside the button, fires no click, so the log stays empty.
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(Button, ToggleButtonsKeepTheirState) {
  ButtonScene s;
  // With StaysPressed each click flips the pressed state, so two clicks leave it released.
  s.Button->SetStaysPressed(true);
  s.Click(60, 31);
  EXPECT_TRUE(s.ShowsPressed());
  s.Click(60, 31);
  EXPECT_FALSE(s.ShowsPressed());
  s.Button->SetIsPressed(true);  // from code only on toggle buttons
  EXPECT_TRUE(s.ShowsPressed());

  s.Button->SetStaysPressed(false);
  // StaysPressedDown latches the button down: neither SetIsPressed(false) nor further clicks
  // release it, yet each click still fires OnClick, giving the four clicks logged below (two
  // toggle clicks, two latched).
  s.Button->SetStaysPressedDown(true);
  s.Button->SetIsPressed(false);  // no effect here
  EXPECT_TRUE(s.ShowsPressed());
  s.Click(60, 31);
  s.Click(60, 31);
  EXPECT_TRUE(s.ShowsPressed());
  EXPECT_EQ(s.Log.Take(), "OK.Click OK.Click OK.Click OK.Click");
}

TEST(Button, AHeldRepeatingButtonClicksAfter600msThenEvery100ms) {
  ButtonScene s;
  s.Button->SetRepeatClick(true);
  // The hold runs twice to show that a new press starts the repeat timing from zero; the
  // Advance(1000) first puts each press clear of the one before.
  for (int hold = 0; hold < 2; ++hold) {
    s.System.Advance(1000);
    s.Hover(60, 31);
    s.Press(60, 31);
    s.System.Advance(599);
    EXPECT_EQ(s.Log.Take(), "") << hold;
    s.System.Advance(1);
    EXPECT_EQ(s.Log.Take(), "OK.Click") << hold;
    s.Move(300, 200);  // repeats go on wherever the pointer is
    // The first repeat fired at 600 ms; 400 ms more at 100 ms steps gives clicks at 700, 800, 900
    // and 1000 ms, four in all.
    s.System.Advance(400);
    EXPECT_EQ(s.Log.Take(), "OK.Click OK.Click OK.Click OK.Click") << hold;
    s.Move(60, 31);
    s.Release(60, 31);  // the release over the button adds its own click
    EXPECT_EQ(s.Log.Take(), "OK.Click") << hold;
    // Once released, a further second brings no repeats, so the repeat timer has stopped.
    s.System.Advance(1000);
    EXPECT_EQ(s.Log.Take(), "") << hold;
  }
}

TEST(Button, KeysClickTheFocusedButtonAndDialogKeysFindDefaultAndCancel) {
  ButtonScene s;
  auto* cancel = s.Add<TvgButton>(120, 20, 80, 22, "Cancel");
  cancel->SetOnClick(s.Log.OnClick());
  cancel->SetCancel(true);
  s.Button->SetDefault(true);
  auto* other = s.Add<TvgButton>(220, 20, 80, 22, "Other");
  other->SetOnClick(s.Log.OnClick());
  other->SetFocus();

  s.Key(vk::Space);
  EXPECT_EQ(s.Log.Take(), "Other.Click");
  s.Key(vk::Return);  // a focused button is the one Enter presses, not the default
  EXPECT_EQ(s.Log.Take(), "Other.Click");
  // Escape reaches the Cancel button even though Other holds the focus.
  s.Key(vk::Escape);
  EXPECT_EQ(s.Log.Take(), "Cancel.Click");
  // With no default button left, Enter still clicks the focused button.
  s.Button->SetDefault(false);
  s.Key(vk::Return);
  EXPECT_EQ(s.Log.Take(), "Other.Click");
}

TEST(Button, EnterPressesTheFocusedButtonElseTheDefaultOnce) {
  struct Case {
    const char* name;
    const char* focus;  // "default", "other", "other on a hidden page", "text box" or "none"
    const char* clicked;
  };
  // The focused default is clicked once, not once as focused and again as default; a focused text
  // box passes Enter on to the default; a focused button on a hidden page no longer takes Enter,
  // so the default does.
  const Case cases[] = {
    { "a focused button", "other", "Other.Click" },
    { "the focused default button, once", "default", "OK.Click" },
    { "a focused text box", "text box", "OK.Click" },
    { "no focus", "none", "OK.Click" },
    { "a focused button whose page was hidden", "other on a hidden page", "OK.Click" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonScene s;
    s.Button->SetDefault(true);
    auto* page = s.Add<TvgLayout>(120, 0, 200, 100, "Page");
    auto* other = s.Add<TvgButton>(120, 20, 80, 22, "Other");
    // Other is placed on the page so that hiding the page hides it too.
    other->SetParent(page);
    other->SetOnClick(s.Log.OnClick());
    auto* box = s.Add<TvgTextBox>(20, 60, 120, 22, "Box");
    const std::string focus = c.focus;
    if (focus == "default") s.Button->SetFocus();
    if (focus.starts_with("other")) other->SetFocus();
    if (focus == "text box") box->SetFocus();
    if (focus == "other on a hidden page") page->SetVisible(false);
    // Focus stays set in the hidden-page case as well, so that case shows Enter skipping a focused
    // but hidden button.
    ASSERT_EQ(s.Scene->GetFocused() != nullptr, focus != "none");
    s.Key(vk::Return);
    EXPECT_EQ(s.Log.Take(), c.clicked);
  }
}

TEST(Button, ADisabledButtonIgnoresClicksAndKeys) {
  ButtonScene s;
  s.Button->SetDefault(true);
  s.Button->SetFocus();
  // Disabled while both focused and default, so mouse, Enter and Space each have a way to click
  // it, and all three must be ignored.
  s.Button->SetEnabled(false);
  s.Click(60, 31);
  s.Key(vk::Return);
  s.Key(vk::Space);
  EXPECT_EQ(s.Log.Take(), "");
  s.Button->SetEnabled(true);
  s.Key(vk::Return);
  EXPECT_EQ(s.Log.Take(), "OK.Click");
}

TEST(Button, AClickHandlerMayFreeTheButtonEvenFromTheRepeatTimer) {
  ButtonScene s;
  s.Button->SetOnClick(s.Log.OnFreeSender());
  // The weak reference turns false once the button is freed, so the free is observed without
  // touching the dead pointer.
  const TWeakRef<TvgButton> button(s.Button);
  s.Click(60, 31);
  EXPECT_FALSE(button);

  // Past the double-click time, so that the press is a press of its own
  // and the click that frees the button comes from the repeat timer.
  s.System.Advance(1000);
  // The new button takes the freed one's bounds, so the same client point (60, 31) lands on it.
  auto* repeating = s.Add<TvgButton>(20, 20, 80, 22, "Repeat");
  repeating->SetRepeatClick(true);
  repeating->SetOnClick(s.Log.OnFreeSender());
  const TWeakRef<TvgButton> held(repeating);
  s.Hover(60, 31);
  s.Press(60, 31);
  EXPECT_TRUE(held);
  s.System.Advance(599);
  EXPECT_TRUE(held);
  s.System.Advance(1);
  // The repeat timer's first click, at 600 ms, is the one that frees the button.
  EXPECT_FALSE(held);
  s.Release(60, 31);
  // Just one Free per button: the release after Repeat was freed adds nothing.
  EXPECT_EQ(s.Log.Take(), "OK.Free Repeat.Free");
}

TEST(Button, AKeyDownHandlerMayFreeTheButtonBeforeItsKeyClicks) {
  ButtonScene s;
  s.Button->SetOnKeyDown(s.Log.OnKeyFree(s.Button));
  const TWeakRef<TvgButton> button(s.Button);
  s.Button->SetFocus();
  s.Key(vk::Return);
  // OnKeyDown runs before Enter's click, and freeing there ends the key's handling: no OK.Click
  // follows the Free.
  EXPECT_FALSE(button);
  EXPECT_EQ(s.Log.Take(), "OK.Free");
}

TEST(Button, TheAnimationClockGoesWithTheLastSceneWhateverItsTeardownStarts) {
  // No scene may exist beforehand, so the animation clock's lifetime is tied to this one scene
  // alone.
  ASSERT_EQ(vgSceneCount(), 0);
  {
    // The button's style runs a trigger animation whenever it is applied.
    ButtonScene s;
    s.Click(60, 31);
  }
  // A clock left behind would run on the timer service that went with the test.
  EXPECT_EQ(GetAniThread(), nullptr);
}

TEST(Button, CaptionReachesTheStylesTextPart) {
  ButtonScene s;
  s.Button->SetText(u"Next >");
  // The style part named "text" is read back after each button setter below to show that the
  // caption, alignment, font size and font colour were passed on.
  auto* text = dynamic_cast<TvgText*>(s.Button->FindResource(u"text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), u"Next >");
  s.Button->SetTextAlign(vgTextAlignFar);
  EXPECT_EQ(text->GetHorzTextAlign(), vgTextAlignFar);
  s.Button->GetFont()->SetSize(17);
  EXPECT_EQ(text->GetFont()->GetSize(), 17);
  s.Button->GetFontFill()->SetSolidColor(0xFF123456);
  EXPECT_EQ(text->GetFill()->GetSolidColor(), 0xFF123456u);
}

TEST(CornerButton, TheBackgroundTakesTheShapeOfTheCorners) {
  ControlScene s;
  auto* button = s.Add<TvgCornerButton>(20, 20, 80, 22);
  auto* background = dynamic_cast<TvgRectangle*>(button->FindResource(u"background"));
  ASSERT_NE(background, nullptr);
  // Before any setter, the style's background rectangle already has an x radius of 3.
  EXPECT_EQ(background->GetxRadius(), 3);
  button->SetCorners({ vgCornerTopLeft, vgCornerBottomRight });
  button->SetCornerType(vgCornerBevel);
  button->SetXRadius(6);
  button->SetYRadius(4);
  EXPECT_EQ(background->GetCorners(), TvgCorners({ vgCornerTopLeft, vgCornerBottomRight }));
  EXPECT_EQ(background->GetCornerType(), vgCornerBevel);
  EXPECT_EQ(background->GetxRadius(), 6);
  EXPECT_EQ(background->GetyRadius(), 4);
}

// ---- close button ----

// A 20 x 20 close button at (350, 10): client (360, 20) is its centre.
struct CloseScene : ControlScene {
  CloseScene() {
    Close = Add<TvgCloseButton>(350, 10, 20, 20, "Close");
    Close->SetOnClick(Log.OnClick());
  }
  TvgCloseButton* Close;
};

TEST(CloseButton, AReleaseOverItClosesTheFormThenRaisesItsOwnClick) {
  CloseScene s;
  s.Click(360, 20);
  EXPECT_EQ(s.Form->CloseQueries, 1);
  EXPECT_EQ(s.Log.Take(), "Close.Click");
  // With CloseForm off the click still fires, but the form gets no further close query.
  s.Close->SetCloseForm(false);
  s.Click(360, 20);
  EXPECT_EQ(s.Form->CloseQueries, 1);
  EXPECT_EQ(s.Log.Take(), "Close.Click");
}

TEST(CloseButton, AReleaseOutsideIsAChangeOfMind) {
  CloseScene s;
  s.Hover(360, 20);
  s.Press(360, 20);
  s.Move(200, 200);
  // Press over the button, release away from it: neither a close query nor a click.
  s.Release(200, 200);
  EXPECT_EQ(s.Form->CloseQueries, 0);
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(CloseButton, AFormThatFreesItsControlsOnCloseLeavesTheButtonUntouched) {
  CloseScene s;
  // The form frees this button while handling the close query, which comes before the button's own
  // click, so the click never fires.
  s.Form->FreeOnClose = s.Close;
  const TWeakRef<TvgCloseButton> close(s.Close);
  s.Click(360, 20);
  EXPECT_FALSE(close);
  EXPECT_EQ(s.Form->CloseQueries, 1);
  EXPECT_EQ(s.Log.Take(), "");  // nobody left to raise the click
}

}  // namespace
}  // namespace scene::testing
