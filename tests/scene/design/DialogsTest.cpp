// The toolkit's own dialogs: the file window lists folders and the files of
// the chosen type, enters folders and refuses what cannot be opened or saved;
// the text, colour and font windows hand back what the user chose only on OK.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Streams.h"
#include "platform/window/headless/HeadlessWindow.h"
#include "scene/controls/TvgImageControl.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgNumberBox.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/ObjectText.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/FileListing.h"
#include "scene/design/OpenFileDialog.h"
#include "scene/design/SaveFileDialog.h"
#include "scene/design/StandardColorDialog.h"
#include "scene/design/TextInputDialog.h"
#include "scene/design/TvgColorDialogForm.h"
#include "scene/design/TvgFontDialogForm.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/drawing/TvgFont.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgScene.h"
#include "tests/scene/design/DesignFixture.h"
#include "tests/scene/design/FakeDialogs.h"
#include "tests/support/TempFolder.h"

namespace scene {
namespace {

namespace fs = std::filesystem;

// A listing becomes its plain file names in the listed order, with "/" after folders, so it
// compares directly with vectors such as {"pictures/", "A.PNG", "b.png"}.
std::vector<std::string> Names(const std::vector<TFileEntry>& entries) {
  std::vector<std::string> names;
  for (const TFileEntry& entry : entries) names.push_back(entry.path.filename().string() + (entry.folder ? "/" : ""));
  return names;
}

class Dialogs : public ::testing::Test, public testing::DesignFixture {
 protected:
  Dialogs() {
    // The files are empty because these tests look only at names. The last write makes the
    // pictures folder that the open-window tests enter.
    folder.WriteFile("b.png", "");
    folder.WriteFile("A.PNG", "");
    folder.WriteFile("notes.txt", "");
    folder.WriteFile(".hidden.png", "");
    folder.WriteFile("pictures/inner.png", "");
  }
  // This dereferences the modal form unchecked, so it is for use while a dialog runs its modal
  // loop, as in the WhenIdle steps.
  TForm& Modal() { return *App.ModalForm(); }
  // Text typed into a box and committed, as Enter does.
  void Type(std::u16string_view box, std::u16string_view text) {
    // SetText alone leaves the dialog unaware of the text; Change runs the box's change handling,
    // so the dialog sees the new text.
    auto& textBox = DesignPart<TvgTextBox>(Modal(), box);
    textBox.SetText(UnicodeString(text));
    textBox.Change();
  }
  // The file windows put a refusal here, such as "No such file: missing.png", and stay open.
  UnicodeString Status() { return DesignPart<TvgLabel>(Modal(), u"statusLabel").GetText(); }

