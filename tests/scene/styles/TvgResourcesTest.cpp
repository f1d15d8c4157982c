/*
 * Tests a style sheet component whose text lines are parsed into a tree of objects. It covers how
 * each registered scene is told of every change, lookup by resource name within one sheet and
 * across all live sheets, binary streaming, and loading from text and files. SetSheet feeds text
 * through the lines setter. WidthOf reads the width of a found shape and gives -1 when nothing is
 * found. TextForm and WriteComponent produce the streamed forms that the tests compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Streams.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/styles/TvgResources.h"
#include "scene/visual/TvgVisualObject.h"
#include "tests/scene/styles/StyleTestSetup.h"
#include "tests/scene/support/FakeScene.h"
#include "tests/scene/support/TestClasses.h"
#include "tests/support/TempFolder.h"

using namespace scene;
using namespace scene::testing;
using platform::TMemoryStream;
using testing_support::TempFolder;

namespace {

class TvgResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartStyleTests(); }
};

// A sheet with two top-level styles; the first holds a nested "text" part.
const char16_t* const kSheet =
    u"object TTestShape\r\n"
    u"  object TTestShape\r\n"
    u"    ResourceName = 'buttonstyle'\r\n"
    u"    Width = 80\r\n"
    u"    object TTestShape\r\n"
    u"      ResourceName = 'text'\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TTestShape\r\n"
    u"    ResourceName = 'text'\r\n"
    u"    Width = 7\r\n"
    u"  end\r\n"
    u"end\r\n";

// The text is split into a local line list and handed to SetResource; the tests below show that
// this rebuilds the root and tells each registration of a scene once, even when the text does not
// parse.
void SetSheet(TvgResources& sheet, std::u16string_view text) {
  TvgWideStringList lines;
  lines.SetTextStr(text);
  sheet.SetResource(&lines);
}

// -1 marks a null result; a found object is cast to TTestShape without a check, so every resource
// looked up here must be a TTestShape.
int WidthOf(TvgObject* object) { return object ? static_cast<TTestShape*>(object)->GetWidth() : -1; }

// The object's own stream output is returned as bytes, so two trees can be compared as strings.
std::string TextForm(TvgObject& object) {
  TMemoryStream text;
  object.SaveToStream(text);
  return std::string(text.Bytes().begin(), text.Bytes().end());
}

// The writer lives in its own block so it is destroyed before the bytes are taken from the stream.
std::vector<uint8_t> WriteComponent(TComponent& component) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(&component);
  }
  return stream.TakeBytes();
}

}  // namespace

// A scene added twice is registered twice, so one SetSheet raises its count by 2 while other,
// added once, gets 1.
TEST_F(TvgResourcesTest, LinesBuildTheSheetAndTellEveryRegisteredScene) {
  TvgResources sheet(nullptr);
  TFakeScene scene;
  TFakeScene other;
  sheet.AddSceneUpdater(&scene);
  sheet.AddSceneUpdater(&scene);  // twice: told twice
  sheet.AddSceneUpdater(&other);
  SetSheet(sheet, kSheet);
  ASSERT_NE(sheet.GetRoot(), nullptr);
  EXPECT_EQ(scene.Updates, 2);
  EXPECT_EQ(other.Updates, 1);

  // One of the two registrations of scene remains, so the next sheet moves scene from 2 to 3 and
  // leaves other at 1.
  sheet.RemoveSceneUpdater(&scene);  // the first of two
  sheet.RemoveSceneUpdater(&other);
  SetSheet(sheet, u"object TTestShape\r\nend\r\n");
  EXPECT_EQ(scene.Updates, 3);
  EXPECT_EQ(other.Updates, 1);
}

// Lookup ignores case, searches children depth-first, and never matches the root itself, even when
// the root carries the requested name.
TEST_F(TvgResourcesTest, FindResourceSearchesDepthFirstAndNeverTheRoot) {
  TvgResources sheet(nullptr);
  SetSheet(sheet, kSheet);
  TvgObject* root = sheet.GetRoot();
  root->SetResourceName(u"root");
  struct TCase {
    const char16_t* Name;
    int Width;  // -1: nothing found
  };
  // For "text", the first top-level style is searched into before the second one, so its nested
  // part (no Width set, hence 0) wins over the top-level 'text' with Width 7; an empty name and
  // the prefix "buttonstyl" find nothing.
  for (const TCase& c : { TCase { u"ButtonStyle", 80 }, TCase { u"BUTTONSTYLE", 80 },
                          TCase { u"text", 0 },  // nested in an earlier style: found before the top-level one
                          TCase { u"root", -1 }, TCase { u"", -1 }, TCase { u"buttonstyl", -1 } })
    EXPECT_EQ(WidthOf(root->FindResource(c.Name)), c.Width) << platform::Utf16ToUtf8(c.Name);
}

// The free FindResource looks through every live sheet: the newest one wins, a destroyed sheet
// drops out, and an object whose stored flag is cleared is skipped.
TEST_F(TvgResourcesTest, GlobalFindResourcePrefersTheNewestSheet) {
  TvgResources first(nullptr);
  SetSheet(first, kSheet);
  {
    TvgResources second(nullptr);
    SetSheet(second,
             u"object TTestShape\r\n  object TTestShape\r\n    ResourceName = 'buttonstyle'\r\n"
             u"    Width = 99\r\n  end\r\nend\r\n");
    EXPECT_EQ(WidthOf(FindResource(u"buttonstyle")), 99);
  }
  EXPECT_EQ(WidthOf(FindResource(u"buttonstyle")), 80);  // the second sheet's objects went with it
  first.GetRoot()->FindResource(u"buttonstyle")->SetStored(false);
  EXPECT_EQ(WidthOf(FindResource(u"buttonstyle")), -1);  // copies that are not stored are never found
}

// Each loop pass sets a valid sheet and then a bad one, and both calls notify, so 4 texts give 8
// updates; an unknown class, a cut-off property, plain garbage and empty text all leave no root.
TEST_F(TvgResourcesTest, TextThatDoesNotParseLeavesNoRootButStillTellsTheScenes) {
  TvgResources sheet(nullptr);
  SetSheet(sheet, kSheet);
  TFakeScene scene;
  sheet.AddSceneUpdater(&scene);
  for (const char16_t* text :
       { u"object TNoSuchClass\r\nend\r\n", u"object TTestShape\r\n  Width = \r\n", u"garbage", u"" }) {
    SetSheet(sheet, kSheet);
    SetSheet(sheet, text);
    EXPECT_EQ(sheet.GetRoot(), nullptr) << platform::Utf16ToUtf8(text);
  }
  EXPECT_EQ(scene.Updates, 8);
}

// The streamed form carries the object tree, not the lines; reading it rebuilds the root (same
// text form), tells the scene once and leaves the line list empty.
TEST_F(TvgResourcesTest, ResourcesBinRoundTrip) {
  TvgResources sheet(nullptr);
  SetSheet(sheet, kSheet);
  TMemoryStream stream(WriteComponent(sheet));

  TvgResources read(nullptr);
  TFakeScene scene;
  read.AddSceneUpdater(&scene);
  TReader(stream).ReadRootComponent(&read);
  ASSERT_NE(read.GetRoot(), nullptr);
  EXPECT_EQ(TextForm(*read.GetRoot()), TextForm(*sheet.GetRoot()));
  EXPECT_EQ(read.GetResource()->GetCount(), 0);  // the lines are not stored
  EXPECT_EQ(scene.Updates, 1);

  // An empty sheet writes no blob; a blob that does not parse leaves no root.
  TvgResources empty(nullptr);
  TMemoryStream emptyStream(WriteComponent(empty));
  TMemoryStream text;
  ObjectBinaryToText(emptyStream, text);
  // An empty sheet's text form has no properties at all, so no ResourcesBin blob is written.
  EXPECT_EQ(std::string(text.Bytes().begin(), text.Bytes().end()), "object TvgResources\r\nend\r\n");

  const std::string corrupt = "object TvgResources\r\n  ResourcesBin = {\r\n    54504630FF}\r\nend\r\n";
  TMemoryStream corruptText(corrupt.data(), corrupt.size());
  TMemoryStream corruptBinary;
  ObjectTextToBinary(corruptText, corruptBinary);
  corruptBinary.SetPosition(0);
  // Reading the unparsable blob clears the root that was read before, and still tells the scene,
  // moving its count to 2.
  TReader(corruptBinary).ReadRootComponent(&read);
  EXPECT_EQ(read.GetRoot(), nullptr);
  EXPECT_EQ(scene.Updates, 2);
}

// Clearing the lines drops the root; after a reload, FillStrings writes the root's text form back
// into the lines, which then match the text taken before the clear.
TEST_F(TvgResourcesTest, FillStringsAndBinaryFile) {
  TempFolder folder;
  TvgResources sheet(nullptr);
  SetSheet(sheet, kSheet);
  const std::string before = TextForm(*sheet.GetRoot());
  sheet.GetResource()->Clear();  // no root now
  EXPECT_EQ(sheet.GetRoot(), nullptr);
  SetSheet(sheet, kSheet);
  sheet.FillStrings();
  ASSERT_NE(sheet.GetRoot(), nullptr);
  EXPECT_EQ(platform::Utf16ToUtf8(sheet.GetResource()->GetTextStr()), before);

  sheet.SaveToBinFile(folder.Path() / "sheet.bin");
  TMemoryStream file;
  file.LoadFromFile(folder.Path() / "sheet.bin");
  EXPECT_TRUE(IsBinaryComponentStream(file));
}

// The file starts with a UTF-8 byte order mark ahead of the sheet text; loading it builds the root
// and tells the scene once.
TEST_F(TvgResourcesTest, FileNameReadsATextSheet) {
  TempFolder folder;
  const auto path = folder.WriteFile("sheet.style", "\xEF\xBB\xBF" + platform::Utf16ToUtf8(kSheet));
  TvgResources sheet(nullptr);
  TFakeScene scene;
  sheet.AddSceneUpdater(&scene);
  sheet.SetFileName(platform::Utf8ToUtf16(path.string()));
  ASSERT_NE(sheet.GetRoot(), nullptr);
  EXPECT_EQ(WidthOf(sheet.GetRoot()->FindResource(u"buttonstyle")), 80);
  EXPECT_EQ(scene.Updates, 1);

  // A missing file changes nothing: the old root stays and no scene is told.
  sheet.SetFileName(platform::Utf8ToUtf16((folder.Path() / "missing.style").string()));
  EXPECT_NE(sheet.GetRoot(), nullptr);  // no file: the sheet stays
  EXPECT_EQ(scene.Updates, 1);
}

// DesignHide = True in the sheet text is not kept after loading, neither on the root nor on the
// nested part found by name.
TEST_F(TvgResourcesTest, PartsHiddenAtDesignTimeShowInALoadedSheet) {
  TvgResources sheet(nullptr);
  SetSheet(sheet,
           u"object TvgLayout\r\n  DesignHide = True\r\n  object TvgLayout\r\n    ResourceName = 'a'\r\n"
           u"    DesignHide = True\r\n  end\r\nend\r\n");
  auto* root = dynamic_cast<TvgVisualObject*>(sheet.GetRoot());
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->GetDesignHide());
  EXPECT_FALSE(static_cast<TvgVisualObject*>(root->FindResource(u"a"))->GetDesignHide());
}
