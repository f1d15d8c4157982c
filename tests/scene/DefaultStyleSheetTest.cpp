#include <gtest/gtest.h>

#include <set>
#include <string>

#include "scene/DefaultStyles.h"
#include "scene/Toolkit.h"
#include "scene/TvgBackground.h"
#include "scene/TvgBrushObject.h"

// The default style sheet the program carries (resources/styles/DefaultStyle.txt).

namespace scene {
namespace {

// Every top-level name the sheet is to hold, in stream order ("droptargetstyle" twice).
const char16_t* const kTopLevelNames[] = {
    u"thumbbarstyle", u"scrollbarvtrackstyle", u"scrollbarhtrackstyle", u"scrollbarleftbutton",
    u"scrollbarrightbutton", u"scrollbartopbutton", u"scrollbarbottombutton", u"hthumbstyle", u"vthumbstyle",
    u"trackstyle", u"trackbarstyle", u"scrollbarstyle", u"smallscrollbarhtrackstyle", u"smallscrollbarvtrackstyle",
    u"smallscrollbarstyle", u"scrollboxstyle", u"framedscrollboxstyle", u"messagepopupstyle", u"toolbuttonstyle",
    u"toolpathbuttonstyle", u"backgroundstyle", u"panelstyle", u"statusbarstyle", u"toolbarstyle",
    u"expandercheckboxstyle", u"expanderstyle", u"groupboxstyle", u"imagecontrolstyle", u"buttonstyle",
    u"popupbuttonstyle", u"roundbuttonstyle", u"circlebuttonstyle", u"colorbuttonstyle", u"cornerbuttonstyle",
    u"bitmapbuttonstyle", u"pathbuttonstyle", u"speedbuttonstyle", u"anglebuttonstyle", u"splitterstyle",
    u"textboxstyle", u"roundtextboxstyle", u"spinboxstyle", u"popupboxstyle", u"memostyle", u"numberboxstyle",
    u"labelstyle", u"valuelabelstyle", u"listboxstyle", u"listboxitemstyle", u"imagelistboxitemstyle",
    u"tabitemstyle", u"checkboxstyle", u"pathcheckboxstyle", u"radiobuttonstyle", u"progressbarstyle",
    u"sizegripstyle", u"combolistboxstyle", u"comboboxstyle", u"CloseButtonStyle", u"expanderbuttonstyle",
    u"treeviewstyle", u"treeviewitemstyle", u"treeviewexpanderbuttonstyle", u"gridstyle", u"tabcontrolstyle",
    u"droptargetstyle", u"hudtrackbarstyle", u"hudnumberboxstyle", u"hudtextboxstyle", u"hudroundtextboxstyle",
    u"hudspinboxstyle", u"hudmemostyle", u"hudscrollbarstyle", u"hudwindowstyle", u"hudSizeGripStyle",
    u"hudCloseButtonStyle", u"hudlabelstyle", u"hudbuttonstyle", u"hudroundbuttonstyle", u"hudcirclebuttonstyle",
    u"hudcornerbuttonstyle", u"hudcheckboxstyle", u"hudradiobuttonstyle", u"hudgroupboxstyle", u"hudpopupboxstyle",
    u"hudanglebuttonstyle", u"hudthumbbarstyle", u"hudscrollbarvtrackstyle", u"hudscrollbarhtrackstyle",
    u"hudscrollbarleftbutton", u"hudscrollbarrightbutton", u"hudscrollbartopbutton", u"hudscrollbarbottombutton",
    u"grad", u"hudhthumbstyle", u"hudvthumbstyle", u"hudcomboboxstyle", u"hudcombolistboxstyle", u"hudtrackstyle",
    u"hudtabcontrolstyle", u"hudtabitemstyle", u"hudstatusbarstyle", u"hudpanelstyle", u"hudlistboxstyle",
    u"hudlistboxitemstyle", u"droptargetstyle", u"iconconfirmation", u"iconinformation", u"iconwarning",
    u"iconerror", u"iphonebuttonstyle", u"animatedbuttonstyle", u"propertyitemstyle",
};

TvgObject* LoadedSheet() {
  StartToolkit();
  LoadDefaultStyles();
  return DefaultStyles();
}

}  // namespace

TEST(DefaultStyleSheet, IsABackgroundWithTheNamedTopLevelStyles) {
  ASSERT_EQ(std::size(kTopLevelNames), 113u);
  auto* root = dynamic_cast<TvgBackground*>(LoadedSheet());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetWidth(), 556);
  EXPECT_EQ(root->GetHeight(), 551);
  EXPECT_EQ(root->GetFill()->GetStyle(), vgBrushSolid);
  EXPECT_EQ(root->GetFill()->GetSolidColor(), 0xFF2B2B2Bu);

  std::set<std::u16string> known(std::begin(kTopLevelNames), std::end(kTopLevelNames));
  for (int i = 0; i < root->GetChildrenCount(); ++i) {
    const UnicodeString& name = root->GetChild(i)->GetResourceName();
    EXPECT_TRUE(known.count(name)) << "unexpected top-level object " << platform::Utf16ToUtf8(name);
  }
  EXPECT_NE(dynamic_cast<TvgBrushObject*>(root->FindResource(u"grad")), nullptr);
}

}  // namespace scene
