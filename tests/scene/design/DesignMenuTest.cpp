// The design popup menu on a scene in design mode: its items for each kind of
// selection and what each does, with a recording designer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgListBox.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/TvgDesignMenu.h"
#include "scene/design/TvgTabOrderEditor.h"
#include "scene/styles/TvgControl.h"
#include "scene/styles/TvgResources.h"
#include "tests/scene/support/DesignSceneFixture.h"
#include "tests/support/TempFolder.h"

namespace scene::testing {
namespace {

using platform::Utf16ToUtf8;

// Answers the open-file dialog with a fixed choice.
struct FixedChoice : IvgOpenFileDialog {
  // Holds a reference rather than a copy, so each Execute answers with whatever the test last
  // stored in MenuScene::Choice, even after the dialog factory was set up.
  explicit FixedChoice(std::optional<std::filesystem::path>& choice) : Choice(choice) {}
  std::optional<std::filesystem::path> Execute(const TFileDialogOptions&) override { return Choice; }
  std::optional<std::filesystem::path>& Choice;
};

// Adds to the design scene a menu to build and choose from, and replaces the open-file dialog with
// FixedChoice for as long as the scene lives.
struct MenuScene : DesignScene {
  // The top-level captions of the menu for the current selection.
  std::vector<std::string> TopCaptions() {
    // Each call builds a fresh menu from the scene's current selection and state, so the captions
    // always match the latest SetSelected.
    TvgPopupMenu* menu = Menu.Build(*Scene);
    std::vector<std::string> captions;
    for (int i = 0; i < menu->GetItems()->GetCount(); ++i)
      captions.push_back(Utf16ToUtf8(menu->GetItems()->GetItem(i)->GetDisplayCaption()));
    return captions;
  }
  // Rebuilds before looking up, so the item reflects the current selection and snap settings; a
  // path names submenus with slashes, as in "Grid/Snap to grid".
  TvgMenuItem* Item(std::u16string_view path) {
    Menu.Build(*Scene);
    return Menu.FindItem(path);
  }
  // Chooses the item at a path of the menu built for the current selection.
  void Choose(std::u16string_view path) {
    TvgMenuItem* item = Item(path);
    // An ASSERT inside a void helper returns only from Choose, not from the calling test; the
    // message names the path that was not found.
    ASSERT_NE(item, nullptr) << Utf16ToUtf8(std::u16string(path));
    Menu.GetMenu()->Choose(item);
  }