  testing_support::TempFolder folder;
  // The single pattern "*.png" also matches "A.PNG" in the listing test, so case does not matter.
  const TFileFilter pngs { u"PNG images", { u"*.png" } };
};

TEST_F(Dialogs, AFolderListsItsFoldersFirstThenTheFilesOfTheType) {
  struct Case {
    const char* name;
    const TFileFilter* filter;
    std::vector<std::string> expected;
  };
  const TFileFilter everything { u"All files", { u"*" } };
  // In each case the folder comes before the files. The "*" filter still drops ".hidden.png"; only
  // a null filter lists it.
  const Case cases[] = {
    { "PNG images, any case, no hidden file", &pngs, { "pictures/", "A.PNG", "b.png" } },
    { "all files", &everything, { "pictures/", "A.PNG", "b.png", "notes.txt" } },
    { "no filter", nullptr, { "pictures/", ".hidden.png", "A.PNG", "b.png", "notes.txt" } },
  };
  for (const Case& c : cases) {
    std::error_code error;
    // ListFolder reports failure through the error code, so each listing here must leave it clear.
    EXPECT_EQ(Names(ListFolder(folder.Path(), c.filter, error)), c.expected) << c.name;
    EXPECT_FALSE(error) << c.name;
  }
  // A folder that does not exist gives an empty list and sets the error instead of throwing.
  std::error_code error;
  EXPECT_TRUE(ListFolder(folder.Path() / "missing", &pngs, error).empty());
  EXPECT_TRUE(error);
}

TEST_F(Dialogs, TheOpenWindowEntersAFolderAndChoosesOnlyAFileThatExists) {
  UnicodeString refusal;
  // The steps are queued before Execute opens the window and run inside its modal loop.
  WhenIdle([&] {
    // A folder's name with OK enters that folder instead of closing the window. The next name is
    // then taken inside pictures.
    Type(u"fileNameBox", u"pictures");
    Click(Modal(), u"btnOK");
    Type(u"fileNameBox", u"missing.png");
    // The window refuses a missing file, stays open and leaves the status read on the next line.
    Click(Modal(), u"btnOK");
    refusal = Status();
    Type(u"fileNameBox", u"inner.png");
    Click(Modal(), u"btnOK");
  });
  const std::optional<fs::path> chosen =
      MakeToolkitOpenFileDialog()->Execute({ u"Open", folder.Path(), u"", { pngs }, u"" });
  ASSERT_TRUE(chosen);
  // The result lies under pictures, which proves that "inner.png" was resolved against the folder
  // entered, not the starting one.
  EXPECT_EQ(*chosen, folder.Path() / "pictures" / "inner.png");
  EXPECT_EQ(refusal, u"No such file: missing.png");
}

// doubleClick finds the row by its shown text, with folders ending in "/". It aims 10 pixels in
// from the row's left edge at its middle height and converts that point to screen coordinates. It
// then sends two press and release pairs, pumping messages after each. It returns false when no
// row shows that text.
TEST_F(Dialogs, ADoubleClickOnAFolderEntersItAndOnAFileChoosesIt) {
  // Two presses and releases on a row of the list, as the mouse sends them.
  const auto doubleClick = [&](std::u16string_view text) {
    auto& list = DesignPart<TvgListBox>(Modal(), u"fileList");
    for (int i = 0; i < list.GetCount(); ++i) {
      if (list.GetItem(i)->GetText() != text) continue;
      const TvgRect r = list.GetItem(i)->GetAbsoluteRect();
      const TvgPoint p = Modal().GetScene()->LocalToScreen({ r.Left + 10, (r.Top + r.Bottom) / 2 });
      const platform::IntPoint at { int(p.X), int(p.Y) };
      for (int press = 0; press < 2; ++press) {
        System.PressMouse(platform::mbLeft, at);
        System.ReleaseMouse(platform::mbLeft, at);
        System.ProcessMessages();
      }
      return true;
    }
    return false;
  };
  bool found = false;
  WhenIdle([&] {
    // && stops early, so the file's row is only looked for after the folder's double click has
    // entered pictures.
    found = doubleClick(u"pictures/") && doubleClick(u"inner.png");
    // If a double click missed, the window would still be open; cancelling it lets Execute return
    // so the checks below can fail.
    if (Modal().GetModalResult() == mrNone) Modal().SetModalResult(mrCancel);
  });
  const std::optional<fs::path> chosen =
      MakeToolkitOpenFileDialog()->Execute({ u"Open", folder.Path(), u"", { pngs }, u"" });
  EXPECT_TRUE(found) << "the folder's or the file's row is not listed";
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, folder.Path() / "pictures" / "inner.png");
}

// A click on an image control opens the toolkit's open window on the
// picture types, and the chosen file becomes its picture.
TEST_F(Dialogs, AnImageControlsClickChoosesItsPictureInTheOpenWindow) {
  // The streamed layout is a 200 by 100 form whose scene holds a background filling it, with a 60
  // by 60 image control at (10,10).
  static constexpr char kLayout[] = R"(object Host: TForm
  ClientWidth = 200
  ClientHeight = 100
  object HostScene: TvgScene
    object Root: TvgBackground
      Align = vaClient
      object Picture: TvgImageControl
        Position.Point = '(10,10)'
        Width = 60
        Height = 60
      end
    end
  end
end
)";
  // The literal's terminating zero is left out of the stream.
  platform::TMemoryStream text(kLayout, sizeof kLayout - 1), binary;
  ObjectTextToBinary(text, binary);
  TForm host(nullptr);
  host.ReadLayout(binary.Bytes());
  // The picture is 30 by 20, a size unlike the control's, so the checked size can only come from
  // loading this file.
  TvgBitmap picture(30, 20);
  picture.FillColor(0xFF336699);
  picture.SaveToFile(platform::Utf8ToUtf16Lenient((folder.Path() / "pictures" / "photo.png").string()));
  host.Show();
  System.ProcessMessages();

