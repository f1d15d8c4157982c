/*
 * Checks the default style sheet as a whole: its root and top-level styles in order, and that
 * every control class gets a style with the parts its code looks up. It also checks how buttons,
 * the focus glow and the progress indicator draw, and that copies of each style match what a
 * stream round trip writes. Sheets are read through LoadedSheet, which starts the toolkit and
 * loads the styles, so each test has a sheet whatever ran before it. Several tests compare objects
 * by their text form with object names stripped. The lookup tests free and reload the sheet
 * between cases so each case begins from an unread sheet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgComboBox.h"
#include "scene/controls/TvgProgressBar.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectCopy.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgGlowEffect.h"
#include "scene/styles/DefaultStyles.h"
#include "scene/styles/TvgBackground.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/toolkit/Toolkit.h"
#include "tests/scene/support/SceneFixtures.h"

// The default style sheet the program carries (resources/styles/DefaultStyle.txt).

namespace scene {
namespace {

// Every top-level name the sheet is to hold, in stream order ("droptargetstyle" twice).
const char16_t* const kTopLevelNames[] = {
  u"thumbbarstyle",
  u"scrollbarvtrackstyle",
  u"scrollbarhtrackstyle",
  u"scrollbarleftbutton",
  u"scrollbarrightbutton",
  u"scrollbartopbutton",
  u"scrollbarbottombutton",
  u"hthumbstyle",
  u"vthumbstyle",
  u"trackstyle",
  u"trackbarstyle",
  u"scrollbarstyle",
  u"smallscrollbarhtrackstyle",
  u"smallscrollbarvtrackstyle",
  u"smallscrollbarstyle",
  u"scrollboxstyle",
  u"framedscrollboxstyle",
  u"messagepopupstyle",
  u"toolbuttonstyle",
  u"toolpathbuttonstyle",
  u"backgroundstyle",
  u"panelstyle",
  u"statusbarstyle",
  u"toolbarstyle",
  u"expandercheckboxstyle",
  u"expanderstyle",
  u"groupboxstyle",
  u"imagecontrolstyle",
  u"buttonstyle",
  u"popupbuttonstyle",
  u"roundbuttonstyle",
  u"circlebuttonstyle",
  u"colorbuttonstyle",
  u"cornerbuttonstyle",
  u"bitmapbuttonstyle",
  u"pathbuttonstyle",
  u"speedbuttonstyle",
  u"anglebuttonstyle",
  u"splitterstyle",
  u"textboxstyle",
  u"roundtextboxstyle",
  u"spinboxstyle",
  u"popupboxstyle",
  u"memostyle",
  u"numberboxstyle",
  u"labelstyle",
  u"valuelabelstyle",
  u"listboxstyle",
  u"listboxitemstyle",
  u"imagelistboxitemstyle",
  u"tabitemstyle",
  u"checkboxstyle",
  u"pathcheckboxstyle",
  u"radiobuttonstyle",
  u"progressbarstyle",
  u"sizegripstyle",
  u"combolistboxstyle",
  u"comboboxstyle",
  u"CloseButtonStyle",
  u"expanderbuttonstyle",
  u"treeviewstyle",
  u"treeviewitemstyle",
  u"treeviewexpanderbuttonstyle",
  u"gridstyle",
  u"tabcontrolstyle",
  u"droptargetstyle",
  u"hudtrackbarstyle",
  u"hudnumberboxstyle",
  u"hudtextboxstyle",
  u"hudroundtextboxstyle",
  u"hudspinboxstyle",
  u"hudmemostyle",
  u"hudscrollbarstyle",
  u"hudwindowstyle",
  u"hudSizeGripStyle",
  u"hudCloseButtonStyle",
  u"hudlabelstyle",
  u"hudbuttonstyle",
  u"hudroundbuttonstyle",
  u"hudcirclebuttonstyle",
  u"hudcornerbuttonstyle",
  u"hudcheckboxstyle",
  u"hudradiobuttonstyle",
  u"hudgroupboxstyle",
  u"hudpopupboxstyle",
  u"hudanglebuttonstyle",
  u"hudthumbbarstyle",
  u"hudscrollbarvtrackstyle",
  u"hudscrollbarhtrackstyle",
  u"hudscrollbarleftbutton",
  u"hudscrollbarrightbutton",
  u"hudscrollbartopbutton",
  u"hudscrollbarbottombutton",
  u"grad",
  u"hudhthumbstyle",
  u"hudvthumbstyle",
  u"hudcomboboxstyle",
  u"hudcombolistboxstyle",
  u"hudtrackstyle",
  u"hudtabcontrolstyle",
  u"hudtabitemstyle",
  u"hudstatusbarstyle",
  u"hudpanelstyle",
  u"hudlistboxstyle",
  u"hudlistboxitemstyle",
  u"droptargetstyle",
  u"iconconfirmation",
  u"iconinformation",
  u"iconwarning",
  u"iconerror",
  u"iphonebuttonstyle",
  u"animatedbuttonstyle",
  u"propertyitemstyle",
};

// Starts the toolkit and loads the styles before returning the sheet's root, so a test need not
// depend on another having loaded them.
TvgObject* LoadedSheet() {
  StartToolkit();
  LoadDefaultStyles();
  return DefaultStyles();
}

}  // namespace

TEST(DefaultStyleSheet, IsABackgroundWithTheNamedTopLevelStyles) {
  // Guards the table, since the loop below indexes exactly 113 names.
  ASSERT_EQ(std::size(kTopLevelNames), 113u);
  auto* root = dynamic_cast<TvgBackground*>(LoadedSheet());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetWidth(), 556);
  EXPECT_EQ(root->GetHeight(), 551);
  EXPECT_EQ(root->GetFill()->GetStyle(), vgBrushSolid);
  // The colour is compared as one 32-bit value, here with a top byte of 0xFF.
  EXPECT_EQ(root->GetFill()->GetSolidColor(), 0xFF2B2B2Bu);

  // The sheet's own styles come first, in order; the toolkit's additions follow them.
  ASSERT_GE(root->GetChildrenCount(), 113);
  for (int i = 0; i < 113; ++i) {
    TvgObject* style = root->GetChild(i);
    EXPECT_EQ(style->GetResourceName(), kTopLevelNames[i]) << "top-level object " << i;
    // Every style is a tree of visual objects, except the named gradient brush.
    EXPECT_EQ(style->IsVisual(), style->GetResourceName() != u"grad") << platform::Utf16ToUtf8(kTopLevelNames[i]);
  }
  // The gradient can also be reached by name through the root's FindResource, and it is a brush
  // object.
  EXPECT_NE(dynamic_cast<TvgBrushObject*>(root->FindResource(u"grad")), nullptr);
}

namespace {

// One named part that a control's style must hold. Class is a registered class name resolved at
// run time by GetClass.
struct TPart {
  const char16_t* Name;
  const char16_t* Class;  // the part is of this class or derives from it
};

// A control class given by registered name, with its parts. An empty Parts list checks only that a
// visual style exists.
struct TStyledClass {
  const char16_t* Class;
  std::vector<TPart> Parts;
};

// Part lists shared by several classes below. kCaption serves the captioned controls, their HUD
// twins included.
const std::vector<TPart> kCaption = { { u"text", u"TvgText" }, { u"foreground", u"TvgBrushObject" } };
const std::vector<TPart> kDialParts = { { u"tick", u"TvgVisualObject" },
                                        { u"text", u"TvgText" },
                                        { u"tracktext", u"TvgText" } };
const std::vector<TPart> kBitmapButtonParts = { { u"image", u"TvgImage" },
                                                { u"animpressedon", u"TvgBitmapAnimation" },
                                                { u"animpressedoff", u"TvgBitmapAnimation" },
                                                { u"text", u"TvgText" },
                                                { u"background", u"TvgRectangle" } };
const std::vector<TPart> kPathButtonParts = { { u"path", u"TvgPath" },
                                              { u"pathowner", u"TvgVisualObject" },
                                              { u"text", u"TvgVisualObject" } };
const std::vector<TPart> kListBoxParts = { { u"content", u"TvgVisualObject" },
                                           { u"vscrollbar", u"TvgScrollBar" },
                                           { u"hscrollbar", u"TvgScrollBar" },
                                           { u"selection", u"TvgBrushObject" },
                                           { u"AlternatingRowBackground", u"TvgBrushObject" } };

const std::vector<TPart> kMemoParts = {
  { u"content", u"TvgVisualObject" },      { u"vscrollbar", u"TvgScrollBar" },      { u"hscrollbar", u"TvgScrollBar" },
  { u"vsmallscrollbar", u"TvgScrollBar" }, { u"hsmallscrollbar", u"TvgScrollBar" }, { u"sizegrip", u"TvgSizeGrip" },
  { u"selection", u"TvgBrushObject" },     { u"foreground", u"TvgBrushObject" }
};

// The control classes that exist, with the parts their code looks up.
const TStyledClass kStyledClasses[] = {
  { u"TvgLabel", kCaption },
  { u"TvgHudLabel", kCaption },
  { u"TvgValueLabel", kCaption },
  { u"TvgPanel", {} },
  { u"TvgHudPanel", {} },
  { u"TvgToolBar", {} },
  { u"TvgStatusBar", { { u"sizegrip", u"TvgSizeGrip" } } },
  { u"TvgHudStatusBar", { { u"sizegrip", u"TvgSizeGrip" } } },
  { u"TvgGroupBox", { { u"text", u"TvgText" }, { u"background", u"TvgRectangle" } } },
  { u"TvgHudGroupBox", { { u"text", u"TvgText" }, { u"background", u"TvgRectangle" } } },
  { u"TvgSizeGrip", {} },
  { u"TvgHudSizeGrip", {} },
  { u"TvgCloseButton", {} },
  { u"TvgHudCloseButton", {} },
  { u"TvgButton", kCaption },
  { u"TvgHudButton", kCaption },
  { u"TvgRoundButton", kCaption },
  { u"TvgHudRoundButton", kCaption },
  { u"TvgCircleButton", kCaption },
  { u"TvgHudCircleButton", kCaption },
  { u"TvgSpeedButton", kCaption },
  { u"TvgHudSpeedButton", kCaption },
  { u"TvgPopupButton", kCaption },
  { u"TvgCornerButton", { { u"Background", u"TvgRectangle" }, { u"text", u"TvgText" } } },
  { u"TvgHudCornerButton", { { u"Background", u"TvgRectangle" }, { u"text", u"TvgText" } } },
  { u"TvgCheckBox", kCaption },
  { u"TvgHudCheckBox", kCaption },
  { u"TvgRadioButton", kCaption },
  { u"TvgHudRadioButton", kCaption },
  { u"TvgPathCheckBox", { { u"checkmark", u"TvgPath" }, { u"text", u"TvgText" } } },
  { u"TvgProgressBar",
    { { u"htrack", u"TvgVisualObject" },
      { u"vtrack", u"TvgVisualObject" },
      { u"hindicator", u"TvgVisualObject" },
      { u"vindicator", u"TvgVisualObject" } } },
  { u"TvgTrack", { { u"thumb", u"TvgThumb" } } },
  { u"TvgHudTrack", { { u"thumb", u"TvgThumb" } } },
  { u"TvgTrackBar", { { u"thumb", u"TvgThumb" } } },
  { u"TvgHudTrackBar", { { u"thumb", u"TvgThumb" } } },
  { u"TvgScrollBar",
    { { u"htrack", u"TvgCustomTrack" },
      { u"vtrack", u"TvgCustomTrack" },
      { u"leftbutton", u"TvgCustomButton" },
      { u"rightbutton", u"TvgCustomButton" },
      { u"topbutton", u"TvgCustomButton" },
      { u"bottombutton", u"TvgCustomButton" } } },
  { u"TvgHudScrollBar",
    { { u"htrack", u"TvgCustomTrack" },
      { u"vtrack", u"TvgCustomTrack" },
      { u"leftbutton", u"TvgCustomButton" },
      { u"rightbutton", u"TvgCustomButton" },
      { u"topbutton", u"TvgCustomButton" },
      { u"bottombutton", u"TvgCustomButton" } } },
  { u"TvgSmallScrollBar", { { u"htrack", u"TvgCustomTrack" }, { u"vtrack", u"TvgCustomTrack" } } },
  // Dials and the image, glyph and colour buttons.
  { u"TvgAngleButton", kDialParts },
  { u"TvgHudAngleButton", kDialParts },
  { u"TvgAnimatedButton",
    { { u"image", u"TvgImage" },
      { u"animhoveron", u"TvgBitmapAnimation" },
      { u"animhoveroff", u"TvgBitmapAnimation" },
      { u"animclickon", u"TvgBitmapAnimation" },
      { u"animclickoff", u"TvgBitmapAnimation" },
      { u"text", u"TvgText" } } },
  { u"TvgBitmapButton", kBitmapButtonParts },
  { u"TvgToolButton", kBitmapButtonParts },
  { u"TvgPathButton", kPathButtonParts },
  { u"TvgToolPathButton", kPathButtonParts },
  { u"TvgColorButton", { { u"fill", u"TvgShape" }, { u"text", u"TvgText" } } },
  { u"TvgSplitter", { { u"grip", u"TvgVisualObject" } } },
  { u"TvgExpander", { { u"button", u"TvgCustomButton" }, { u"checkbox", u"TvgCheckBox" }, { u"text", u"TvgText" } } },
  { u"TvgExpanderButton", {} },
  { u"TvgPopupBox", { { u"text", u"TvgText" } } },
  { u"TvgHudPopupBox", { { u"text", u"TvgText" } } },
  // List boxes and their items.
  { u"TvgListBox", kListBoxParts },
  { u"TvgHorzListBox", kListBoxParts },
  { u"TvgHudListBox", kListBoxParts },
  { u"TvgHudHorzListBox", kListBoxParts },
  { u"TvgStringListBox", kListBoxParts },
  { u"TvgHudStringListBox", kListBoxParts },
  { u"TvgListBoxItem", { { u"check", u"TvgCheckBox" }, { u"text", u"TvgText" } } },
  // Combo boxes and their lists.
  { u"TvgComboBox", { { u"content", u"TvgContent" } } },
  { u"TvgStringComboBox", { { u"content", u"TvgContent" } } },
  { u"TvgHudComboBox", { { u"content", u"TvgContent" } } },
  { u"TvgHudStringComboBox", { { u"content", u"TvgContent" } } },
  { u"TvgComboListBox", kListBoxParts },
  // The memo.
  { u"TvgMemo", kMemoParts },
  { u"TvgHudMemo", kMemoParts },
};

// A combo box's list builds its style only when it is opened.
void ApplyStyleNow(TvgControl& control) {
  // WantStyle comes before ApplyResource so the apply builds the list's style now rather than when
  // the list opens.
  if (auto* comboList = dynamic_cast<TvgComboListBox*>(&control)) comboList->WantStyle();
  control.ApplyResource();
}

bool IsOf(TObject* object, const char16_t* className) {
  // Returns false for a null object, a class name the registry does not know, or an object with no
  // class info. Otherwise the check is by inheritance, so a part of a derived class also passes.
  const TClassInfo* wanted = GetClass(className);
  return object && wanted && object->ClassInfo() && object->ClassInfo()->InheritsFrom(*wanted);
}

// Every control below object (its nested parts included) has a style copy.
void ExpectNestedControlsStyled(TvgObject& object, const std::string& where) {
  // Walks depth first over every descendant, and each control is styled before its own children
  // are walked.
  for (int i = 0; i < object.GetChildrenCount(); ++i) {
    TvgObject* child = object.GetChild(i);
    if (child->IsControl()) {
      // The static_cast relies on IsControl meaning the object is a TvgControl.
      static_cast<TvgControl*>(child)->ApplyResource();
      EXPECT_NE(static_cast<TvgControl*>(child)->GetStyleObject(), nullptr)
          << where << ": part " << platform::Utf16ToUtf8(child->ClassName()) << " has no style";
    }
    ExpectNestedControlsStyled(*child, where);
  }
}

TvgGlowEffect* FindGlow(TvgObject& object) {
  // Searches depth first in child order and returns the first glow met, or null when there is none
  // below object.
  for (int i = 0; i < object.GetChildrenCount(); ++i) {
    if (auto* glow = dynamic_cast<TvgGlowEffect*>(object.GetChild(i))) return glow;
    if (TvgGlowEffect* glow = FindGlow(*object.GetChild(i))) return glow;
  }
  return nullptr;
}

}  // namespace

TEST(DefaultStyleSheet, EveryControlClassGetsAStyleWithThePartsItsCodeLooksFor) {
  // One scene and root box hold each control while it is styled, so ApplyResource always runs
  // inside a scene.
  testing::SceneFixture scene(300, 200);
  testing::TTestBox* root = scene.AddBox(nullptr, 0, 0, 300, 200);
  for (const TStyledClass& styled : kStyledClasses) {
    const std::string name = platform::Utf16ToUtf8(styled.Class);
    const TClassInfo* info = GetClass(styled.Class);
    ASSERT_NE(info, nullptr) << name;
    // Create(nullptr) gives an unowned object, which is freed at the end of its turn so the next
    // class starts in an emptied root.
    auto* control = dynamic_cast<TvgControl*>(info->Create(nullptr));
    ASSERT_NE(control, nullptr) << name;
    root->AddObject(control);
    ApplyStyleNow(*control);
    TvgObject* style = control->GetStyleObject();
    ASSERT_NE(style, nullptr) << name;
    EXPECT_TRUE(style->IsVisual()) << name;
    // Each part must be found through the control and be of its listed class or a class derived
    // from it.
    for (const TPart& part : styled.Parts)
      EXPECT_TRUE(IsOf(control->FindResource(part.Name), part.Class))
          << name << ": part " << platform::Utf16ToUtf8(part.Name);
    // Every control inside the style copy must then have its own style too.
    ExpectNestedControlsStyled(*style, name);
    control->Free();
  }
}

TEST(DefaultStyleSheet, MenusAndTooltipsHaveTheirStylesWithTheirParts) {
  TvgObject* sheet = LoadedSheet();
  // An empty part list checks only that the style exists and is visual.
  const std::pair<const char16_t*, std::vector<TPart>> styles[] = {
    { u"menupopupstyle", {} },
    { u"menuitemstyle",
      { { u"text", u"TvgText" },
        { u"shortcut", u"TvgText" },
        { u"check", u"TvgVisualObject" },
        { u"submenu", u"TvgVisualObject" },
        { u"selection", u"TvgVisualObject" } } },
    { u"menuseparatorstyle", {} },
    { u"tooltipstyle", { { u"text", u"TvgText" } } },
  };
  for (const auto& [name, parts] : styles) {
    TvgObject* style = sheet->FindResource(name);
    ASSERT_NE(style, nullptr) << platform::Utf16ToUtf8(name);
    EXPECT_TRUE(style->IsVisual());
    for (const TPart& part : parts)
      EXPECT_TRUE(IsOf(style->FindResource(part.Name), part.Class))
          << platform::Utf16ToUtf8(name) << ": part " << platform::Utf16ToUtf8(part.Name);
  }
}

TEST(DefaultStyleSheet, AButtonLightsUnderThePointerAndDarkensWhilePressed) {
  testing::SceneFixture scene(200, 100);
  testing::TTestBox* root = scene.AddBox(nullptr, 0, 0, 200, 100);
  auto* button = new TvgButton(nullptr);
  button->SetBounds(20, 20, 100, 30);
  root->AddObject(button);
  scene.Pump();
  // The sample point (70, 35) is the centre of the button at 20, 20 with width 100 and height 30.
  const auto face = [&] { return scene.Window().PixelAt(70, 35); };
  const uint32_t normal = face();
  // Each step advances the clock 300 and pumps, so state animations have run before the pixel is
  // read.
  scene.System.Advance(300);
  scene.Pump();
  EXPECT_EQ(face(), normal);  // a new copy shows no other state on its way in
  // The point (70, 44) is still inside the button, which spans y 20 to 50.
  scene.System.MoveMouse({ 70, 44 });
  scene.System.Advance(300);
  scene.Pump();
  const uint32_t hover = face();
  EXPECT_NE(hover, normal);
  scene.System.PressMouse(platform::mbLeft, { 70, 44 });
  scene.System.Advance(300);
  scene.Pump();
  const uint32_t pressed = face();
  EXPECT_NE(pressed, hover);
  EXPECT_NE(pressed, normal);
  scene.System.ReleaseMouse(platform::mbLeft, { 70, 44 });
  scene.System.Advance(300);
  scene.Pump();
  // After release the pointer is still over the button, so it shows its hover look again.
  EXPECT_EQ(face(), hover);
}

// How far two drawings of the same rectangle differ: the largest change of
// one channel of one pixel.
int LargestChange(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // Compares only the three low bytes of each pixel and leaves the top byte out; b must hold at
  // least as many pixels as a. For 0xFF2B2B2B against 0xFF2B2B80 the low byte differs by 128 - 43
  // = 85.
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
  return largest;
}

TEST(DefaultStyleSheet, TheDefaultAndTheFocusedButtonArePlainlyMarked) {
  testing::SceneFixture scene(200, 100);
  testing::TTestBox* root = scene.AddBox(nullptr, 0, 0, 200, 100);
  auto* button = new TvgButton(nullptr);
  button->SetBounds(20, 20, 100, 28);
  root->AddObject(button);
  // Reads the button with a two-pixel margin, x 18 to 121 and y 18 to 49: 104 by 32 = 3328 pixels,
  // taken after animations have had time to run.
  const auto drawn = [&] {
    scene.System.Advance(300);
    scene.Pump();
    std::vector<uint32_t> pixels;
    for (int y = 18; y < 50; ++y)
      for (int x = 18; x < 122; ++x) pixels.push_back(scene.Window().PixelAt(x, y));
    return pixels;
  };
  const std::vector<uint32_t> plain = drawn();
  button->SetDefault(true);
  const std::vector<uint32_t> asDefault = drawn();
  // A change of 80 in one channel is the least that counts as plainly marked, and going back to
  // plain must restore the drawing exactly.
  EXPECT_GE(LargestChange(plain, asDefault), 80) << "the default button stands out";
  button->SetDefault(false);
  EXPECT_EQ(LargestChange(plain, drawn()), 0);
  button->SetFocus();
  const std::vector<uint32_t> focused = drawn();
  EXPECT_GE(LargestChange(plain, focused), 80) << "the focused button stands out";
  button->SetDefault(true);
  EXPECT_GE(LargestChange(focused, drawn()), 80) << "focused and default: both marks";
  // With focus cleared only the default mark remains, and it must draw exactly as the default-only
  // state did.
  scene.Scene->SetFocused(nullptr);
  EXPECT_EQ(LargestChange(asDefault, drawn()), 0);
  // A disabled default button, or one in a disabled parent, is pressed by
  // nothing: it looks as a disabled plain one.
  button->SetDefault(false);
  button->SetEnabled(false);
  const std::vector<uint32_t> disabled = drawn();
  button->SetDefault(true);
  // While the button is disabled the default flag changes nothing, so the drawing equals the
  // disabled plain one.
  EXPECT_EQ(LargestChange(disabled, drawn()), 0);
  button->SetEnabled(true);
  EXPECT_EQ(LargestChange(asDefault, drawn()), 0);
  // Disabling the parent box must give the same drawing as disabling the button itself.
  root->SetEnabled(false);
  EXPECT_EQ(LargestChange(disabled, drawn()), 0);
  root->SetEnabled(true);
  EXPECT_EQ(LargestChange(asDefault, drawn()), 0);
}

TEST(DefaultStyleSheet, TheFocusGlowFollowsTheFocus) {
  testing::SceneFixture scene(200, 100);
  testing::TTestBox* root = scene.AddBox(nullptr, 0, 0, 200, 100);
  auto* box = new TvgCheckBox(nullptr);
  box->SetBounds(20, 20, 120, 19);
  root->AddObject(box);
  // ApplyResource builds the style copy now, so the glow can be found in it before any drawing.
  box->ApplyResource();
  TvgGlowEffect* glow = FindGlow(*box->GetStyleObject());
  ASSERT_NE(glow, nullptr);
  // Focus switches the glow: off at first, on after SetFocus, and off again once the scene's focus
  // is cleared.
  EXPECT_FALSE(glow->GetEnabled());
  box->SetFocus();
  EXPECT_TRUE(glow->GetEnabled());
  scene.Scene->SetFocused(nullptr);
  EXPECT_FALSE(glow->GetEnabled());
}

TEST(DefaultStyleSheet, TheProgressIndicatorCoversItsShareOfTheTrack) {
  testing::SceneFixture scene(200, 60);
  testing::TTestBox* root = scene.AddBox(nullptr, 0, 0, 200, 60);
  auto* bar = new TvgProgressBar(nullptr);
  bar->SetBounds(10, 10, 104, 20);
  root->AddObject(bar);
  bar->ApplyResource();
  // With 100 of the 104 left for the indicator, the expected width is value / 100 * 100: 0 gives
  // 0, 37 gives 37 and 100 gives the full 100.
  for (float value : { 0.0f, 37.0f, 100.0f }) {
    bar->SetValue(value);
    // The indicator is looked up again after each SetValue.
    auto* indicator = AsVisual(bar->FindResource(u"hindicator"));
    ASSERT_NE(indicator, nullptr);
    // The track is 104 wide; the indicator keeps 2 free on each side.
    EXPECT_FLOAT_EQ(indicator->GetWidth(), value / 100 * 100) << value;
  }
}

TEST(DefaultStyleSheet, EveryStyleCopiesIntoAControlWithItsInnerControlsStyled) {
  testing::SceneFixture scene(300, 200);
  testing::TTestBox* root = scene.AddBox(nullptr, 0, 0, 300, 200);
  for (const char16_t* name : kTopLevelNames) {
    // grad is the one top-level object that is a brush rather than a visual tree, so it cannot
    // serve as a control's style. The duplicated droptargetstyle is tried twice.
    if (UnicodeString(name) == u"grad") continue;
    auto* control = new TvgControl(nullptr);
    control->SetBounds(10, 10, 200, 150);
    root->AddObject(control);
    // A plain TvgControl takes each named style, so every top-level style must work as a style on
    // its own, not only for its own class.
    control->SetResource(name);
    ASSERT_NE(control->GetStyleObject(), nullptr) << platform::Utf16ToUtf8(name);
    ExpectNestedControlsStyled(*control->GetStyleObject(), platform::Utf16ToUtf8(name));
    control->Free();
  }
}

// The object as text, without the names a copy does not take.
std::string UnnamedText(TvgObject& object) {
  platform::TMemoryStream binary;
  // Writes the binary form and converts it to text. The regex cuts names from object headers, so
  // "object Pages: TvgTabControl" becomes "object TvgTabControl", while names used as property
  // values stay.
  object.SaveToBinStream(binary);
  binary.SetPosition(0);
  platform::TMemoryStream text;
  ObjectBinaryToText(binary, text);
  const std::string written(text.Bytes().begin(), text.Bytes().end());
  static const std::regex objectName("object [A-Za-z0-9_]+: ");
  return std::regex_replace(written, objectName, "object ");
}

TEST(DefaultStyleSheet, EveryStyleCopiesToAnObjectThatWritesWhatItWasCopiedFrom) {
  TvgObject* sheet = LoadedSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_GT(sheet->GetChildrenCount(), 0);
  for (int i = 0; i < sheet->GetChildrenCount(); ++i) {
    TvgObject& style = *sheet->GetChild(i);
    // The copy is unowned and held with a Free deleter, so it is freed even when an expectation
    // fails.
    const std::unique_ptr<TvgObject, void (*)(TvgObject*)> copy(style.Clone(nullptr), [](TvgObject* o) { o->Free(); });
    ASSERT_NE(copy, nullptr) << platform::Utf16ToUtf8(style.GetResourceName());
    EXPECT_EQ(UnnamedText(*copy), UnnamedText(style)) << platform::Utf16ToUtf8(style.GetResourceName());
  }
}

TEST(Toolkit, ItsEndFreesTheDefaultSheetWhichTheNextNeedReadsAgain) {
  ASSERT_NE(LoadedSheet(), nullptr);
  // Stopping the toolkit must free the sheet and lower the count, and reading the sheet again must
  // bring the count back to the same number.
  const int withSheet = ResourceCount();
  StopToolkit();
  EXPECT_EQ(DefaultStyles(), nullptr);
  EXPECT_LT(ResourceCount(), withSheet);
  ASSERT_NE(LoadedSheet(), nullptr);
  EXPECT_EQ(ResourceCount(), withSheet);
}

// Every ResourceName the sheet gives, once each (A-Z folded).
void CollectNames(TvgObject& object, std::map<UnicodeString, UnicodeString>& names) {
  // Unnamed objects are skipped. Names are keyed in ASCII lower case, and emplace keeps the first
  // spelling met, so the duplicated droptargetstyle, or two names differing only in case, count
  // once.
  if (!object.GetResourceName().empty())
    names.emplace(platform::AsciiLowerCase(object.GetResourceName()), object.GetResourceName());
  for (int i = 0; i < object.GetChildrenCount(); ++i) CollectNames(*object.GetChild(i), names);
}

namespace {

using TStyleCopy = std::unique_ptr<TvgObject, void (*)(TvgObject*)>;

TStyleCopy HeldStyleCopy(TvgObject* object) {
  // The Free deleter runs only for a non-null pointer, since unique_ptr never calls its deleter
  // for null.
  return TStyleCopy(object, [](TvgObject* o) { o->Free(); });
}

// Whether every object below root is owned by it, as a reader leaves a copy.
bool AllOwnedByCopyRoot(TvgObject& root, TvgObject& object) {
  // Every descendant's owner must be root itself, not its parent within the tree; an object with
  // no children passes.
  for (int i = 0; i < object.GetChildrenCount(); ++i) {
    TvgObject& child = *object.GetChild(i);
    if (child.GetOwner() != &root || !AllOwnedByCopyRoot(root, child)) return false;
  }
  return true;
}

}  // namespace

// Styles are copied straight from the built objects: each copy must be what
// the stream round trip makes of the same style, down to the owned brushes
// and fonts and the children's order.
TEST(DefaultStyleSheet, EveryStyleCopiedDirectlyIsWhatTheStreamRoundTripMakes) {
  TvgObject* sheet = LoadedSheet();
  ASSERT_NE(sheet, nullptr);
  std::map<UnicodeString, UnicodeString> names;
  CollectNames(*sheet, names);
  // More than 150 names are required, so the loop cannot pass on a nearly empty sheet.
  ASSERT_GT(names.size(), 150u);
  testing::SceneFixture scene(300, 200);
  testing::TTestBox* owner = scene.AddBox(nullptr, 0, 0, 300, 200);
  for (const auto& [folded, name] : names) {
    TvgObject& style = *sheet->FindResource(name);
    // Both copies are owned by the box, and the held pointers free them at the end of each turn.
    const TStyleCopy direct = HeldStyleCopy(CopyObjectTree(style, owner));
    const TStyleCopy streamed = HeldStyleCopy(CloneThroughStream(style, owner));
    ASSERT_NE(direct, nullptr) << platform::Utf16ToUtf8(name);
    ASSERT_NE(streamed, nullptr) << platform::Utf16ToUtf8(name);
    // Both copies must give the same text with names stripped, have the same direct owner and the
    // same root name, and the direct copy's root must own every object below it.
    EXPECT_EQ(UnnamedText(*direct), UnnamedText(*streamed)) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(direct->GetOwner(), owner);
    EXPECT_TRUE(AllOwnedByCopyRoot(*direct, *direct)) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(direct->GetName(), streamed->GetName());
  }
}

// A lookup in a sheet just read reads only the style it needs, which must
// write what the whole sheet's object writes, and leave nothing behind in the
// resource list that a whole read would not have put there.
TEST(DefaultStyleSheet, WhatALookupReadsAloneWritesAsTheWholeSheetsObject) {
  StartToolkit();
  // The sheet is freed first so that the whole read, and the resource count it leaves, start from
  // no sheet.
  FreeDefaultStyles();
  TvgObject* whole = LoadedSheet();
  ASSERT_NE(whole, nullptr);
  const int wholeCount = ResourceCount();
  std::map<UnicodeString, UnicodeString> names;
  CollectNames(*whole, names);
  std::map<UnicodeString, std::string> expected;
  // Every style's expected text is taken from the whole sheet before any partial read happens.
  for (const auto& [folded, name] : names) expected[folded] = UnnamedText(*whole->FindResource(name));
  ASSERT_GT(names.size(), 150u);
  for (const auto& [folded, name] : names) {
    // Each name gets a fresh, unread sheet, so FindDefaultStyle reads only that style.
    FreeDefaultStyles();
    LoadDefaultStyles();
    TvgObject* found = FindDefaultStyle(name);
    ASSERT_NE(found, nullptr) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(UnnamedText(*found), expected[folded]) << platform::Utf16ToUtf8(name);
  }
  FreeDefaultStyles();
  LoadDefaultStyles();
  // Looking up every name once after a fresh load must leave the same resource count that the
  // whole read left.
  for (const auto& [folded, name] : names) FindDefaultStyle(name);
  EXPECT_EQ(ResourceCount(), wholeCount);
}

// A global lookup meets the sheet's objects where a whole read at the first
// need would have put them: after older namesakes, before newer ones.
TEST(DefaultStyleSheet, AGlobalLookupFindsTheSheetWhereAWholeReadWouldHavePutIt) {
  struct TCase {
    const char* Name;
    bool Older;      // a namesake made before the sheet is read
    bool ReadFirst;  // a control's lookup read the style first
    bool Newer;      // a namesake made after
    bool Whole;      // the whole sheet asked for before the lookup
    bool Churn;      // many objects made and freed meanwhile: the list is compacted
  };
  // In each case the found object is the newer namesake when one is made, otherwise the sheet's
  // own buttonstyle, and never the copy read for a control.
  const TCase cases[] = {
    { "an older namesake: the sheet's", true, false, false, false, false },
    { "an older namesake, the style read for a control: the sheet's", true, true, false, false, false },
    { "an older namesake, the list compacted: the sheet's", true, false, false, false, true },
    { "a newer namesake: the newer", false, false, true, false, false },
    { "the style read for a control, a newer namesake: the newer", false, true, true, false, false },
    { "a newer namesake, then the whole sheet: the newer", false, false, true, true, false },
  };
  // Makes an unowned brush object named buttonstyle; each case frees the ones it made.
  const auto namesake = [] {
    auto* made = new TvgBrushObject(nullptr);
    made->SetResourceName(u"buttonstyle");
    return made;
  };
  StartToolkit();
  for (const TCase& c : cases) {
    FreeDefaultStyles();
    TvgObject* older = c.Older ? namesake() : nullptr;
    LoadDefaultStyles();
    TvgObject* readFirst = c.ReadFirst ? FindDefaultStyle(u"buttonstyle") : nullptr;
    if (c.Churn) {
      std::vector<TvgObject*> churn;
      // A thousand objects are made and freed so the resource list holds many freed entries while
      // the lookup runs.
      for (int i = 0; i < 1000; ++i) churn.push_back(new TvgBrushObject(nullptr));
      for (TvgObject* made : churn) made->Free();
    }
    TvgObject* newer = c.Newer ? namesake() : nullptr;
    // DefaultStyles is called here only to force the whole sheet to be read before the lookup.
    if (c.Whole) DefaultStyles();
    TvgObject* found = FindResource(u"buttonstyle");
    EXPECT_EQ(found, c.Newer ? newer : DefaultStyles()->FindResource(u"buttonstyle")) << c.Name;
    if (readFirst) EXPECT_NE(found, readFirst) << c.Name;
    for (TvgObject* made : { older, newer })
      if (made) made->Free();
  }
}

TEST(Toolkit, ItsEndAlsoFreesTheStylesReadForLookups) {
  StartToolkit();
  LoadDefaultStyles();
  // Held through a weak reference, so the test can see the style freed without keeping a dangling
  // pointer.
  const TWeakRef<TvgObject> style(FindDefaultStyle(u"buttonstyle"));
  ASSERT_TRUE(style);
  StopToolkit();
  // StopToolkit frees the looked-up style and clears the reference. Lookups then return null until
  // the toolkit is started and the styles are loaded again.
  EXPECT_FALSE(style);
  EXPECT_EQ(FindDefaultStyle(u"buttonstyle"), nullptr);
  StartToolkit();
  LoadDefaultStyles();
  EXPECT_NE(FindDefaultStyle(u"buttonstyle"), nullptr);
}

namespace {

// Control classes that take no style by design, each with its reason.
const std::map<std::u16string, const char*> kUnstyledByDesign = {
  { u"TvgControl", "the base of every control; streams name only its descendants" },
  { u"TvgTextControl", "an abstract base of the captioned controls" },
  { u"TvgCustomButton", "an abstract base of the push buttons" },
  { u"TvgCustomTrack", "an abstract base of the tracks" },
  { u"TvgThumb", "a part inside a track's style, which brings its look" },
  { u"TvgSelectionItem", "the selection marker inside list and tree styles, which bring its look" },
  { u"TvgPopup", "a bare container: it shows the objects it holds" },
  { u"TvgBitmapStateButton", "paints its four pictures itself" },
  { u"TvgWindow", "streamable only as the base of the HUD window, whose style it takes there" },
  { u"TvgColorBox", "paints its swatch itself" },
  { u"TvgColorQuad", "paints its square itself" },
  { u"TvgColorPicker", "paints its hue strip itself" },
  { u"TvgGradientEdit", "paints its bar and stops itself" },
  { u"TvgAniIndicator", "paints its ring itself" },
};

}  // namespace

// Every control class a stream can name finds a style in the default sheet,
// by its Resource or by the class-name rule, unless it paints itself.
TEST(DefaultStyleSheet, EveryRegisteredControlClassFindsItsStyle) {
  testing::SceneFixture scene(300, 200);
  testing::TTestBox* root = scene.AddBox(nullptr, 0, 0, 300, 200);
  const TClassInfo& controlClass = Classes().Of<TvgControl>();
  int checked = 0;
  for (const TClassInfo* info : Classes().RegisteredClasses()) {
    // Classes that are not controls, and classes that cannot be created, are skipped.
    if (!info->InheritsFrom(controlClass) || !info->CanCreate()) continue;
    const std::string name = platform::Utf16ToUtf8(info->Name());
    auto* control = dynamic_cast<TvgControl*>(info->Create(nullptr));
    ASSERT_NE(control, nullptr) << name;
    root->AddObject(control);
    // Exempt classes are still created, added and styled; only their style check is skipped.
    ApplyStyleNow(*control);
    const bool exempt = kUnstyledByDesign.count(std::u16string(info->Name())) > 0;
    if (!exempt) {
      EXPECT_NE(control->GetStyleObject(), nullptr) << name << " has no style in the default sheet";
      ++checked;
    }
    control->Free();
  }
  // More than 50 classes must be checked, so a registry missing most controls cannot pass.
  EXPECT_GT(checked, 50);
}

}  // namespace scene
