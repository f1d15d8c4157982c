/*
 * Checks that the control and container classes are registered for streaming and listed in the
 * expected palette categories. It also checks that a clone keeps sizes that match a base class's
 * defaults but not the control's own, and that a tree of configured controls saved as text and
 * read back comes out with the same classes, order and property values. Each test first calls
 * StartControlTests so the registry is filled before any lookup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/base/Streams.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgCustomTrack.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgProgressBar.h"
#include "scene/controls/TvgRadioButton.h"
#include "scene/controls/TvgScrollBar.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/shapes/TvgRectangle.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// Scans the palette list linearly and returns the first matching class's category as UTF-8. A
// class missing from the palette also yields "", so an expected empty category passes both for a
// class listed with no category and for one not listed at all.
std::string CategoryOf(std::u16string_view className) {
  for (const TPaletteEntry& entry : Classes().ObjectList())
    if (entry.Class->Name() == className) return platform::Utf16ToUtf8(entry.Category);
  return "";
}

// Classes are looked up by name only after StartControlTests, because the registry is empty until
// the toolkit has started.
TEST(ControlClasses, EveryControlIsStreamableAndOfferedInItsCategory) {
  StartControlTests();
  struct Entry {
    const char16_t* Class;
    const char* Category;
  };
  // Entries with an empty category are the helper classes, which stay streamable but out of the
  // palette.
  const Entry entries[] = {
    { u"TvgSizeGrip", "Windows" },
    { u"TvgCloseButton", "Windows" },
    { u"TvgCheckBox", "Boxes" },
    { u"TvgPathCheckBox", "Boxes" },
    { u"TvgRadioButton", "Boxes" },
    { u"TvgGroupBox", "Boxes" },
    { u"TvgPanel", "Controls" },
    { u"TvgLabel", "Controls" },
    { u"TvgValueLabel", "Controls" },
    { u"TvgProgressBar", "Controls" },
    { u"TvgTrack", "Controls" },
    { u"TvgScrollBar", "Controls" },
    { u"TvgSmallScrollBar", "Controls" },
    { u"TvgTrackBar", "Controls" },
    { u"TvgStatusBar", "Tool and Status" },
    { u"TvgToolBar", "Tool and Status" },
    { u"TvgButton", "Buttons" },
    { u"TvgRoundButton", "Buttons" },
    { u"TvgCircleButton", "Buttons" },
    { u"TvgSpeedButton", "Buttons" },
    { u"TvgCornerButton", "Buttons" },
    { u"TvgPopupButton", "Buttons" },
    { u"TvgHudPanel", "HUD" },
    { u"TvgHudButton", "HUD" },
    { u"TvgHudSpeedButton", "HUD" },
    { u"TvgHudTrack", "HUD" },
    { u"TvgHudTrackBar", "HUD" },
    { u"TvgHudScrollBar", "HUD" },
    { u"TvgHudLabel", "HUD" },
    { u"TvgHudCheckBox", "HUD" },
    { u"TvgHudRadioButton", "HUD" },
    { u"TvgHudGroupBox", "HUD" },
    { u"TvgHudCloseButton", "HUD" },
    { u"TvgHudStatusBar", "HUD" },
    { u"TvgHudSizeGrip", "HUD" },
    { u"TvgHudRoundButton", "HUD" },
    { u"TvgHudCornerButton", "HUD" },
    { u"TvgHudCircleButton", "HUD" },
    { u"TvgSelectionItem", "" },
    { u"TvgThumb", "" },
  };
  // Each failure message carries the class name, so one missing registration does not hide the
  // others: EXPECT rather than ASSERT keeps the loop going.
  for (const Entry& entry : entries) {
    const std::string name = platform::Utf16ToUtf8(entry.Class);
    EXPECT_NE(GetClass(entry.Class), nullptr) << name;
    EXPECT_EQ(CategoryOf(entry.Class), entry.Category) << name;
  }
}

// Same check as above for containers and layouts, using structured bindings over pairs instead of
// a named struct.
TEST(ControlClasses, ContainersAreStreamableAndOfferedInTheirCategories) {
  StartControlTests();
  const std::pair<const char16_t*, const char*> entries[] = {
    { u"TvgTabControl", "Controls" },
    { u"TvgScrollBox", "Controls" },
    { u"TvgVertScrollBox", "Controls" },
    { u"TvgFramedScrollBox", "Controls" },
    { u"TvgFramedVertScrollBox", "Controls" },
    { u"TvgHudTabControl", "HUD" },
    { u"TvgLayout", "Layout" },
    { u"TvgScaledLayout", "Layout" },
    { u"TvgGridLayout", "Layout" },
    { u"TvgSplitLayout", "Layout" },
    { u"TvgNonVGLayout", "Layout" },
    { u"TvgTreeView", "Trees" },
    { u"TvgTabItem", "Items" },
    { u"TvgHudTabItem", "Items" },
    { u"TvgTreeViewItem", "Items" },
    { u"TvgScrollContent", "" },
    { u"TControl", "" },
    { u"TvgFrame", "Layout" },
  };
  for (const auto& [className, category] : entries) {
    const std::string name = platform::Utf16ToUtf8(className);
    EXPECT_NE(GetClass(className), nullptr) << name;
    EXPECT_EQ(CategoryOf(className), category) << name;
  }
}

// Uses the size values the comment below describes: if a size equal to the base class's default
// were dropped, the button would come back at its own 80 x 22 instead of 50 x 50.
TEST(ControlClasses, SizesAreKeptAgainstTheDefaultsOfTheirOwnClass) {
  StartControlTests();
  auto* root = new TvgLayout(nullptr);
  // Releases the root through Free at scope end, even when an ASSERT leaves the test early.
  const std::unique_ptr<TvgLayout, void (*)(TvgLayout*)> owner(root, [](TvgLayout* l) { l->Free(); });
  // A style part of no width (visual objects start 50 wide), a button of the
  // base's 50 (buttons start 80 x 22) and a check box of its own 120 x 19.
  auto* part = new TvgRectangle(nullptr);
  part->SetWidth(0);
  part->SetHeight(0);
  root->AddObject(part);
  auto* button = new TvgButton(nullptr);
  button->SetWidth(50);
  button->SetHeight(50);
  root->AddObject(button);
  auto* check = new TvgCheckBox(nullptr);
  root->AddObject(check);

  // The clone is owned the same way, so it is freed through Free whatever the assertions do.
  const std::unique_ptr<TvgObject, void (*)(TvgObject*)> clone(root->Clone(nullptr), [](TvgObject* o) { o->Free(); });
  ASSERT_EQ(clone->GetChildrenCount(), 3);
  // A child that is not a visual object gives (-1, -1), so the expectation fails with a readable
  // value instead of dereferencing null.
  const auto size = [&](int index) {
    auto* visual = AsVisual(clone->GetChild(index));
    return visual ? std::pair(visual->GetWidth(), visual->GetHeight()) : std::pair(-1.0f, -1.0f);
  };
  EXPECT_EQ(size(0), std::pair(0.0f, 0.0f));
  EXPECT_EQ(size(1), std::pair(50.0f, 50.0f));
  EXPECT_EQ(size(2), std::pair(120.0f, 19.0f));
}

// Builds eight controls, each with state that differs from a fresh one, saves the tree as text,
// reads it back, and compares the copy child by child.
TEST(ControlClasses, ControlsComeBackFromTheirTextFormWithTheirState) {
  StartControlTests();
  auto* root = new TvgLayout(nullptr);
  const std::unique_ptr<TvgLayout, void (*)(TvgLayout*)> owner(root, [](TvgLayout* l) { l->Free(); });
  // Returns the pointer with its own concrete type, so the class's own setters can be called on
  // the result.
  auto add = [&](auto* control) {
    root->AddObject(control);
    return control;
  };
  auto* button = add(new TvgButton(nullptr));
  button->SetText(u"Next >");
  button->SetModalResult(6);
  button->SetDefault(true);
  auto* toggle = add(new TvgSpeedButton(nullptr));
  toggle->SetStaysPressed(true);
  toggle->SetIsPressed(true);
  auto* check = add(new TvgCheckBox(nullptr));
  check->SetIsChecked(true);
  check->SetTxtOn(u"on");
  auto* radio = add(new TvgRadioButton(nullptr));
  radio->SetGroupName(u"size");
  radio->SetIsChecked(true);
  auto* bar = add(new TvgProgressBar(nullptr));
  bar->SetMax(250);
  bar->SetValue(75);
  auto* track = add(new TvgTrackBar(nullptr));
  track->SetFrequency(5);
  track->SetTimerInterval(150);
  track->SetValue(35);
  track->SetTracking(false);
  auto* scroll = add(new TvgScrollBar(nullptr));
  scroll->SetOrientation(vgVertical);
  scroll->SetViewportSize(10);
  scroll->SetValue(42);
  auto* label = add(new TvgValueLabel(nullptr));
  label->SetAutoSize(true);
  label->SetText(u"Ready");

  // Rewinding to 0 is needed because saving leaves the position at the end, where reading would
  // find nothing.
  platform::TMemoryStream text;
  root->SaveToStream(text);
  text.SetPosition(0);
  TvgObject* copy = CreateObjectFromStream(nullptr, text);
  ASSERT_NE(copy, nullptr);
  const std::unique_ptr<TvgObject, void (*)(TvgObject*)> copyOwner(copy, [](TvgObject* o) { o->Free(); });
  // Children come back in the order they were added, so indices 0 to 7 match the add calls above.
  ASSERT_EQ(copy->GetChildrenCount(), 8);

  // The dynamic_cast checks that the class itself survived, not just the values.
  auto* button2 = dynamic_cast<TvgButton*>(copy->GetChild(0));
  ASSERT_NE(button2, nullptr);
  EXPECT_EQ(button2->GetText(), u"Next >");
  EXPECT_EQ(button2->GetModalResult(), 6);
  EXPECT_TRUE(button2->GetDefault());
  auto* toggle2 = dynamic_cast<TvgSpeedButton*>(copy->GetChild(1));
  ASSERT_NE(toggle2, nullptr);
  EXPECT_TRUE(toggle2->GetIsPressed());
  auto* check2 = dynamic_cast<TvgCheckBox*>(copy->GetChild(2));
  ASSERT_NE(check2, nullptr);
  EXPECT_TRUE(check2->GetIsChecked());
  EXPECT_EQ(check2->GetTxtOn(), u"on");
  auto* radio2 = dynamic_cast<TvgRadioButton*>(copy->GetChild(3));
  ASSERT_NE(radio2, nullptr);
  EXPECT_TRUE(radio2->GetIsChecked());
  EXPECT_EQ(radio2->GetGroupName(), u"size");
  auto* bar2 = dynamic_cast<TvgProgressBar*>(copy->GetChild(4));
  ASSERT_NE(bar2, nullptr);
  EXPECT_EQ(bar2->GetMax(), 250);
  EXPECT_EQ(bar2->GetValue(), 75);
  auto* track2 = dynamic_cast<TvgTrackBar*>(copy->GetChild(5));
  ASSERT_NE(track2, nullptr);
  EXPECT_EQ(track2->GetFrequency(), 5);
  // The unsigned literal matches an unsigned getter, avoiding a signed/unsigned comparison.
  EXPECT_EQ(track2->GetTimerInterval(), 150u);
  EXPECT_EQ(track2->GetValue(), 35);
  EXPECT_FALSE(track2->GetTracking());
  auto* scroll2 = dynamic_cast<TvgScrollBar*>(copy->GetChild(6));
  ASSERT_NE(scroll2, nullptr);
  EXPECT_EQ(scroll2->GetOrientation(), vgVertical);
  EXPECT_EQ(scroll2->GetViewportSize(), 10);
  EXPECT_EQ(scroll2->GetValue(), 42);
  auto* label2 = dynamic_cast<TvgValueLabel*>(copy->GetChild(7));
  ASSERT_NE(label2, nullptr);
  EXPECT_EQ(label2->GetText(), u"Ready");
  EXPECT_TRUE(label2->GetAutoSize());
  // AutoTranslate is never set here, so this checks the value a streamed value label comes back
  // with.
  EXPECT_FALSE(label2->GetAutoTranslate());
}

}  // namespace
}  // namespace scene::testing