  UnicodeString filter;
  WhenIdle([&] {
    // Nothing is typed unless the open window is showing.
    if (!App.ModalForm()) return;
    filter = DesignPart<TvgPopupBox>(Modal(), u"filterBox").GetText();
    // A full path is typed, so the folder the window starts in does not matter.
    Type(u"fileNameBox", platform::Utf8ToUtf16Lenient((folder.Path() / "pictures" / "photo.png").string()));
    Click(Modal(), u"btnOK");
  });
  // The click runs the open window modally and returns after OK; the filter read inside it must
  // have been "Images".
  Click(host, u"Picture");
  EXPECT_EQ(filter, u"Images");
  const TvgBitmap& chosen = *DesignPart<TvgImageControl>(host, u"Picture").GetBitmap();
  EXPECT_EQ(chosen.GetWidth(), 30);
  EXPECT_EQ(chosen.GetHeight(), 20);
}

TEST_F(Dialogs, TheSaveWindowAddsTheExtensionAndNeedsAnExistingFolder) {
  UnicodeString refusal;
  WhenIdle([&] {
    // The folder "nowhere" does not exist, so this name is refused with a message starting "No
    // such folder:" and the window stays open.
    Type(u"fileNameBox", u"nowhere/out");
    Click(Modal(), u"btnOK");
    refusal = Status();
    // The plain name "out" gets the default ".png" added, giving out.png in the starting folder.
    Type(u"fileNameBox", u"out");
    Click(Modal(), u"btnOK");
  });
  const std::optional<fs::path> chosen =
      MakeToolkitSaveFileDialog()->Execute({ u"Save", folder.Path(), u"", { pngs }, u".png" });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, folder.Path() / "out.png");
  // The first 15 characters are exactly "No such folder:", so the folder's name that follows is
  // not compared.
  EXPECT_EQ(refusal.substr(0, 15), u"No such folder:");
  WhenIdle([&] { Click(Modal(), u"btnCancel"); });
  // Cancel gives no path, even though the window opened with the name "kept" filled in.
  EXPECT_FALSE(MakeToolkitSaveFileDialog()->Execute({ u"Save", folder.Path(), u"kept", { pngs }, u".png" }));
}

TEST_F(Dialogs, TheTextWindowHandsBackTheTextOnlyOnOk) {
  // Each pass starts from "Brush1". OK replaces it with the typed text and Execute returns true;
  // Cancel returns false and leaves the caller's text as it was.
  for (const bool confirm : { true, false }) {
    UnicodeString text = u"Brush1";
    WhenIdle([&] {
      Type(u"textBox", u"Highlight");
      Click(Modal(), confirm ? u"btnOK" : u"btnCancel");
    });
    EXPECT_EQ(MakeToolkitTextInputDialog()->Execute(u"New", u"Name:", text), confirm);
    EXPECT_EQ(text, confirm ? u"Highlight" : u"Brush1");
  }
}

TEST_F(Dialogs, TheColourWindowPicksAnOpaqueColourFromItsText) {
  auto dialog = MakeToolkitColorDialog();
  // The toolkit's window has a real component behind it, unlike the fake colour dialog.
  ASSERT_NE(dialog->GetDialogComponent(), nullptr);
  UnicodeString shownAtStart;
  WhenIdle([&] {
    shownAtStart = DesignPart<TvgTextBox>(Modal(), u"hexBox").GetText();
    Type(u"hexBox", u"#FF102030");
    Click(Modal(), u"btnOK");
  });
  // The colour goes in with its top byte zero and is shown as "#FFFF0000". The confirmed
  // "#FF102030" comes back as 0x00102030, again with its top byte zero.
  TvgColor color = 0x00FF0000;
  ASSERT_TRUE(dialog->Execute(color, {}));
  EXPECT_EQ(shownAtStart, u"#FFFF0000");
  EXPECT_EQ(color, 0x00102030u);
}

// The colour window's two handlers keep each other from echoing; one that
// fails (here: a window without its parts) leaves neither of them deaf.
TEST_F(Dialogs, AColourHandlerThatFailedLeavesBothAnsweringTheNextChange) {
  using Handler = void (TvgColorDialogForm::*)(TObject*);
  const Handler quad = &TvgColorDialogForm::colorQuadChange;
  const Handler hex = &TvgColorDialogForm::hexBoxChange;
  for (const auto& [first, next] : { std::pair { quad, hex }, std::pair { hex, quad } }) {
    // This form is built without ReadDesignLayout, so it has none of its parts and each handler is
    // expected to throw.
    TvgColorDialogForm form(nullptr);
    EXPECT_THROW((form.*first)(nullptr), platform::Exception);
    // Expecting a throw here checks that the second handler actually ran its body after the first
    // had failed.
    EXPECT_THROW((form.*next)(nullptr), platform::Exception) << "the next change was not handled";
  }
}