  std::optional<std::filesystem::path> Choice;
  // Choice is declared before Dialogs, and the factory captures this, so each open-file request
  // reads the member.
  TScopedDesignDialogs Dialogs { TDesignDialogs {
      .openFile = [this] { return std::unique_ptr<IvgOpenFileDialog>(std::make_unique<FixedChoice>(Choice)); } } };
  TvgDesignMenu Menu;
};

TEST(DesignMenu, TheItemsFollowTheSelection) {
  MenuScene m;
  TTestBox* box = m.Add(m.Root, 10, 10, 40, 40, "Box");
  auto* button = new TvgButton(&m.Form);
  button->SetName(u"Button");
  m.Root->AddObject(button);
  auto* list = new TvgListBox(&m.Form);
  list->SetName(u"List");
  m.Root->AddObject(list);
  const std::vector<std::string> always { "Add object", "Delete object", "Load From File..." };
  const std::vector<std::string> tail { "Order", "Edit", "Grid" };
  // Concatenates the caption groups in order, so each case below reads as common items plus the
  // items that its kind of selection adds.
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Case {
    TvgVisualObject* selected;
    std::vector<std::string> items;
  };
  // An empty selection gives only the common items. A plain box adds hiding, and a button adds the
  // style and tab-order items. A list box also puts "Add ListBoxItem" before everything else.
  const Case cases[] = {
    { nullptr, join({ always, tail }) },
    { box, join({ always, { "Hide in Design-time" }, tail }) },
    { button, join({ always,
                     { "Hide in Design-time", "Edit Default Style...", "Edit Custom Style...", "Tab Order..." },
                     tail }) },
    { list, join({ { "Add ListBoxItem" },
                   always,
                   { "Hide in Design-time", "Edit Default Style...", "Edit Custom Style...", "Tab Order..." },
                   tail }) },
  };
  for (const Case& c : cases) {
    // Labels any failure with the selected object's name, or "nothing" for an empty selection.
    SCOPED_TRACE(c.selected ? Utf16ToUtf8(c.selected->GetName()) : "nothing");
    m.Scene->SetSelected(c.selected);
    EXPECT_EQ(m.TopCaptions(), c.items);
  }
}

TEST(DesignMenu, ARightPressOnAnotherObjectOpensTheMenuOfThatObject) {
  MenuScene m;
  // The right press looks for this global menu; it is reset at the end because it points into m,
  // which the test destroys.
  vgDesignMenu = &m.Menu;
  TTestBox* box = m.Add(m.Root, 10, 10, 40, 40, "Box");
  auto* list = new TvgListBox(&m.Form);
  list->SetName(u"List");
  list->SetBounds(100, 10, 80, 80);
  m.Root->AddObject(list);
  // Watches the list so the test can see it freed after "Delete object".
  const TWeakRef<TvgListBox> doomed(list);
  // The box spans 10 to 50 on both axes, so a click at 30,30 selects it; 140,50 then lies inside
  // the list's 100 to 180 by 10 to 90.
  m.Click(30, 30);
  ASSERT_EQ(m.Scene->GetSelected(), box);
  m.Press(140, 50, {}, platform::mbRight);
  m.Release(140, 50, {}, platform::mbRight);
  EXPECT_EQ(m.Scene->GetSelected(), list);
  ASSERT_NE(m.Menu.GetMenu(), nullptr);
  EXPECT_TRUE(m.Menu.GetMenu()->IsOpen());
  // The list's own items, and what they do goes to the list.
  EXPECT_NE(m.Menu.FindItem(u"Add ListBoxItem"), nullptr);
  EXPECT_NE(m.Menu.FindItem(u"Tab Order..."), nullptr);
  // Delete acts on the list the right press selected, not on the box that was selected before it.
  m.Menu.GetMenu()->Choose(m.Menu.FindItem(u"Delete object"));
  EXPECT_FALSE(doomed);
  EXPECT_EQ(box->GetParent(), m.Root);
  vgDesignMenu = nullptr;
}

TEST(DesignMenu, TheGridItemsShowAndSwitchTheSnapping) {
  struct Case {
    bool grid, lines;
    bool snapChecked, linesChecked, offChecked;
  };
  // The three snap items act as a group: in each case exactly one of them is checked, the one
  // matching the grid and lines flags.
  for (const Case c : { Case { true, false, true, false, false }, Case { false, true, false, true, false },
                        Case { false, false, false, false, true } }) {
    MenuScene m;
    m.Scene->Design().SetSnapToGrid(c.grid);
    m.Scene->Design().SetSnapToLines(c.lines);
    EXPECT_EQ(m.Item(u"Grid/Snap to grid")->GetChecked(), c.snapChecked);
    EXPECT_EQ(m.Item(u"Grid/Snap to lines")->GetChecked(), c.linesChecked);
    EXPECT_EQ(m.Item(u"Grid/Snap disabled")->GetChecked(), c.offChecked);
  }
  MenuScene m;
  // Take returns the calls recorded so far and clears the record, so the count below covers only
  // the four choices that follow.
  m.Designer.Take();
  m.Choose(u"Grid/Snap to grid");
  EXPECT_TRUE(m.Scene->Design().GetSnapToGrid());
  EXPECT_FALSE(m.Scene->Design().GetSnapToLines());
  m.Choose(u"Grid/Snap disabled");
  EXPECT_FALSE(m.Scene->Design().GetSnapToGrid());
  EXPECT_FALSE(m.Scene->Design().GetSnapToLines());
  m.Choose(u"Grid/Show snap grid");
  EXPECT_TRUE(m.Scene->Design().GetSnapGridShow());
  m.Choose(u"Grid/Show snap grid");
  EXPECT_FALSE(m.Scene->Design().GetSnapGridShow());
  // Each of the four choices, including both toggles of the grid display, reports one
  // modification.
  EXPECT_EQ(m.Designer.CountOf("Modified"), 4);
}

TEST(DesignMenu, AddingByClassInsertsIntoTheSelection) {
  MenuScene m;
  m.Scene->SetSelected(m.Root);
  // The class is reached through the "Add object" submenus; the new object goes into the selected
  // root and becomes the selection.
  m.Choose(u"Add object/Shapes/Rectangle");
  TvgVisualObject* made = m.Scene->GetSelected();
  ASSERT_NE(made, m.Root);
  EXPECT_EQ(made->ClassName(), u"TvgRectangle");
  EXPECT_EQ(made->GetParent(), m.Root);

  auto* list = new TvgListBox(&m.Form);
  list->SetName(u"List");
  m.Root->AddObject(list);
  m.Scene->SetSelected(list);
  m.Choose(u"Add ListBoxItem");
  EXPECT_EQ(m.Scene->GetSelected()->ClassName(), u"TvgListBoxItem");
  // The list-specific item adds one item to the list and selects that new item.
  EXPECT_EQ(list->GetCount(), 1);
}

TEST(DesignMenu, CopyAndPasteMakeANamedCopyInTheSelection) {
  MenuScene m;
  TTestBox* box = m.Add(m.Root, 10, 10, 40, 30, "Box");
  TTestBox* target = m.Add(m.Root, 100, 10, 80, 80, "Target");
  m.Scene->SetSelected(box);
  m.Choose(u"Edit/Copy to clipboard");
  // rfind with start 0 only matches at the beginning, so this checks that the buffer starts with
  // the text form of a TTestBox.
  EXPECT_EQ(DesignCopyBuffer.rfind("object TTestBox", 0), 0u) << DesignCopyBuffer;
  m.Scene->SetSelected(target);
  m.Designer.Take();
  m.Choose(u"Edit/Paste from clipboard");
  ASSERT_EQ(target->GetChildrenCount(), 1);
  auto* copy = AsVisual(target->GetChild(0));
  // The paste takes a fresh name from UniqueName for its class, TTestBox1, rather than the
  // original's "Box", while keeping its properties such as the height of 30.
  EXPECT_EQ(Utf16ToUtf8(copy->GetName()), "TTestBox1");
  EXPECT_FLOAT_EQ(copy->GetHeight(), 30);
  // The pasted object is named, then added, then selected, and the change is reported last.
  EXPECT_EQ(m.Designer.Take(), "UniqueName(TTestBox)=TTestBox1 Add(TTestBox1) Select(TTestBox1) Modified");
  EXPECT_EQ(m.Scene->GetSelected(), copy);
}

TEST(DesignMenu, APasteBesideItsOriginalIsMovedClearOfItAndSelected) {
  MenuScene m;
  TTestBox* box = m.Add(m.Root, 10, 20, 40, 30, "Box");
  m.Scene->SetSelected(box);
  m.Choose(u"Edit/Copy to clipboard");
  std::vector<TvgPoint> places;
  for (int i = 0; i < 2; ++i) {
    m.Scene->SetSelected(m.Root);
    m.Choose(u"Edit/Paste from clipboard");
    TvgVisualObject* copy = m.Scene->GetSelected();
    ASSERT_NE(copy, m.Root);
    EXPECT_EQ(copy->GetParent(), m.Root);
    places.push_back(copy->GetPosition()->GetPoint());
  }
  // The original sits at 10,20 in the same parent, so the first paste moves 10 on each axis to
  // 20,30. The second clears that copy too, landing at 30,40.
  EXPECT_EQ(places, (std::vector<TvgPoint> { { 20, 30 }, { 30, 40 } }));
  EXPECT_EQ(box->GetPosition()->GetPoint(), (TvgPoint { 10, 20 }));
}

TEST(DesignMenu, ABadStreamIsRefusedWithAMessage) {
  MenuScene m;
  TTestBox* target = m.Add(m.Root, 100, 10, 80, 80, "Target");
  m.Scene->SetSelected(target);
  m.Designer.Take();
  // The three texts are an unknown class, text that is no stream, and a stream whose object is a
  // whole scene. Each is refused the same way.
  for (const char* text : { "object X: TNoSuchClass\nend\n", "not a stream at all", "object S: TvgScene\nend\n" }) {
    SCOPED_TRACE(text);
    DesignCopyBuffer = text;
    m.Choose(u"Edit/Paste from clipboard");
    EXPECT_EQ(target->GetChildrenCount(), 0);
    EXPECT_EQ(Utf16ToUtf8(m.Menu.GetLastMessage()), "The clipboard holds no scene object.");
  }
  // Refused pastes make no designer calls at all, so the record stays empty.
  EXPECT_EQ(m.Designer.Take(), "");
}

TEST(DesignMenu, LoadingFromAFileReadsItsTextForm) {
  testing_support::TempFolder folder;
  const std::filesystem::path good = folder.Path() / "part.txt";
  // The text form of one TTestBox with Width 25, which loading must read back.
  std::ofstream(good) << "object Part: TTestBox\n  Width = 25\nend\n";
  MenuScene m;
  m.Scene->SetSelected(m.Root);
  m.Choice = good;
  m.Choose(u"Load From File...");
  ASSERT_EQ(m.Root->GetChildrenCount(), 1);
  EXPECT_FLOAT_EQ(AsVisual(m.Root->GetChild(0))->GetWidth(), 25);

  // A path that does not exist adds nothing, and the message names the file.
  m.Choice = folder.Path() / "missing.txt";
  m.Choose(u"Load From File...");
  EXPECT_EQ(m.Root->GetChildrenCount(), 1);
  EXPECT_NE(Utf16ToUtf8(m.Menu.GetLastMessage()).find("missing.txt"), std::string::npos);
}

TEST(DesignMenu, DeleteHideAndOrderActOnTheSelection) {
  MenuScene m;
  TTestBox* a = m.Add(m.Root, 10, 10, 40, 40, "A");
  TTestBox* b = m.Add(m.Root, 60, 10, 40, 40, "B");
  const TWeakRef<TTestBox> doomed(b);
  m.Scene->SetSelected(a);
  m.Designer.Take();
  // A sits at index 0 of two children; bringing it to front moves it to the last index, and
  // sending it to back returns it to 0.
  m.Choose(u"Order/Bring to front");
  EXPECT_EQ(m.Root->GetChild(1), a);
  m.Choose(u"Order/Send to back");
  EXPECT_EQ(m.Root->GetChild(0), a);
  // Hiding the selection moves the selection to the root. The two order changes and the hide give
  // three modifications.
  m.Choose(u"Hide in Design-time");
  EXPECT_TRUE(a->GetDesignHide());
  EXPECT_EQ(m.Scene->GetSelected(), m.Root);
  EXPECT_EQ(m.Designer.CountOf("Select(R)"), 1);
  EXPECT_EQ(m.Designer.CountOf("Modified"), 3);

  // The root is neither hidden nor deleted.
  m.Choose(u"Hide in Design-time");
  // The root is selected now, so both the hide and the delete are ignored.
  m.Choose(u"Delete object");
  EXPECT_FALSE(m.Root->GetDesignHide());
  EXPECT_EQ(m.Scene->GetRoot(), m.Root);

  m.Scene->SetSelected(b);
  m.Designer.Take();
  m.Choose(u"Delete object");
  EXPECT_FALSE(doomed);
  // The root is selected before B is deleted, so the selection never points at a freed object.
  EXPECT_EQ(m.Designer.Take(), "Select(R) Delete(B) Modified");
}

TEST(DesignMenu, EditingTheDefaultStyleCopiesItIntoASheetOfTheForm) {
  MenuScene m;
  auto* button = new TvgButton(&m.Form);
  button->SetName(u"Button");
  m.Root->AddObject(button);
  m.Scene->SetSelected(button);
  m.Designer.Take();
  m.Choose(u"Edit Default Style...");
  // Editing a style gives the scene a style sheet, owned by the form and named through UniqueName
  // as TvgResources1.
  auto* sheet = dynamic_cast<TvgResources*>(m.Scene->GetStyle());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetOwner(), &m.Form);
  TvgObject* style = sheet->GetRoot()->FindResource(u"ButtonStyle");
  ASSERT_NE(style, nullptr);
  // The copy belongs to the form: it outlives the control it came from.
  EXPECT_EQ(style->GetOwner(), &m.Form);
  // The default style is copied under its default name, so the button keeps no resource name of
  // its own.
  EXPECT_TRUE(button->GetResource().empty());
  const std::string calls = m.Designer.Take();
  EXPECT_NE(calls.find("UniqueName(TvgResources)=TvgResources1"), std::string::npos) << calls;
  EXPECT_NE(calls.find("EditStyle(ButtonStyle)"), std::string::npos) << calls;
  const TWeakRef<TvgObject> kept(style);
  m.Scene->SetSelected(m.Root);
  // Freeing the button must leave the form-owned copy alive.
  button->Free();
  EXPECT_TRUE(kept);

