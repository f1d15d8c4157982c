/*
 * Checks check boxes, the path check box and radio buttons in a ControlScene. Clicks, pointer
 * moves and keys are driven through the fixture, then the checked and pressed states and the event
 * log are read back. Check boxes are covered for toggling, press tracking, keyboard toggling,
 * state captions and handlers that free the box at each stage of a click or key. Radio buttons are
 * covered for group rules, which depend on both the group name and the parent. TWeakRef handles
 * show whether a handler's free took effect.
 */
#include <gtest/gtest.h>

#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgRadioButton.h"
#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgPath.h"
#include "scene/shapes/TvgText.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;

// A 120 x 19 check box at (20, 60): client (50, 69) is on it.
struct CheckScene : ControlScene {
  CheckScene() {
    Box = Add<TvgCheckBox>(20, 60, 120, 19, "Box");
    Box->SetOnChange(Log.OnChange());
  }
  TvgCheckBox* Box;
};

TEST(CheckBox, AClickTogglesAndReportsEachChange) {
  CheckScene s;
  s.Click(50, 69);
  EXPECT_TRUE(s.Box->GetIsChecked());
  s.Click(50, 69);
  EXPECT_FALSE(s.Box->GetIsChecked());
  // Each of the two clicks toggles the box and fires OnChange once.
  EXPECT_EQ(s.Log.Take(), "Box.Change Box.Change");
  s.Box->SetIsChecked(false);  // the current state: nothing to report
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(CheckBox, APressShowsWhileOverTheBoxAndAReleaseOutsideChangesNothing) {
  CheckScene s;
  s.Hover(50, 69);
  s.Press(50, 69);
  EXPECT_TRUE(s.Box->GetIsPressed());
  s.Move(300, 200);
  // Moving off the box drops the pressed look while the button is still held.
  EXPECT_FALSE(s.Box->GetIsPressed());
  s.Release(300, 200);
  EXPECT_FALSE(s.Box->GetIsChecked());
  EXPECT_EQ(s.Log.Take(), "");
}

TEST(CheckBox, SpaceAndEnterToggleTheFocusedBox) {
  CheckScene s;
  s.Box->SetFocus();
  s.Key(vk::Space);
  EXPECT_TRUE(s.Box->GetIsChecked());
  s.Key(vk::Return);
  EXPECT_FALSE(s.Box->GetIsChecked());
  // Any key other than Space or Enter leaves the state alone; the log shows exactly the two
  // changes.
  s.Key(vk::LetterA);
  EXPECT_FALSE(s.Box->GetIsChecked());
  EXPECT_EQ(s.Log.Take(), "Box.Change Box.Change");
}

TEST(CheckBox, StateCaptionsReplaceTheTextOnlyWhenBothAreSet) {
  CheckScene s;
  s.Box->SetText(u"Plain");
  s.Box->SetTxtOn(u"On");
  s.Box->SetIsChecked(true);
  // With only TxtOn set, the plain text stays even while checked.
  EXPECT_EQ(s.Box->GetText(), u"Plain");
  s.Box->SetTxtOff(u"Off");  // both set: the caption follows the state at once
  EXPECT_EQ(s.Box->GetText(), u"On");
  s.Box->SetIsChecked(false);
  EXPECT_EQ(s.Box->GetText(), u"Off");
  // The style's text part shows the state caption as well, not only GetText.
  EXPECT_EQ(dynamic_cast<TvgText*>(s.Box->FindResource(u"text"))->GetText(), u"Off");
}

TEST(CheckBox, HandlersMayFreeTheBox) {
  {
    CheckScene s;  // OnClick runs before the toggle
    s.Box->SetOnClick(s.Log.OnFreeSender());
    const TWeakRef<TvgCheckBox> box(s.Box);
    s.Click(50, 69);
    EXPECT_FALSE(box);
    // Freed in OnClick, the box never toggles, so no Box.Change is logged.
    EXPECT_EQ(s.Log.Take(), "Box.Free");
  }
  {
    CheckScene s;
    s.Box->SetOnChange(s.Log.OnFreeSender());
    const TWeakRef<TvgCheckBox> box(s.Box);
    s.Box->SetFocus();
    s.Key(vk::Space);
    EXPECT_FALSE(box);
    // Here Space does toggle, and the change handler frees the box; nothing is logged after that.
    EXPECT_EQ(s.Log.Take(), "Box.Free");
  }
  {
    CheckScene s;  // OnKeyDown runs before Space toggles
    s.Box->SetOnKeyDown(s.Log.OnKeyFree(s.Box));
    const TWeakRef<TvgCheckBox> box(s.Box);
    s.Box->SetFocus();
    s.Key(vk::Space);
    EXPECT_FALSE(box);
    EXPECT_EQ(s.Log.Take(), "Box.Free");
  }
  {
    CheckScene s;  // OnMouseDown runs before the press starts
    s.Box->SetOnMouseDown(s.Log.OnMouseFreeSender());
    const TWeakRef<TvgCheckBox> box(s.Box);
    // The rest of the click, the release included, finds the box already freed and logs nothing
    // more.
    s.Click(50, 69);
    EXPECT_FALSE(box);
    EXPECT_EQ(s.Log.Take(), "Box.Free");
  }
}

TEST(PathCheckBox, TheStylesCheckMarkTakesTheBoxsPath) {
  ControlScene s;
  auto* box = s.Add<TvgPathCheckBox>(20, 60, 120, 19);
  auto* mark = dynamic_cast<TvgPath*>(box->FindResource(u"checkmark"));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetPathData()->GetPathString(), box->GetPath()->GetPathString());
  // The box starts with a non-empty path, so the equality above is not between two empty strings.
  EXPECT_FALSE(box->GetPath()->IsEmpty());
  // Changing the box's path later reaches the mark as well, not only the first value.
  box->GetPath()->SetPathString("M 0,0 L 10,10 Z");
  EXPECT_EQ(mark->GetPathData()->GetPathString(), box->GetPath()->GetPathString());
}