TEST_F(Dialogs, TheFontWindowWritesFamilySizeAndStyle) {
  TvgFontDialogForm form(nullptr);
  ReadDesignLayout(form, u"TVGFONTDIALOG");
  TvgFont font;
  font.SetFamily(u"Unknown Sans");
  // "Unknown Sans" is not among the two known families, so it is added as a first row and
  // selected: Unknown Sans, Alpha, Beta.
  form.Prepare(font, { u"Alpha", u"Beta" });
  auto& families = DesignPart<TvgListBox>(form, u"familyList");
  EXPECT_EQ(families.GetCount(), 3) << "the current family is offered even when fontconfig does not know it";
  EXPECT_EQ(families.GetItemIndex(), 0);
  // Index 2 is "Beta", following the order above.
  families.SetItemIndex(2);
  DesignPart<TvgNumberBox>(form, u"sizeBox").SetValue(14);
  // The style box's item index is the style's enum value.
  DesignPart<TvgPopupBox>(form, u"styleBox").SetItemIndex(int(vgFontBold));
  // TakeChoice writes family, size and style into the font; the sample text already uses the
  // chosen family.
  form.TakeChoice(font);
  EXPECT_EQ(font.GetFamily(), u"Beta");
  EXPECT_EQ(font.GetSize(), 14);
  EXPECT_EQ(font.GetStyle(), vgFontBold);
  EXPECT_EQ(DesignPart<TvgText>(form, u"sampleText").GetFont()->GetFamily(), u"Beta");
  // A known family is offered once and shown selected.
  TvgFontDialogForm again(nullptr);
  ReadDesignLayout(again, u"TVGFONTDIALOG");
  // The font is now "Beta", a known family, so no row is added and Beta is the second of two rows.
  again.Prepare(font, { u"Alpha", u"Beta" });
  auto& list = DesignPart<TvgListBox>(again, u"familyList");
  EXPECT_EQ(list.GetItemIndex(), 1);
  ASSERT_NE(list.GetItem(1), nullptr);
  EXPECT_TRUE(list.GetItem(1)->GetIsSelected());
  EXPECT_EQ(list.GetCount(), 2);
}