  // A second button finds the style in the sheet: nothing is copied again.
  auto* second = new TvgButton(&m.Form);
  m.Root->AddObject(second);
  m.Scene->SetSelected(second);
  // The sheet's size before the second edit, to show that the edit adds nothing.
  const int styles = sheet->GetRoot()->GetChildrenCount();
  m.Choose(u"Edit Default Style...");
  EXPECT_EQ(sheet->GetRoot()->GetChildrenCount(), styles);
}

TEST(DesignMenu, AControlWithoutAStyleLeavesTheSheetAlone) {
  // A control class no style sheet knows.
  class TStyleless : public TvgControl {
   public:
    using TvgControl::TvgControl;
  };
  MenuScene m;
  auto* control = new TStyleless(&m.Form);
  control->SetName(u"Plain");
  m.Root->AddObject(control);
  m.Scene->SetSelected(control);
  for (const char16_t* item : { u"Edit Default Style...", u"Edit Custom Style..." }) {
    m.Choose(item);
    auto* sheet = dynamic_cast<TvgResources*>(m.Scene->GetStyle());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRoot()->GetChildrenCount(), 0);
    EXPECT_EQ(Utf16ToUtf8(m.Menu.GetLastMessage()), "The control has no style to edit.");
    EXPECT_TRUE(control->GetResource().empty());
  }
  // Neither refused edit reports a modification.
  EXPECT_EQ(m.Designer.CountOf("Modified"), 0);
}

