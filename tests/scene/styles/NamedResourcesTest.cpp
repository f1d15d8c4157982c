/*
 * Tests the named resource holders for brushes, bitmaps and paths. It covers how a holder's
 * resource name follows its name, what a new holder contains, and how brushes and bitmaps set to a
 * resource name find a live holder and drop it when the holder is destroyed. It also checks that a
 * sheet read from text yields holders found by name, and that the holder classes are registered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/Streams.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TvgPathObject.h"
#include "scene/styles/TvgBitmapObject.h"
#include "scene/styles/TvgBrushObject.h"
#include "scene/styles/TvgResources.h"
#include "tests/scene/styles/StyleTestSetup.h"

using namespace scene;
using namespace scene::testing;

namespace {

class NamedResourcesTest : public ::testing::Test {
 protected:
  // Registration runs once, so each later test reuses the classes already registered.
  void SetUp() override { StartStyleTests(); }
};

// Any holder type built from a null pointer and offering SetName and GetResourceName can run this
// rename check.
template <class T>
void CheckRenaming() {
  T holder(nullptr);
  holder.SetName(u"grad");
  EXPECT_EQ(holder.GetResourceName(), u"grad");
  holder.SetName(u"other");
  EXPECT_EQ(holder.GetResourceName(), u"grad");  // only an empty ResourceName follows the name
}

}  // namespace

TEST_F(NamedResourcesTest, ARenamedHolderTakesItsFirstNameAsResourceName) {
  CheckRenaming<TvgBrushObject>();
  CheckRenaming<TvgBitmapObject>();
  CheckRenaming<TvgPathObject>();
  // A resource name set before any name is never replaced by a later rename.
  TvgBrushObject named(nullptr);
  named.SetResourceName(u"kept");
  named.SetName(u"newname");
  EXPECT_EQ(named.GetResourceName(), u"kept");
}

TEST_F(NamedResourcesTest, HoldersStartAsAWhiteSolidBrushAndAOnePixelBitmap) {
  TvgBrushObject brush(nullptr);
  EXPECT_EQ(brush.GetBrush()->GetStyle(), vgBrushSolid);
  EXPECT_EQ(brush.GetBrush()->GetSolidColor(), 0xFFFFFFFFu);
  TvgBitmapObject bitmap(nullptr);
  EXPECT_EQ(bitmap.GetBitmap()->GetWidth(), 1);
  EXPECT_EQ(bitmap.GetBitmap()->GetHeight(), 1);
  // The setters copy, they never take the argument.
  TvgBrush red(vgBrushSolid, 0xFFFF0000);
  brush.SetBrush(&red);
  EXPECT_EQ(brush.GetBrush()->GetSolidColor(), 0xFFFF0000u);
  // The colour matches but the address differs, so SetBrush copied into the holder's own brush.
  EXPECT_NE(brush.GetBrush(), &red);
}

TEST_F(NamedResourcesTest, BrushesFindTheirHolderAndForgetItWhenItGoes) {
  TvgBrush brush(vgBrushSolid, 0xFF000000);
  // With the style set to vgBrushResource, the brush looks its holder up by resource name; no
  // holder exists yet, so the lookup yields null.
  brush.SetStyle(vgBrushResource);
  brush.GetResource()->SetResourceName(u"Accent");
  EXPECT_EQ(brush.GetResource()->GetBrush(), nullptr);  // no holder yet

  // The holder is named "accent" while the brush asked for "Accent", so the lookup ignores case.
  auto holder = std::make_unique<TvgBrushObject>(nullptr);
  holder->SetResourceName(u"accent");
  holder->GetBrush()->SetSolidColor(0xFF3366CC);
  EXPECT_EQ(brush.GetResource()->GetBrush(), holder->GetBrush());
  EXPECT_EQ(brush.GetSolidColor(), 0xFF3366CCu);
  // Destroying the holder must clear the brush's link to it.
  holder.reset();
  EXPECT_EQ(brush.GetResource()->GetResource(), nullptr);
}

TEST_F(NamedResourcesTest, BitmapsFindTheirHolderAndForgetItWhenItGoes) {
  TvgBitmap bitmap(1, 1);
  bitmap.SetResourceName(u"logo");
  auto holder = std::make_unique<TvgBitmapObject>(nullptr);
  // Only the plain name is set here; by the rename rule it also becomes the resource name "logo".
  holder->SetName(u"logo");
  holder->GetBitmap()->SetSize(4, 3);
  ASSERT_EQ(bitmap.GetBitmap(), holder->GetBitmap());
  holder.reset();
  EXPECT_EQ(bitmap.GetResource(), nullptr);
}

TEST_F(NamedResourcesTest, ASheetCarriesNamedBrushesThroughItsText) {
  TvgResources sheet(nullptr);
  TvgWideStringList lines;
  // The outer object becomes the sheet's root, and each inner holder becomes findable by its
  // ResourceName.
  lines.SetTextStr(
      u"object TvgBrushObject\r\n"
      u"  object TvgBrushObject\r\n"
      u"    ResourceName = 'grad'\r\n"
      u"    Brush.Style = vgBrushSolid\r\n"
      u"    Brush.Color = '#FF102030'\r\n"
      u"  end\r\n"
      u"  object TvgBitmapObject\r\n"
      u"    ResourceName = 'icon'\r\n"
      u"  end\r\n"
      u"end\r\n");
  sheet.SetResource(&lines);
  ASSERT_NE(sheet.GetRoot(), nullptr);
  // The global search ignores case, so "GRAD" finds the holder named 'grad'.
  auto* grad = dynamic_cast<TvgBrushObject*>(FindResource(u"GRAD"));
  ASSERT_NE(grad, nullptr);
  EXPECT_EQ(grad->GetBrush()->GetSolidColor(), 0xFF102030u);
  EXPECT_NE(dynamic_cast<TvgBitmapObject*>(FindResource(u"icon")), nullptr);
}

TEST_F(NamedResourcesTest, TheHoldersAreOfferedUnderResources) {
  int found = 0;
  for (const TPaletteEntry& entry : Classes().ObjectList())
    if (entry.Category == u"Resources") ++found;
  EXPECT_EQ(found, 3);
  // Class lookup ignores case too, as the lowercase first name shows; UTF-8 is only for the
  // failure message.
  for (const char16_t* name : { u"tvgbrushobject", u"TvgBitmapObject", u"TvgPathObject", u"TvgResources", u"TvgLang" })
    EXPECT_NE(GetClass(name), nullptr) << platform::Utf16ToUtf8(name);
}
