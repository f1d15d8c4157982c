/*
 * Tests for the window, picture and state-button controls, run in a control scene whose style
 * sheet is parsed from the text in kWindowSheet. WindowScene installs that sheet, so styled
 * controls find their parts by resource name ('caption', 'close', 'text', 'image'). PictureScene
 * builds on it with an image control that logs change and load-error events, and it writes a 200 x
 * 100 PNG into a temporary folder. The tests cover palette categories, the close-button event,
 * caption sizing and hiding, the close side after a stream round trip, picture fitting and state
 * pictures, and loading by file, chooser and drag.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgBitmapStateButton.h"
#include "scene/controls/TvgCloseButton.h"
#include "scene/controls/TvgImageControl.h"
#include "scene/controls/TvgWindow.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/shapes/TvgImage.h"
#include "scene/styles/TvgResources.h"
#include "tests/scene/controls/ControlFixtures.h"
#include "tests/support/TempFolder.h"

namespace scene::testing {
namespace {

// Styles of the window frame and the picture control with the parts their code drives.
const char16_t* const kWindowSheet =
    u"object TvgLayout\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'hudwindowstyle'\r\n"
    u"    object TvgRectangle\r\n"
    u"      ResourceName = 'back'\r\n"
    u"      Align = vaContents\r\n"
    u"      object TvgRectangle\r\n"
    u"        ResourceName = 'caption'\r\n"
    u"        Align = vaTop\r\n"
    u"      end\r\n"
    u"    end\r\n"
    u"    object TvgRectangle\r\n"
    u"      ResourceName = 'stroke'\r\n"
    u"      Align = vaContents\r\n"
    u"      object TvgLayout\r\n"
    u"        Align = vaTop\r\n"
    u"        Height = 20\r\n"
    u"        object TvgCloseButton\r\n"
    u"          ResourceName = 'close'\r\n"
    u"          Align = vaRight\r\n"
    u"          Width = 20\r\n"
    u"        end\r\n"
    u"        object TvgText\r\n"
    u"          ResourceName = 'text'\r\n"
    u"          Align = vaClient\r\n"
    u"        end\r\n"
    u"      end\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"  object TvgLayout\r\n"
    u"    ResourceName = 'imagecontrolstyle'\r\n"
    u"    object TvgImage\r\n"
    u"      ResourceName = 'image'\r\n"
    u"      Align = vaClient\r\n"
    u"      Padding.Rect = '(4,4,4,4)'\r\n"
    u"      HitTest = False\r\n"
    u"    end\r\n"
    u"  end\r\n"
    u"end\r\n";

// A control scene whose sheet holds the window and picture styles.
struct WindowScene : ControlScene {
  // The sheet is created with Form as its owner, so nothing here deletes it. The style is set in
  // the constructor, so every control a test adds afterwards is styled from this sheet.
  WindowScene() {
    auto* sheet = new TvgResources(Form);
    TvgWideStringList lines;
    lines.SetTextStr(kWindowSheet);
    sheet->SetResource(&lines);
    Scene->SetStyle(sheet);
  }
};

// Scans the palette in order and returns the category of the first entry whose class name is equal
// under ==. It returns "-" when the class has no palette entry, which lets a test tell a class
// that streams can name from one the palette offers.
std::string CategoryOf(std::u16string_view className) {
  for (const TPaletteEntry& entry : Classes().ObjectList())
    if (entry.Class->Name() == className) return platform::Utf16ToUtf8(entry.Category);
  return "-";
}

// Each entry is checked two ways: GetClass must resolve the name, and the palette must list the
// class under the given category.
TEST(WindowControls, PopupsPicturesAndWindowsAreOfferedInTheirCategories) {
  StartControlTests();
  const std::pair<const char16_t*, const char*> entries[] = {
    { u"TvgPopup", "Popup" },           { u"TvgMessagePopup", "Popup" },
    { u"TvgImageControl", "Controls" }, { u"TvgBitmapStateButton", "Buttons" },
    { u"TvgHudWindow", "HUD" },         { u"TvgBackground", "Windows" },
  };
  for (const auto& [name, category] : entries) {
    EXPECT_NE(GetClass(name), nullptr) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(CategoryOf(name), category) << platform::Utf16ToUtf8(name);
  }
  // A stream cannot name the plain layer window.
  EXPECT_EQ(GetClass(u"TvgLayerWindow"), nullptr);
  // TvgPopupMenu can be named by a stream, yet it has no palette entry, so CategoryOf falls back
  // to "-".
  EXPECT_NE(GetClass(u"TvgPopupMenu"), nullptr);
  EXPECT_EQ(CategoryOf(u"TvgPopupMenu"), "-");
}

TEST(WindowControls, AWindowsCloseButtonRaisesOnCloseClickInsteadOfClosingTheHost) {
  WindowScene s;
  auto* window = s.Add<TvgHudWindow>(20, 20, 200, 150, "Hud");
  window->SetOnCloseClick(s.Log.OnClick());
  window->SetResource(window->GetResource());
  auto* close = dynamic_cast<TvgCloseButton*>(window->FindResource(u"close"));
  ASSERT_NE(close, nullptr);
  // Click takes scene coordinates, and the part sits inside a window placed at 20,20. The part's
  // local centre is therefore converted with LocalToAbsolute before the click.
  const TvgPoint centre = close->LocalToAbsolute({ close->GetWidth() / 2, close->GetHeight() / 2 });
  s.Click(centre.X, centre.Y);
  EXPECT_EQ(s.Log.Take(), ".Click");  // raised by the (unnamed) close part
  // The form receiving no close query shows that the click went to OnCloseClick instead of closing
  // the host.
  EXPECT_EQ(s.Form->CloseQueries, 0);
}

TEST(WindowControls, AHudWindowSizesItsCaptionFromTheStrokeAndHidesIt) {
  WindowScene s;
  auto* window = s.Add<TvgHudWindow>(20, 20, 200, 150, "Hud");
  window->SetStrokeThickness(3);
  TvgVisualObject* caption = AsVisual(window->FindResource(u"caption"));
  ASSERT_NE(caption, nullptr);
  // The sheet gives the layout that holds the close button and the text a height of 20. With a
  // stroke thickness of 3, the caption is expected to be 20 + 3 = 23.
  EXPECT_EQ(caption->GetHeight(), 23);
  // Turning the caption off must hide the caption band and also the text and close parts inside
  // the stroke.
  window->SetShowCaption(false);
  for (const char16_t* part : { u"caption", u"text", u"close" }) {
    TvgVisualObject* object = AsVisual(window->FindResource(part));
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->GetVisible()) << platform::Utf16ToUtf8(part);
  }
}

// The close button's side survives a save and a load, either side.
TEST(WindowControls, AHudWindowKeepsItsCloseButtonSideThroughAStream) {
  // For each side, a window is saved inside a root layout and read back through
  // CreateObjectFromStream, and the copy's first child must be the window with the same side.
  StartControlTests();
  for (const TvgCloseAlign side : { vgButtonAlignLeft, vgButtonAlignRight }) {
    // Objects are released with Free() through a custom deleter rather than with delete.
    const std::unique_ptr<TvgLayout, void (*)(TvgLayout*)> root(new TvgLayout(nullptr),
                                                                [](TvgLayout* l) { l->Free(); });
    auto* window = new TvgHudWindow(nullptr);
    window->SetButtonAlign(side);
    root->AddObject(window);
    platform::TMemoryStream stream;
    root->SaveToStream(stream);
    // The stream is rewound after writing so that reading starts at the saved root.
    stream.SetPosition(0);
    // CreateObjectFromStream may return null, so the deleter checks for null and the test asserts
    // before it uses the copy.
    const std::unique_ptr<TvgObject, void (*)(TvgObject*)> copy(CreateObjectFromStream(nullptr, stream),
                                                                [](TvgObject* o) {
                                                                  if (o) o->Free();
                                                                });
    ASSERT_NE(copy, nullptr);
    auto* read = dynamic_cast<TvgHudWindow*>(copy->GetChild(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetButtonAlign(), side);
  }
}

// The button is 64 x 64. A 200 x 100 picture is scaled by 64/200 to 64 x 32 and centred vertically
// at (64 - 32) / 2 = 16, which gives 0,16,64,48. A 16 x 16 picture is not enlarged and is centred
// at (64 - 16) / 2 = 24, which gives 24,24,40,40. Both rectangles are in the button's own
// coordinates.
TEST(BitmapStateButton, LargePicturesShrinkToFitAndSmallOnesStayCentred) {
  ControlScene s;
  auto* button = s.Add<TvgBitmapStateButton>(10, 10, 64, 64, "State");
  button->GetBitmap()->SetSize(200, 100);
  EXPECT_EQ(button->PictureRect(*button->GetBitmap()), (TvgRect { 0, 16, 64, 48 }));
  button->GetBitmap()->SetSize(16, 16);
  EXPECT_EQ(button->PictureRect(*button->GetBitmap()), (TvgRect { 24, 24, 40, 40 }));
}

// The point 40,40 lies inside the button, which spans 10 to 74. At rest the plain picture is
// shown, under the pointer the hot one, and while pressed the down one.
TEST(BitmapStateButton, ShowsTheHotDownAndDisabledPictures) {
  ControlScene s;
  auto* button = s.Add<TvgBitmapStateButton>(10, 10, 64, 64, "State");
  EXPECT_EQ(&button->CurrentPicture(), button->GetBitmap());
  s.Hover(40, 40);
  EXPECT_EQ(&button->CurrentPicture(), button->GetBitmapHot());
  s.Press(40, 40);
  EXPECT_EQ(&button->CurrentPicture(), button->GetBitmapDown());
  s.Release(40, 40);
  // After the release the pointer is still over the button, and the disabled picture has not been
  // sized yet, so the hot picture is the one expected.
  button->SetEnabled(false);
  EXPECT_EQ(&button->CurrentPicture(), button->GetBitmapHot());  // a 1 x 1 disabled picture is not used
  button->GetBitmapDisabled()->SetSize(8, 8);
  EXPECT_EQ(&button->CurrentPicture(), button->GetBitmapDisabled());
}

// The names of the files an image control could not load.
struct ErrorLog : TObject {
  // Only the file name is kept, so the expectations do not depend on where the temporary folder
  // lives.
  void LoadError(TObject*, const UnicodeString& file) {
    names.push_back(std::filesystem::path(platform::Utf16ToUtf8(file)).filename().string());
  }
  std::vector<std::string> names;
};

// An image control whose "image" part is 50 x 50, and picture files.
struct PictureScene : WindowScene {
  // The control is 58 x 58, and the sheet pads its 'image' part by 4 on each side, so the part is
  // 58 - 8 = 50 square. Image comes from a dynamic_cast and can be null, which is why the tests
  // assert on it.
  PictureScene() {
    Control = Add<TvgImageControl>(10, 10, 58, 58, "Picture");
    Control->SetOnChange(Log.OnChange());
    Control->SetOnLoadError(TvgImageControl::TLoadErrorEvent::Bind<&ErrorLog::LoadError>(&Errors));
    Image = dynamic_cast<TvgImage*>(Control->FindResource(u"image"));
    // The source picture is 200 x 100. The tests recognise a successful load by a bitmap width of
    // 200.
    TvgBitmap picture(200, 100);
    picture.FillColor(0xFF336699);
    Png = Files.Path() / "picture.png";
    picture.SaveToFile(platform::Utf8ToUtf16Lenient(Png.string()));
  }
  // Copies the PNG under the given name, or creates an empty folder of that name when folder is
  // true. It returns the path as UTF-16 for the control's loaders.
  UnicodeString Copy(const char* name, bool folder = false) {
    const std::filesystem::path path = Files.Path() / name;
    if (folder) std::filesystem::create_directory(path);
    else std::filesystem::copy_file(Png, path);
    return platform::Utf8ToUtf16Lenient(path.string());
  }
  testing_support::TempFolder Files;
  std::filesystem::path Png;
  TvgImageControl* Control;
  TvgImage* Image;
  ErrorLog Errors;
};

// SetBounds fixes the part at 50 x 50, and Log.Take() drops the events raised during setup, so
// only the change from loading remains. The control keeps the full 200 x 100 picture, while the
// part holds a copy scaled by 50/200 to 50 x 25.
TEST(ImageControl, ThePartHoldsACopyReducedToItsSize) {
  PictureScene s;
  ASSERT_NE(s.Image, nullptr);
  s.Image->SetBounds(4, 4, 50, 50);
  s.Log.Take();
  ASSERT_TRUE(s.Control->LoadFile(platform::Utf8ToUtf16Lenient(s.Png.string())));
  EXPECT_EQ(s.Control->GetBitmap()->GetWidth(), 200);
  EXPECT_EQ(s.Image->GetBitmap()->GetWidth(), 50);
  EXPECT_EQ(s.Image->GetBitmap()->GetHeight(), 25);
  EXPECT_EQ(s.Log.Take(), "Picture.Change");
}

TEST(ImageControl, FilesAreTakenByTheirExactExtensionAndBadOnesAreReportedNotThrown) {
  PictureScene s;
  struct Case {
    const char* name;
    bool folder;
    bool taken;
  };
  // Only the exact lower-case ".png" file is taken. An upper-case or shortened extension, a folder
  // with a PNG name and a file that is not a picture must each be refused.
  const Case cases[] = {
    { "lower.png", false, true },  { "upper.PNG", false, false },  { "part.pn", false, false },
    { "folder.png", true, false }, { "broken.png", false, false },
  };
  // The broken file is written directly, since Copy would copy the valid PNG. The loop therefore
  // builds its path by hand rather than calling Copy.
  s.Files.WriteFile("broken.png", "not a picture");
  for (const Case& c : cases) {
    const UnicodeString file = std::string_view(c.name) == "broken.png"
                                   ? platform::Utf8ToUtf16Lenient((s.Files.Path() / c.name).string())
                                   : s.Copy(c.name, c.folder);
    // A 3 x 3 bitmap marks the state before each load: a refused file must leave it at width 3 and
    // log exactly one file name.
    s.Control->GetBitmap()->SetSize(3, 3);
    s.Errors.names.clear();
    EXPECT_EQ(s.Control->LoadFile(file), c.taken) << c.name;
    EXPECT_EQ(s.Control->GetBitmap()->GetWidth(), c.taken ? 200 : 3) << c.name;
    EXPECT_EQ(s.Errors.names.size(), c.taken ? 0u : 1u) << c.name;
  }
  // Dragging: only a file it would take, or a picture object, is accepted.
  TvgDragObject drag;
  // The same flag is reused for every DragOver call. The refused upper-case drop expects false, so
  // each call writes the flag.
  bool accept = false;
  drag.Files = { s.Copy("drop.png") };
  s.Control->DragOver(drag, {}, accept);
  EXPECT_TRUE(accept);
  drag.Files = { s.Copy("DROP.PNG") };
  s.Control->DragOver(drag, {}, accept);
  EXPECT_FALSE(accept);
  TvgImage source(nullptr);
  source.GetBitmap()->SetSize(7, 5);
  // Clearing the drag object removes the earlier file list, so only the picture source decides
  // whether the drop is accepted. Dropping it copies the source's 7 x 5 bitmap.
  drag = {};
  drag.Source = &source;
  s.Control->DragOver(drag, {}, accept);
  EXPECT_TRUE(accept);
  s.Control->DragDrop(drag, {});
  EXPECT_EQ(s.Control->GetBitmap()->GetWidth(), 7);
}

TEST(ImageControl, AClickLoadsTheFileTheChooserGives) {
  PictureScene s;
  UnicodeString offered;
  const UnicodeString file = platform::Utf8ToUtf16Lenient(s.Png.string());
  // The chooser replaces the file dialog. It records the filter it is offered and returns the test
  // PNG.
  s.Control->SetFileChooser([&](const UnicodeString& types) -> std::optional<UnicodeString> {
    offered = types;
    return file;
  });
  // The control spans 10 to 68, so 39,39 is its centre: (10 + 68) / 2 = 39.
  s.Click(39, 39);
  EXPECT_EQ(offered, u"*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.ico;*.jps;*.image");
  EXPECT_EQ(s.Control->GetBitmap()->GetWidth(), 200);
}

}  // namespace
}  // namespace scene::testing