class FontWindow : public Dialogs {
 protected:
  // The window is shown and pumped once, so its parts have positions and pixels before a test
  // reads them.
  FontWindow() {
    ReadDesignLayout(form, u"TVGFONTDIALOG");
    form.Prepare(TvgFont(), { u"Alpha", u"Beta" });
    form.Show();
    System.ProcessMessages();
  }
  // The cast holds only on the headless platform, whose window lets tests read drawn pixels.
  platform::HeadlessWindow& Window() { return static_cast<platform::HeadlessWindow&>(*form.GetScene()->GetWindow()); }
  platform::IntPoint Centre(std::u16string_view name) {
    const TvgRect r = DesignPart<TvgVisualObject>(form, name).GetAbsoluteRect();
    const TvgPoint p = form.GetScene()->LocalToScreen({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
    return { int(p.X), int(p.Y) };
  }
  // A key press and release; text is the character the press produces, empty for keys such as End
  // and Return.
  void Key(uint16_t key, TShiftState shift = {}, std::u16string_view text = {}) {
    System.PressKey(key, shift, text);
    System.ReleaseKey(key, shift);
  }

  TvgFontDialogForm form { nullptr };
};

TEST_F(FontWindow, CtrlASelectsTheWholeSizeToTypeOverAndEnterTakesIt) {
  auto& size = DesignPart<TvgNumberBox>(form, u"sizeBox");
  size.SetValue(11);
  // The form is hidden so that ShowModal below can show it again modally; the queued steps run
  // inside that modal loop.
  form.Hide();
  WhenIdle([&] {
    const platform::IntPoint at = Centre(u"sizeBox");
    System.MoveMouse(at);
    System.PressMouse(platform::mbLeft, at);
    System.ReleaseMouse(platform::mbLeft, at);
    ASSERT_TRUE(size.GetIsFocused());
    // After End the caret sits behind "11". Selecting everything makes "2" and "4" replace it,
    // giving 24 rather than 1124.
    Key(platform::vk::End);
    // Ctrl+A as the keyboard sends it: the key, then its control character.
    const char16_t controlA = 1;
    Key(platform::vk::LetterA, { platform::ssCtrl }, std::u16string_view(&controlA, 1));
    // Key code 0 with text sends only a typed character.
    Key(0, {}, u"2");
    Key(0, {}, u"4");
    // Enter is the OK button's.
    Key(platform::vk::Return);
    // If Enter did not close the window, it is cancelled so ShowModal returns and the check fails
    // instead of waiting.
    if (form.GetModalResult() == mrNone) form.SetModalResult(mrCancel);
  });
  ASSERT_EQ(form.ShowModal(), mrOk);
  TvgFont chosen;
  form.TakeChoice(chosen);
  EXPECT_EQ(chosen.GetSize(), 24);
}

TEST_F(FontWindow, ALargeSampleStaysInsideItsFrame) {
  // Every pixel outside the sample's frame and the size box, at two sizes.
  const auto outside = [&] {
    form.GetScene()->Draw();
    System.ProcessMessages();
    const TvgRect frame = DesignPart<TvgVisualObject>(form, u"sampleFrame").GetAbsoluteRect();
    const TvgRect box = DesignPart<TvgVisualObject>(form, u"sizeBox").GetAbsoluteRect();
    const auto in = [](const TvgRect& r, int x, int y) {
      return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    };
    std::vector<uint32_t> pixels;
    for (int y = 0; y < form.GetScene()->GetHeight(); ++y)
      for (int x = 0; x < form.GetScene()->GetWidth(); ++x)
        if (!in(frame, x, y) && !in(box, x, y)) pixels.push_back(Window().PixelAt(x, y));
    return pixels;
  };
  const std::vector<uint32_t> small = outside();
  DesignPart<TvgNumberBox>(form, u"sizeBox").SetValue(400);
  // SetValue alone does not run the form's handler here, so it is called directly to give the
  // sample size 400.
  form.sizeBoxChange(nullptr);
  ASSERT_EQ(DesignPart<TvgText>(form, u"sampleText").GetFont()->GetSize(), 400);
  EXPECT_TRUE(outside() == small) << "the sample paints over the window";
}

TEST_F(FontWindow, TheChosenFamilyStaysMarkedWhileTheSizeIsTyped) {
  auto& families = DesignPart<TvgListBox>(form, u"familyList");
  ASSERT_GE(families.GetCount(), 2);
  ASSERT_EQ(families.GetItemIndex(), 0);
  // A click on the size box moves the focus away from the family list before the rows are drawn.
  const platform::IntPoint at = Centre(u"sizeBox");
  System.MoveMouse(at);
  System.PressMouse(platform::mbLeft, at);
  System.ReleaseMouse(platform::mbLeft, at);
  ASSERT_TRUE(DesignPart<TvgNumberBox>(form, u"sizeBox").GetIsFocused());
  form.GetScene()->Draw();
  System.ProcessMessages();
  // A spot right of the names, in the chosen row and in the one below it.
  const auto spot = [&](int index) {
    const TvgRect r = families.GetItem(index)->GetAbsoluteRect();
    return Window().PixelAt(int(r.Right) - 12, int((r.Top + r.Bottom) / 2));
  };
  EXPECT_NE(spot(0), spot(1)) << "the chosen family looks like any other once the list loses the focus";
}

}  // namespace
}  // namespace scene

namespace scene {
namespace {

TEST(DesignDialogs, FakesTakeTheToolkitsPlaceForTheirLifetime) {
  {
    // The fakes replace the toolkit dialogs only within this block.
    testing::FakeDialogs fakes;
    fakes.textAnswers.push_back(u"Brush7");
    UnicodeString text;
    EXPECT_TRUE(DesignDialogs().textInput()->Execute(u"New", u"Name:", text));
    EXPECT_EQ(text, u"Brush7");
    // The answer queue is now empty, so the second call cancels; both prompts are still recorded.
    EXPECT_FALSE(DesignDialogs().textInput()->Execute(u"New", u"Name:", text)) << "no answer left: cancelled";
    EXPECT_EQ(fakes.textPrompts.size(), 2u);
    fakes.saveAnswers.push_back(std::filesystem::path("/tmp/x.png"));
    EXPECT_EQ(DesignDialogs().saveFile()->Execute({}), std::filesystem::path("/tmp/x.png"));
  }
  using Maker = std::unique_ptr<IvgTextInputDialog> (*)();
  const Maker* restored = DesignDialogs().textInput.target<Maker>();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(*restored, &MakeToolkitTextInputDialog);
}

}  // namespace
}  // namespace scene