// ---- radio buttons ----

// Group "g" (A checked, B, C) and "G" (D) under one parent at client x 0..,
// and E (group "g") under a second parent. Each button is 100 x 19, one per row.
struct RadioScene : ControlScene {
  RadioScene() {
    First = Add<TvgLayout>(0, 0, 150, 150, "First");
    Second = Add<TvgLayout>(200, 0, 150, 150, "Second");
    A = Radio(First, 0, "A", u"g");
    B = Radio(First, 20, "B", u"g");
    C = Radio(First, 40, "C", u"g");
    D = Radio(First, 60, "D", u"G");
    E = Radio(Second, 0, "E", u"g");
    // A and E share group g but have different parents, so both stay checked.
    A->SetIsChecked(true);
    E->SetIsChecked(true);
    Pump();
    // Clears the changes logged during setup, so each check's log starts empty.
    Log.Take();
  }
  // Builds a 100 x 19 radio at (0, y) in its parent's coordinates; rows 20 apart leave a one-pixel
  // gap, so client y 9 hits A and 29 hits B.
  TvgRadioButton* Radio(TvgLayout* parent, float y, const char* name, const char16_t* group) {
    auto* radio = new TvgRadioButton(nullptr);
    radio->SetName(platform::FromAscii(name));
    radio->SetBounds(0, y, 100, 19);
    radio->SetGroupName(group);
    radio->SetOnChange(Log.OnChange());
    parent->AddObject(radio);
    return radio;
  }
  // Joins the names of the checked buttons in A..E order, so "BE" means B and E are checked.
  std::string Checked() {
    std::string names;
    for (TvgRadioButton* radio : { A, B, C, D, E })
      if (radio->GetIsChecked()) names += platform::Utf16ToUtf8(radio->GetName());
    return names;
  }
  TvgLayout* First;
  TvgLayout* Second;
  TvgRadioButton *A, *B, *C, *D, *E;
};

TEST(RadioButton, CheckingOneUnchecksTheOthersOfItsGroupUnderTheSameParent) {
  RadioScene s;
  s.Click(50, 29);  // B
  EXPECT_EQ(s.Checked(), "BE");
  // A's unchecking is logged before B's own change.
  EXPECT_EQ(s.Log.Take(), "A.Change B.Change");
  s.C->SetIsChecked(true);
  EXPECT_EQ(s.Checked(), "CE");
  EXPECT_EQ(s.Log.Take(), "B.Change C.Change");
  s.D->SetIsChecked(true);  // "G" differs in case: another group
  // C stays checked because D is in group G; E stays because it has another parent.
  EXPECT_EQ(s.Checked(), "CDE");
}

TEST(RadioButton, ACheckedButtonIsNeverUncheckedDirectly) {
  RadioScene s;
  s.Click(50, 9);  // A again
  s.A->SetIsChecked(false);
  s.D->SetIsChecked(true);
  s.D->SetIsChecked(false);  // alone in its group
  EXPECT_EQ(s.Checked(), "ADE");
  // Clicking A again, unchecking A and unchecking D (alone in its group) are all refused, so only
  // D's check is logged.
  EXPECT_EQ(s.Log.Take(), "D.Change");
  s.A->SetFocus();
  s.Key(vk::Space);  // keys do not toggle radio buttons
  EXPECT_EQ(s.Checked(), "ADE");
}

TEST(RadioButton, ButtonsWithoutGroupNameFormOneGroup) {
  ControlScene s;
  auto* x = s.Add<TvgRadioButton>(0, 0, 100, 19, "X");
  auto* y = s.Add<TvgRadioButton>(0, 20, 100, 19, "Y");
  x->SetIsChecked(true);
  y->SetIsChecked(true);
  // Two radios with no group name under one parent form one group, so checking Y unchecks X.
  EXPECT_FALSE(x->GetIsChecked());
  EXPECT_TRUE(y->GetIsChecked());
}

TEST(RadioButton, AChangeHandlerMayFreeAnyButtonOfTheGroup) {
  RadioScene s;
  s.A->SetOnChange(s.Log.OnFreeSender());
  const TWeakRef<TvgRadioButton> a(s.A);
  s.Click(50, 29);  // B: unchecking A frees it
  EXPECT_FALSE(a);
  EXPECT_TRUE(s.B->GetIsChecked());
  // A's handler frees A while B's click unchecks it; B still ends checked and logs its change
  // after A's free.
  EXPECT_EQ(s.Log.Take(), "A.Free B.Change");
  s.B->SetOnChange(s.Log.OnFreeSender());
  s.C->SetOnChange(s.Log.OnFreeSender());
  const TWeakRef<TvgRadioButton> c(s.C);
  s.C->SetIsChecked(true);  // B frees itself, then C
  EXPECT_FALSE(c);
  // C frees itself from its own change handler, so no C.Change is logged and C is gone.
  EXPECT_EQ(s.Log.Take(), "B.Free C.Free");
}

}  // namespace
}  // namespace scene::testing