TEST(DesignMenu, EditingACustomStyleGivesTheControlAStyleOfItsOwn) {
  MenuScene m;
  auto* button = new TvgButton(&m.Form);
  button->SetName(u"OkButton");
  m.Root->AddObject(button);
  m.Scene->SetSelected(button);
  m.Choose(u"Edit Custom Style...");
  const std::string name = Utf16ToUtf8(button->GetResource());
  // The custom style's name is the control's name plus "Style" and a unique number, here
  // OkButtonStyle1; the button now refers to it.
  EXPECT_EQ(name, "OkButtonStyle1");
  auto* sheet = dynamic_cast<TvgResources*>(m.Scene->GetStyle());
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(sheet->GetRoot()->FindResource(button->GetResource()), nullptr);
  EXPECT_EQ(m.Designer.CountOf("EditStyle(OkButtonStyle1)"), 1);
}

TEST(DesignMenu, TheTabOrderEditorMovesTheSelectedEntry) {
  MenuScene m;
  std::vector<TvgButton*> buttons;
  for (const char16_t* name : { u"First", u"Second", u"Third" }) {
    auto* button = new TvgButton(&m.Form);
    button->SetName(name);
    m.Root->AddObject(button);
    buttons.push_back(button);
  }
  // The editor lists the parent's controls in tab order and starts on the one it was opened for,
  // the third at index 2.
  TvgTabOrderEditor editor(*buttons[2]);
  TvgHudListBox& list = *editor.GetList();
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetItemIndex(), 2);
  EXPECT_EQ(Utf16ToUtf8(list.ItemByIndex(0)->GetText()), "First");
  m.Designer.Take();
  // Up gives Third tab order 1; the list moves its entry to index 1 and keeps it selected.
  editor.doDesignTabOrderBtnClick(editor.GetUpButton());
  EXPECT_EQ(buttons[2]->GetTabOrder(), 1);
  EXPECT_EQ(Utf16ToUtf8(list.ItemByIndex(1)->GetText()), "Third");
  EXPECT_EQ(list.GetItemIndex(), 1);
  // Down returns Third to tab order 2; each move reports one modification.
  editor.doDesignTabOrderBtnClick(editor.GetDownButton());
  EXPECT_EQ(buttons[2]->GetTabOrder(), 2);
  EXPECT_EQ(m.Designer.CountOf("Modified"), 2);
}

}  // namespace
}  // namespace scene::testing
