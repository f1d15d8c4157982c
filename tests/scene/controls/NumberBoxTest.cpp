/*
 * Checks how NumberValue formats and parses numbers, then drives a number box, a spin box and the
 * text box classes through simulated keys, mouse and streaming. NumberScene builds the controls
 * once per test: a 0..100 number box, a spin box, and a focusable layout that exists only to take
 * focus away. Both boxes report OnChange into Log as "Name.Change" entries, and Log.Take() returns
 * those logged since the previous call and clears them. So each test acts first and then reads the
 * log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/controls/NumberValue.h"
#include "scene/controls/TvgNumberBox.h"
#include "scene/controls/TvgSpinBox.h"
#include "scene/core/ObjectStreaming.h"
#include "tests/scene/controls/TextBoxFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;
using platform::ssCtrl;
using platform::ssShift;

// A float with a fraction shows Digits decimals, and a whole float shows none. The 40-digit case
// expects nine decimals. Integers drop the fraction toward zero, so -2.7 gives "-2" and -0.4 gives
// "0" with no sign.
TEST(NumberValue, TextIsPlainDecimalWholeUnlessAFloatHasAFraction) {
  struct Case {
    TvgValueType Type;
    int Digits;
    float Value;
    const char* Text;
  };
  const Case cases[] = {
    { vgValueFloat, 2, 2.5f, "2.50" },        { vgValueFloat, 2, 2.0f, "2" },
    { vgValueFloat, 3, -1.23456f, "-1.235" }, { vgValueFloat, 40, 0.5f, "0.500000000" },
    { vgValueInteger, 2, 2.7f, "2" },         { vgValueInteger, 2, -2.7f, "-2" },
    { vgValueInteger, 2, -0.4f, "0" },        { vgValueInteger, 2, 1e10f, "10000000000" },
  };
  for (const Case& test : cases) {
    // Bounds of ±1e30 keep clamping out of every case, including 1e10.
    NumberValue number {
      .Value = test.Value, .Min = -1e30f, .Max = 1e30f, .Type = test.Type, .DecimalDigits = test.Digits
    };
    EXPECT_EQ(Utf8(number.Text()), test.Text) << test.Value;
  }
}

// Only Value is set, so the default bounds apply; the cases put them at 0..10, clamping "20" to 10
// and "-5" to 0. A comma is read as the decimal point, and every refused text leaves Value at 3,
// including 1e39, which overflows a float.
TEST(NumberValue, ParsingTakesNumbersWithinTheBoundsAndRefusesTheRest) {
  struct Case {
    const char16_t* Text;
    bool Parses;
    float Value;
  };
  const Case cases[] = {
    { u"7", true, 7 },    { u"1,5", true, 1.5f }, { u"+2.25", true, 2.25f }, { u"20", true, 10 },
    { u"-5", true, 0 },   { u"abc", false, 3 },   { u"", false, 3 },         { u"1e39", false, 3 },
    { u"inf", false, 3 }, { u"nan", false, 3 },   { u"1.2.3", false, 3 },
  };
  for (const Case& test : cases) {
    NumberValue number { .Value = 3 };
    EXPECT_EQ(number.Parse(test.Text), test.Parses) << Utf8(test.Text);
    EXPECT_EQ(number.Value, test.Value) << Utf8(test.Text);
  }
  // Take refuses non-finite input the same way Parse refuses "inf" and "nan", and the value stays
  // 3.
  NumberValue number { .Value = 3 };
  EXPECT_FALSE(number.Take(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(number.Take(std::numeric_limits<float>::infinity()));
  EXPECT_EQ(number.Value, 3);
}

// A number box of 0..100 and a spin box of 0..10 in their default styles.
struct NumberScene : ControlScene {
  // The styles must be in place before the controls are added.
  NumberScene() {
    UseTextBoxStyles(*this);
    Number = Add<TvgNumberBox>(20, 20, 100, 21, "Number");
    Number->SetMax(100);
    Number->SetOnChange(Log.OnChange());
    Spin = Add<TvgSpinBox>(20, 60, 100, 21, "Spin");
    Spin->SetOnChange(Log.OnChange());
    Other = Add<TvgLayout>(20, 100, 100, 21, "Other");
    Other->SetCanFocused(true);
  }
  // A full key stroke, with the release carrying the same shift state as the press.
  void Press(uint16_t key, TShiftState shift = {}) {
    System.PressKey(key, shift);
    System.ReleaseKey(key, shift);
  }
  // Text arrives as characters with key code 0, as typed input rather than a key press.
  void Type(std::u16string_view text) { System.PressKey(0, {}, text); }

  TvgNumberBox* Number;
  TvgSpinBox* Spin;
  TvgLayout* Other;
};

TEST(NumberBox, EnterReadsTheTextBackIntoTheValueAndAlwaysFiresOnChange) {
  NumberScene s;
  s.Number->SetValue(12);
  s.Number->SetFocus();
  s.Type(u"42");
  s.Press(vk::Return);
  EXPECT_EQ(s.Number->GetValue(), 42);
  EXPECT_EQ(s.Log.Take(), "Number.Change");
  s.Number->SelectAll();
  s.Type(u"4-2");
  s.Press(vk::Return);
  EXPECT_EQ(s.Number->GetValue(), 42);
  EXPECT_EQ(Utf8(s.Number->GetText()), "42") << "text that is no number gives way to the value";
  EXPECT_EQ(s.Log.Take(), "Number.Change");
  s.Press(vk::Return);
  EXPECT_EQ(s.Log.Take(), "Number.Change");
  s.Number->SelectAll();
  s.Type(u"abc1000");
  s.Press(vk::Return);
  EXPECT_EQ(Utf8(s.Number->GetText()), "100") << "the filter keeps the digits, the bounds the value";
}

// The integer box displays 2 for 2.7 but holds 2.7 until Enter reads the text "2" back. Infinity
// is ignored, and 1e30 clamps to Max 100.
TEST(NumberBox, AWholeNumberBoxShowsAndThenTakesTheWholePart) {
  NumberScene s;
  s.Number->SetValue(2.7f);
  EXPECT_EQ(Utf8(s.Number->GetText()), "2");
  EXPECT_FLOAT_EQ(s.Number->GetValue(), 2.7f);
  s.Number->SetFocus();
  s.Press(vk::Return);
  EXPECT_EQ(s.Number->GetValue(), 2);
  s.Number->SetValueType(vgValueFloat);
  s.Number->SetValue(2.5f);
  EXPECT_EQ(Utf8(s.Number->GetText()), "2.50");
  s.Number->SetValue(std::numeric_limits<float>::infinity());
  EXPECT_EQ(s.Number->GetValue(), 2.5f);
  s.Number->SetValue(1e30f);
  EXPECT_EQ(s.Number->GetValue(), 100);
}

// Up and Down use the horizontal increment: from 0, 3 + 3 - 3 = 3. The vertical 50 is not used. No
// change is reported until focus moves to Other.
TEST(NumberBox, UpAndDownStepByTheSidewaysIncrementAndReachOnChangeOnFocusLoss) {
  NumberScene s;
  s.Number->SetHorzIncrement(3);
  s.Number->SetVertIncrement(50);
  s.Number->SetFocus();
  s.Press(vk::Up);
  s.Press(vk::Up);
  s.Press(vk::Down);
  EXPECT_EQ(s.Number->GetValue(), 3);
  EXPECT_EQ(Utf8(s.Number->GetText()), "3");
  EXPECT_EQ(s.Log.Take(), "");
  s.Other->SetFocus();
  EXPECT_EQ(s.Log.Take(), "Number.Change");
  EXPECT_EQ(s.Number->GetValue(), 3);
}

// The box spans x 20..120, y 20..41, so (60, 30) is inside it. Each move steps once, whatever its
// distance: +4 sideways gives 50 + 1 = 51, a move up gives 51 + 5 = 56, and a move left gives 56 -
// 1 = 55.
TEST(NumberBox, DraggingStepsOncePerMoveAndChangesOnRelease) {
  NumberScene s;
  s.Number->SetValue(50);
  s.Number->SetHorzIncrement(1);
  s.Number->SetVertIncrement(5);
  s.System.MoveMouse({ 60, 30 });
  s.System.PressMouse(platform::mbLeft, { 60, 30 });
  s.System.MoveMouse({ 64, 31 });  // sideways, right
  EXPECT_EQ(s.Number->GetValue(), 51);
  s.System.MoveMouse({ 64, 25 });  // up
  EXPECT_EQ(s.Number->GetValue(), 56);
  s.System.MoveMouse({ 60, 28 });  // sideways, left
  EXPECT_EQ(s.Number->GetValue(), 55);
  EXPECT_TRUE(s.Number->GetIsDragging());
  // Clears the log so that only what the release reports is checked.
  s.Log.Take();
  s.System.ReleaseMouse(platform::mbLeft, { 60, 28 });
  EXPECT_FALSE(s.Number->GetIsDragging());
  EXPECT_EQ(s.Log.Take(), "Number.Change");
}

// Ctrl+C arrives as character 3 and is filtered, so the clipboard keeps "7". Ctrl+Insert copies
// "25", and Shift+Insert pastes "x9y", of which the filter keeps only the 9.
TEST(NumberBox, LetterShortcutsAreFilteredButInsertKeysCopyAndPaste) {
  NumberScene s;
  s.Number->SetValue(25);
  s.Number->SetFocus();
  s.System.GetClipboard().SetText(u"7");
  const char16_t ctrlC = 3;
  s.System.PressKey(vk::LetterA + 2, { ssCtrl }, std::u16string_view(&ctrlC, 1));
  EXPECT_EQ(s.System.GetClipboard().GetText(), u"7");
  s.Press(vk::Insert, { ssCtrl });
  EXPECT_EQ(s.System.GetClipboard().GetText(), u"25");
  s.System.GetClipboard().SetText(u"x9y");
  s.Press(vk::Insert, { ssShift });
  s.Press(vk::Return);
  EXPECT_EQ(s.Number->GetValue(), 9);
}

// The number box follows its bound text box when the text box commits with Enter. Non-numeric text
// such as "many" leaves both value and text at 64.
TEST(NumberBox, BoundToATextBoxItTakesNumbersAndIgnoresOtherText) {
  NumberScene s;
  auto* source = s.Add<TvgTextBox>(20, 140, 100, 21, "Source");
  s.Number->SetBindingSource(source);
  source->SetFocus();
  s.Type(u"64");
  s.Press(vk::Return);
  EXPECT_EQ(s.Number->GetValue(), 64);
  source->SelectAll();
  s.Type(u"many");
  s.Press(vk::Return);
  EXPECT_EQ(s.Number->GetValue(), 64);
  EXPECT_EQ(Utf8(s.Number->GetText()), "64");
}

// ---- spin box ----

TEST(SpinBox, ItsButtonsStepAndChangeAtOnceKeysStepQuietly) {
  // The spin box spans x 20..120 at y 60..81, so 120 - 9 is the plus button and 20 + 9 the minus
  // button. Each click changes the value at once, fires OnChange and focuses the box. A key step
  // (4 + 3 = 7) stays silent until focus leaves.
  NumberScene s;
  s.Spin->SetValue(5);
  s.Click(120 - 9, 70);  // the plus button at the right end
  EXPECT_EQ(s.Spin->GetValue(), 6);
  EXPECT_TRUE(s.Spin->GetIsFocused());
  EXPECT_EQ(s.Log.Take(), "Spin.Change");
  s.Click(20 + 9, 70);
  s.Click(20 + 9, 70);
  EXPECT_EQ(s.Spin->GetValue(), 4);
  EXPECT_EQ(s.Log.Take(), "Spin.Change Spin.Change");
  s.Spin->SetIncrement(3);
  s.Press(vk::Up);
  EXPECT_EQ(s.Spin->GetValue(), 7);
  EXPECT_EQ(s.Log.Take(), "");
  s.Other->SetFocus();
  EXPECT_EQ(s.Log.Take(), "Spin.Change");
}

// Switching back to integer turns the 0.5 increment into 1. With the centred text, the suffix
// moves character 1 left by half the suffix width plus 1.
TEST(SpinBox, WholeValuesDropAFractionalIncrementAndTheSuffixShiftsTheText) {
  NumberScene s;
  s.Spin->SetValueType(vgValueFloat);
  s.Spin->SetIncrement(0.5f);
  s.Spin->SetValueType(vgValueInteger);
  EXPECT_EQ(s.Spin->GetIncrement(), 1);
  const float plain = s.Spin->GetCharX(1);
  s.Spin->SetSuffix(u" mm");
  EXPECT_FLOAT_EQ(s.Spin->GetCharX(1), plain - (s.Spin->TextWidth(u" mm") / 2 + 1));
}

// ---- classes ----

TEST(TextBoxClasses, TheBoxesAreOfferedAndComeBackFromTheirTextForm) {
  // Registers the control classes so that GetClass and stream loading can find them.
  StartControlTests();
  for (const char16_t* name : { u"TvgTextBox", u"TvgRoundTextBox", u"TvgNumberBox", u"TvgSpinBox", u"TvgHudTextBox",
                                u"TvgHudNumberBox", u"TvgHudRoundTextBox", u"TvgHudSpinBox" })
    EXPECT_NE(GetClass(name), nullptr) << Utf8(name);

  // Free() is the deleter, so the tree is released even when an ASSERT returns early.
  auto* root = new TvgLayout(nullptr);
  const std::unique_ptr<TvgLayout, void (*)(TvgLayout*)> owner(root, [](TvgLayout* l) { l->Free(); });
  auto* text = new TvgTextBox(nullptr);
  text->SetText(u"C:\\Program Files\\");
  text->SetPassword(true);
  text->SetReadOnly(true);
  text->SetTextAlign(vgTextAlignFar);
  root->AddObject(text);
  auto* number = new TvgNumberBox(nullptr);
  number->SetMax(500);
  number->SetValueType(vgValueFloat);
  number->SetValue(12.5f);
  root->AddObject(number);
  auto* spin = new TvgSpinBox(nullptr);
  spin->SetMin(-10);
  spin->SetValue(-3);
  spin->SetSuffix(u"%");
  root->AddObject(spin);

  // The stream must be rewound to 0 before it is read back.
  platform::TMemoryStream stream;
  root->SaveToStream(stream);
  stream.SetPosition(0);
  TvgObject* copy = CreateObjectFromStream(nullptr, stream);
  ASSERT_NE(copy, nullptr);
  const std::unique_ptr<TvgObject, void (*)(TvgObject*)> copyOwner(copy, [](TvgObject* o) { o->Free(); });
  // Children come back in the order they were added.
  auto* text2 = dynamic_cast<TvgTextBox*>(copy->GetChild(0));
  auto* number2 = dynamic_cast<TvgNumberBox*>(copy->GetChild(1));
  auto* spin2 = dynamic_cast<TvgSpinBox*>(copy->GetChild(2));
  ASSERT_TRUE(text2 && number2 && spin2);
  EXPECT_EQ(text2->GetText(), u"C:\\Program Files\\");
  EXPECT_TRUE(text2->GetPassword());
  EXPECT_TRUE(text2->GetReadOnly());
  EXPECT_EQ(text2->GetTextAlign(), vgTextAlignFar);
  EXPECT_EQ(number2->GetValue(), 12.5f);
  EXPECT_EQ(Utf8(number2->GetText()), "12.50");
  EXPECT_EQ(spin2->GetValue(), -3);
  EXPECT_EQ(spin2->GetSuffix(), u"%");
  // The spin box's default centre alignment survives the round trip.
  EXPECT_EQ(spin2->GetTextAlign(), vgTextAlignCenter);
}

}  // namespace
}  // namespace scene::testing
