/*
 * Exercises the property inspector tree through an InspectorScene fixture that selects the fixture
 * object, reads the rows and value labels, and drives the visible editor with typed text, keys and
 * clicks. The tests follow one path: a rebuild makes one locked row per writable property, with
 * nested rows under owned value objects. Selecting a row shows the editor for that row's kind.
 * Enter, moving away, a click or a rebuild then writes the pending text back, and the recording
 * designer is told of each accepted change. Design windows, a freed component, key routing and
 * streaming of the inspector's settings are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgMemo.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/TvgBitmapEditor.h"
#include "scene/design/TvgBrushDesign.h"
#include "scene/design/TvgPathDataDesigner.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgRectangle.h"
#include "tests/scene/design/InspectorFixtures.h"

namespace scene::testing {
namespace {

namespace vk = platform::vk;
using Names = std::vector<std::string>;

// Converts the inspector's UTF-16 text so that it can be compared with the narrow literals used in
// the expectations.
std::string Utf8(const UnicodeString& text) { return platform::Utf16ToUtf8(text); }

// ---- rows ----

TEST(Inspector, ListsWritablePropertiesByNameWithoutRegardToCase) {
  InspectorScene s;
  EXPECT_EQ(s.Names(),
            (Names { "Big",          "BindingName", "Buddy",  "Caption", "Count",   "Enabled", "Fill",    "Font",
                     "Gradient",     "Index",       "Letter", "Name",    "Outline", "Parent",  "Picture", "Ratio",
                     "ResourceName", "Scale",       "Shade",  "Shades",  "Tag",     "Value",   "Width" }))
      << "the read-only Area and the event OnPing are left out";
  // A fresh scene has no row selected, so no editor is shown yet.
  EXPECT_EQ(s.SelectedName(), "none");
  EXPECT_EQ(s.ShownEditor(), "none");

  // A name that begins a longer one comes first; letters ignore case.
  for (const auto& [component, first, second] : std::vector<std::tuple<TvgVisualObject*, const char*, const char*>> {
           { new TvgRectangle(s.Form), "Corners", "CornerType" },
           { new TvgTextBox(s.Form), "Text", "TextAlign" },
       }) {
    // Each selection rebuilds the list for that component, and `names` is read again afterwards.
    s.Inspector->SetSelectedObject(component);
    const Names names = s.Names();
    // Gives the index of the name, or the list's size when the name is absent, so a missing name
    // always sorts last.
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at(first), at(second)) << first;
    // With the check above, this shows that both names are present: the first lies before the
    // second, and the second lies inside the list.
    EXPECT_LT(at(second), std::ssize(names)) << second;
  }
}

TEST(Inspector, RowsAreLockedUnstoredAndCarryTheirInstanceAndName) {
  InspectorScene s;
  TvgTreeViewItem* row = s.Row("Count");
  ASSERT_NE(row, nullptr);
  // Locked and unstored rows belong to the inspector alone, so they are neither edited as scene
  // objects nor saved with the scene.
  EXPECT_TRUE(row->GetLocked());
  EXPECT_FALSE(row->GetStored());
  EXPECT_EQ(row->GetUserObject(), s.Thing);
  EXPECT_EQ(Utf8(row->GetUserText()), "Count");
  TvgLabel* label = TvgInspector::ValueLabelOf(row);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(Utf8(label->GetResourceName()), "inspectorEditor");
  EXPECT_FALSE(label->GetStored());
  EXPECT_FALSE(label->GetWordWrap());
  EXPECT_EQ(label->GetPosition()->GetX(), 150);
  // A nested row carries the owned value object, here the fill brush, rather than the inspected
  // component.
  EXPECT_EQ(s.Row("Fill.Color")->GetUserObject(), s.Thing->GetFill());
}

TEST(Inspector, ValueTextByKind) {
  InspectorScene s;
  auto* buddy = new TInspected(s.Form);
  buddy->SetResourceName(u"buddyStyle");
  s.Thing->SetBuddy(buddy);
  s.Thing->SetRatio(1.0 / 3);
  // The buddy and the ratio were set after the list was built, so a rebuild is needed before the
  // labels show them.
  s.Inspector->RebuildList();
  const struct {
    const char* row;
    const char* text;
  } cases[] = {
    { "Count", "7" },          { "Ratio", "0.333333333333333" },  // 15 significant digits
    { "Scale", "0.1" },                                           // a single as it reads back
    { "Caption", "Hello" },    { "Enabled", "True" },
    { "Shade", "shDark" },     { "Shades", "[shLight,shDeep]" },
    { "Letter", "x" },         { "Big", "-5000000000" },
    { "Fill", "TvgBrush" },    { "Value", "TInspectedValue" },
    { "Buddy", "buddyStyle" },  // a scene object without a name: its resource name
  };
  for (const auto& c : cases) EXPECT_EQ(s.LabelOf(c.row), c.text) << c.row;
  // Once the buddy has a name, the name replaces its resource name in the label.
  buddy->SetName(u"Pal");
  s.Inspector->RebuildList();
  EXPECT_EQ(s.LabelOf("Buddy"), "Pal");
  s.Thing->SetBuddy(nullptr);
  s.Inspector->RebuildList();
  // A null reference shows as empty text.
  EXPECT_EQ(s.LabelOf("Buddy"), "");
}

TEST(Inspector, OwnedValueObjectsGetCollapsedNestedRows) {
  InspectorScene s;
  TvgTreeViewItem* fill = s.Row("Fill");
  ASSERT_NE(fill, nullptr);
  // The nested rows already exist while the row is collapsed, so they can be looked up without
  // expanding it.
  EXPECT_FALSE(fill->GetIsExpanded());
  EXPECT_GT(fill->GetCount(), 0);
  EXPECT_NE(s.Row("Fill.Color"), nullptr);
  EXPECT_EQ(s.Names(s.Row("Value")), (Names { "Depth", "Width" })) << "no events in nested rows";
  EXPECT_EQ(s.Row("Buddy")->GetCount(), 0) << "references get no nested rows";
}

// Two plain components that refer to each other: references are shown by
// name and never followed, so the list ends.
TEST(Inspector, ACycleOfReferencesIsShownByName) {
  InspectorScene s;
  auto* first = new TLinked(s.Form);
  auto* second = new TLinked(s.Form);
  first->SetName(u"First");
  second->SetName(u"Second");
  first->SetPartner(second);
  second->SetPartner(first);
  s.Inspector->SetSelectedObject(first);
  EXPECT_EQ(s.Names(), (Names { "Name", "Partner", "Tag", "Value" }));
  EXPECT_EQ(s.LabelOf("Partner"), "Second");
  // The partner is shown only by its name and gets no children, so the First/Second loop cannot
  // recurse.
  EXPECT_EQ(s.Row("Partner")->GetCount(), 0);
  EXPECT_EQ(s.Names(s.Row("Value")), (Names { "Depth", "Width" }));
}

TEST(Inspector, DisabledNamesHideAtEveryLevelFromTheNextRebuild) {
  InspectorScene s;
  // The lower-case "width" still hides "Width", because disabled names are matched without regard
  // to case.
  s.Inspector->GetDisabledProperties()->Add(u"width");
  EXPECT_NE(s.Row("Width"), nullptr) << "counts from the next rebuild";
  s.Inspector->RebuildList();
  EXPECT_EQ(s.Row("Width"), nullptr);
  // The nested Value.Width row is hidden too, leaving only Depth.
  EXPECT_EQ(s.Names(s.Row("Value")), (Names { "Depth" }));
}

TEST(Inspector, EventsOnlyForTheComponentItselfAndOnlyWithShowEvents) {
  InspectorScene s;
  s.Inspector->SetShowEvents(true);
  EXPECT_NE(s.Row("OnPing"), nullptr);
  EXPECT_EQ(s.Names(s.Row("Value")), (Names { "Depth", "Width" })) << "the value's OnChange stays out";
  s.Inspector->SetShowProperties(false);
  // With properties hidden, only the component's own events are left.
  EXPECT_EQ(s.Names(), (Names { "OnPing" }));
}

// ---- editors ----

TEST(Inspector, EditorByKind) {
  InspectorScene s;
  // A buddy is set so the Buddy row has a value; even then it shows no editor, as the last case
  // expects.
  s.Thing->SetBuddy(new TInspected(s.Form));
  s.Inspector->SetShowEvents(true);
  const struct {
    const char* row;
    const char* editor;
  } cases[] = {
    { "Count", "text" },     { "Ratio", "text" },     { "Caption", "text" }, { "Shades", "text" },
    { "Letter", "text" },    { "Big", "text" },       { "OnPing", "text" },  { "Enabled", "names" },
    { "Shade", "names" },    { "Fill", "button" },    { "Font", "button" },  { "Gradient", "button" },
    { "Picture", "button" }, { "Outline", "button" }, { "Value", "none" },   { "Buddy", "none" },
  };
  for (const auto& c : cases) {
    // Selecting each row in turn also hides the editor of the previous row.
    s.Select(c.row);
    EXPECT_EQ(s.ShownEditor(), c.editor) << c.row;
  }
}

TEST(Inspector, TheEditorCoversTheValueAndTakesTheFocus) {
  InspectorScene s;
  s.Select("Count");
  TvgTextBox* box = s.Inspector->GetTextBoxEditor();
  EXPECT_EQ(Utf8(box->GetText()), "7");
  EXPECT_FALSE(TvgInspector::ValueLabelOf(s.Row("Count"))->GetVisible());
  EXPECT_EQ(s.Scene->GetFocused(), box);
  const TvgRect row = s.Inspector->GetItemRect(s.Row("Count"));
  EXPECT_EQ(box->GetPosition()->GetX(), 150);
  // The editor is inset by one unit at the top and at the bottom: a row from 40 to 60 gives y = 41
  // and height 18.
  EXPECT_EQ(box->GetPosition()->GetY(), row.Top + 1);
  EXPECT_EQ(box->GetHeight(), row.Bottom - row.Top - 2);

  s.Select("Enabled");
  TvgPopupBox* names = s.Inspector->GetPopupBoxEditor();
  // Leaving Count brings back the label that its text box had covered.
  EXPECT_TRUE(TvgInspector::ValueLabelOf(s.Row("Count"))->GetVisible()) << "the label left shows again";
  ASSERT_EQ(names->GetItems()->GetCount(), 2);
  EXPECT_EQ(Utf8(names->GetItems()->Get(0)), "False");
  EXPECT_EQ(Utf8(names->GetItems()->Get(1)), "True");
  // Index 1 matches the current value True, which the labels read as "True".
  EXPECT_EQ(names->GetItemIndex(), 1);

  s.Select("Fill");
  EXPECT_EQ(Utf8(s.Inspector->GetButtonEditor()->GetText()), "Edit...");
}

// ---- writing back ----

TEST(Inspector, EnterWritesTheTextAndReportsTheChange) {
  // Declared before the scene, so it outlives the scene and sees every change the scene makes.
  TRecordingDesigner designer;
  InspectorScene s;
  s.Select("Count");
  s.Type(u"42");
  s.Key(vk::Return);
  EXPECT_EQ(s.Thing->GetCount(), 42);
  EXPECT_EQ(s.LabelOf("Count"), "42");
  // The designer is told once, with the scene's form as the modified component.
  EXPECT_EQ(designer.ModifiedBy, std::vector<TComponent*> { s.Form }) << "told with the form of the edited scene";

  // Down moves on without writing the same text again.
  s.Thing->Writes.clear();
  s.Key(vk::Down);
  EXPECT_EQ(s.SelectedName(), "Enabled");
  EXPECT_TRUE(s.Thing->Writes.empty());
  // The new row's editor kind takes the focus: Enabled uses the popup of names.
  EXPECT_EQ(s.Scene->GetFocused(), s.Inspector->GetPopupBoxEditor());
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
}

TEST(Inspector, TheLabelShowsTheValueAsThePropertyGivesItBack) {
  InspectorScene s;
  s.Select("Ratio");
  s.Type(u" 2.50 ");
  s.Key(vk::Return);
  // The spaces around the text are ignored and "2.50" parses to 2.5; the label then shows the
  // value read back, "2.5".
  EXPECT_EQ(s.Thing->GetRatio(), 2.5);
  EXPECT_EQ(s.LabelOf("Ratio"), "2.5");
}

TEST(Inspector, LeavingARowWritesOnlyAnEditedText) {
  InspectorScene s;
  s.Select("Caption");
  s.Type(u"World");
  s.Select("Count");
  // Selecting another row commits the typed caption before the text box is loaded for Count.
  EXPECT_EQ(Utf8(s.Thing->GetCaption()), "World") << "written before the next row's editor";
  EXPECT_EQ(s.LabelOf("Caption"), "World");
  EXPECT_EQ(Utf8(s.Inspector->GetTextBoxEditor()->GetText()), "7");

  // Walking every row writes nothing, rows of other kinds included.
  s.Thing->Writes.clear();
  s.Inspector->SetSelected(s.Inspector->ItemByGlobalIndex(0));
  // Starting on the first row, one Down per remaining row lands on the last row, which the next
  // line expects to be Width.
  for (int row = 1; row < s.Inspector->GetGlobalCount(); ++row) s.Key(vk::Down);
  EXPECT_EQ(s.SelectedName(), "Width");
  // gtest evaluates the message only when the check fails, so Writes holds at least one entry
  // whenever front() is called.
  EXPECT_TRUE(s.Thing->Writes.empty()) << s.Thing->Writes.front();
}

TEST(Inspector, ClickingAnotherRowWritesThePendingText) {
  InspectorScene s;
  s.Select("Count");
  s.Type(u"12");
  const TvgRect target = s.Inspector->GetItemRect(s.Row("Caption"));
  // x = 200 lies in the value column, which starts at 150, and the click goes to the middle of the
  // Caption row.
  s.Click(200, (target.Top + target.Bottom) / 2);  // on its value
  EXPECT_EQ(s.SelectedName(), "Caption");
  EXPECT_EQ(s.Thing->GetCount(), 12);
  // The fixture records each write as "Name=value"; exactly one write happened, made when the
  // click left Count.
  EXPECT_EQ(s.Thing->Writes, std::vector<std::string> { "Count=12" });
}

TEST(Inspector, AStringListIsEditedInAMemoWhereCtrlEnterWritesItsLines) {
  TRecordingDesigner designer;
  InspectorScene s;
  auto* notes = new TvgMemo(s.Form);
  notes->GetLines()->Add(u"one");
  s.Inspector->SetSelectedObject(notes);
  s.Pump();
  EXPECT_EQ(s.LabelOf("Lines"), "TvgMemoLines") << "a value object shows its class";
  s.Select("Lines");
  ASSERT_EQ(s.ShownEditor(), "lines");
  TvgMemo* memo = s.Inspector->GetMemoEditor();
  EXPECT_EQ(Utf8(memo->GetText()), "one");
  EXPECT_EQ(s.Scene->GetFocused(), memo);
  const auto type = [&](std::u16string_view text) {
    // A key code of 0 carrying one character types that character without any key meaning, so the
    // memo takes it as text.
    for (const char16_t c : text) s.System.PressKey(0, {}, std::u16string(1, c));
  };
  // Enter breaks the line, and the arrows move the caret, not the selection.
  s.Key(vk::End);
  s.Key(vk::Return);
  type(u"two");
  s.Key(vk::Up);
  s.Key(vk::Down);
  EXPECT_EQ(s.SelectedName(), "Lines");
  // Enter and the arrows stayed inside the memo, so the list still holds only its first line.
  EXPECT_EQ(notes->GetLines()->GetCount(), 1) << "nothing written yet";
  // Ctrl+Enter commits the memo's lines to the property.
  s.System.PressKey(vk::Return, { platform::ssCtrl });
  ASSERT_EQ(notes->GetLines()->GetCount(), 2);
  EXPECT_EQ(Utf8(notes->GetLines()->Get(1)), "two");
  EXPECT_EQ(Utf8(memo->GetText()), "one\r\ntwo") << "Ctrl+Enter types nothing";
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
  // Leaving the row writes an edit too.
  type(u"!");
  // Moving to another row commits the pending "!" as a second change.
  s.Select("Align");
  EXPECT_EQ(Utf8(notes->GetLines()->Get(1)), "two!");
  EXPECT_EQ(designer.ModifiedBy.size(), 2u);
}

TEST(Inspector, ChoosingANameWritesIt) {
  TRecordingDesigner designer;
  InspectorScene s;
  s.Select("Shade");
  // Index 2 of the popup's names is shDeep; setting it writes at once, with no Enter needed.
  s.Inspector->GetPopupBoxEditor()->SetItemIndex(2);
  EXPECT_EQ(s.Thing->GetShade(), TShade::shDeep);
  EXPECT_EQ(s.LabelOf("Shade"), "shDeep");
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
}

// A text that does not convert leaves the value; the row can still be left,
// and then the text goes back to the property's value.
TEST(Inspector, ARejectedTextLeavesTheValueAndDoesNotHoldTheSelection) {
  TRecordingDesigner designer;
  InspectorScene s;
  s.Select("Count");
  // Each of the three texts is refused, and each is followed by a check that the old value 7 is
  // still shown.
  for (const char16_t* bad : { u"4x", u"", u"99999999999" }) {
    s.Type(bad);
    EXPECT_ANY_THROW(s.Key(vk::Return)) << Utf8(bad);
    EXPECT_EQ(s.Thing->GetCount(), 7);
    EXPECT_EQ(s.LabelOf("Count"), "7");
    // The refused text goes at once, so nothing is left to refuse again.
    EXPECT_EQ(Utf8(s.Inspector->GetTextBoxEditor()->GetText()), "7");
  }
  // Refused by the commit of a move: the selection stays.
  s.Type(u"4x");
  // The move commits first; the refusal throws before the selection changes.
  EXPECT_THROW(s.Key(vk::Down), platform::Exception);
  EXPECT_EQ(s.SelectedName(), "Count");
  EXPECT_EQ(Utf8(s.Inspector->GetTextBoxEditor()->GetText()), "7");
  // The text box now holds "7" again, so this move commits nothing and goes ahead.
  s.Key(vk::Down);
  EXPECT_EQ(s.SelectedName(), "Enabled");
  EXPECT_EQ(s.Thing->GetCount(), 7);
  EXPECT_TRUE(designer.ModifiedBy.empty());

  s.Select("Shades");
  s.Type(u"[shLight,shNone]");
  // A set naming shNone is refused as a whole, and the valid set typed next is accepted.
  EXPECT_ANY_THROW(s.Key(vk::Return));
  s.Type(u"[shDark]");
  s.Key(vk::Return);
  EXPECT_EQ(s.Thing->GetShades(), TShades { TShade::shDark });
}

TEST(Inspector, ARebuildWritesThePendingEditFirst) {
  TRecordingDesigner designer;
  InspectorScene s;
  auto* other = new TInspected(s.Form);
  s.Select("Count");
  s.Type(u"5");
  // Changing the selected object rebuilds the list, and the pending 5 is written to the old object
  // first.
  s.Inspector->SetSelectedObject(other);
  EXPECT_EQ(s.Thing->GetCount(), 5);
  EXPECT_EQ(other->GetCount(), 7);
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
  EXPECT_EQ(s.ShownEditor(), "none");

  s.Select("Caption");
  s.Type(u"Kept");
  // Showing events also rebuilds, so "Kept" reaches `other`, the object now inspected.
  s.Inspector->SetShowEvents(true);
  EXPECT_EQ(Utf8(other->GetCaption()), "Kept");
  EXPECT_EQ(s.ShownEditor(), "none") << "no row is selected after a rebuild";
}

TEST(Inspector, EventsTakeTheDesignersHandlers) {
  InspectorScene s;
  s.Inspector->SetShowEvents(true);
  s.Select("OnPing");
  s.Type(u"PingHandler");
  s.Key(vk::Return);
  EXPECT_FALSE(s.Thing->GetOnPing()) << "without a designer events cannot be set";

  // A designer created only now lets the next event assignment take effect.
  TRecordingDesigner designer;
  s.Select("Count");
  // Selecting another row and then OnPing again loads a fresh editor for the event row.
  s.Select("OnPing");
  s.Type(u"PingHandler");
  s.Key(vk::Return);
  // Calling the stored handler counts a ping on the designer's form, which shows that the handler
  // is bound to it.
  s.Thing->GetOnPing()(s.Thing);
  EXPECT_EQ(designer.Form.Pings, 1);
  EXPECT_EQ(s.LabelOf("OnPing"), "PingHandler");
  s.Select("Count");
  s.Select("OnPing");
  EXPECT_EQ(Utf8(s.Inspector->GetTextBoxEditor()->GetText()), "PingHandler");
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
}

// ---- design windows ----

TEST(Inspector, EditOpensTheWindowForTheValuesKind) {
  TRecordingDesigner designer;
  InspectorScene s;
  TFakeEditWindows windows;
  // Replaces the real design windows with fakes that record each window's kind in Calls.
  s.Inspector->SetEditWindows(&windows);
  const struct {
    const char* row;
    const char* window;
  } cases[] = { { "Fill", "Brush" },   { "Gradient", "Gradient" }, { "Picture", "Bitmap" },
                { "Outline", "Path" }, { "Font", "Font" },         { "Fill.Gradient", "Gradient" } };
  for (const auto& c : cases) {
    windows.Calls.clear();
    s.Select(c.row);
    s.Inspector->GetButtonEditor()->Click();
    EXPECT_EQ(windows.Calls, std::vector<std::string> { c.window }) << c.row;
  }
  EXPECT_EQ(windows.EditedBrush, s.Thing->GetFill());
  EXPECT_EQ(windows.BrushComponent, s.Thing);
  // The checks below hold the values that the fake windows leave after they accept.
  EXPECT_EQ(s.Thing->GetGradient()->GetStyle(), vgRadialGradient);
  EXPECT_EQ(s.Thing->GetPicture()->GetWidth(), 5);
  EXPECT_EQ(s.Thing->GetOutline()->GetPathString(), "M 0,0 L 10,10 ");
  EXPECT_EQ(s.Thing->GetFont()->GetSize(), 30);
  // Six clicks, minus the Fill click handled by the brush designer, give five reports: Gradient,
  // Picture, Outline, Font and Fill.Gradient.
  EXPECT_EQ(designer.ModifiedBy.size(), 5u) << "each accepted modal window; the brush designer reports its own";
  EXPECT_EQ(s.LabelOf("Font.Size"), "30") << "nested rows show the edited value";
}

TEST(Inspector, ACancelledWindowChangesNothing) {
  TRecordingDesigner designer;
  InspectorScene s;
  TFakeEditWindows windows;
  // The fake windows now refuse, as a Cancel would.
  windows.Accept = false;
  s.Inspector->SetEditWindows(&windows);
  s.Select("Picture");
  s.Inspector->GetButtonEditor()->Click();
  EXPECT_EQ(windows.Calls, std::vector<std::string> { "Bitmap" });
  EXPECT_EQ(s.Thing->GetPicture()->GetWidth(), 2);
  EXPECT_TRUE(designer.ModifiedBy.empty());
}

// The toolkit's own bitmap editor, run modally: the picture it ends with on
// OK is the property's.
TEST(Inspector, EditOpensTheBitmapEditorOnThePicture) {
  TRecordingDesigner designer;
  InspectorScene s;
  // An application over the scene's system makes ModalForm available to the idle hook.
  TApplication application { s.System };
  TvgBitmap loaded(4, 5);
  int shownWidth = 0;
  // The hook runs while the modal loop pumps; it does nothing until the bitmap editor is the modal
  // form, then loads the 4x5 bitmap and accepts.
  s.System.SetOnIdle([&] {
    auto* editor = dynamic_cast<TvgBitmapEditor*>(application.ModalForm());
    if (!editor) return;
    shownWidth = editor->GetWorkingBitmap().GetWidth();
    editor->AssignFromBitmap(loaded);
    editor->SetModalResult(mrOk);
  });
  s.Select("Picture");
  s.Inspector->GetButtonEditor()->Click();
  EXPECT_EQ(shownWidth, 2) << "the editor starts from the property's picture";
  EXPECT_EQ(s.Thing->GetPicture()->GetWidth(), 4);
  EXPECT_EQ(s.Thing->GetPicture()->GetHeight(), 5);
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
}

// The brush designer is not modal: it edits the component's brush itself.
TEST(Inspector, EditOpensTheBrushDesignerOnTheBrush) {
  TRecordingDesigner designer;
  InspectorScene s;
  TApplication application { s.System };
  s.Select("Fill");
  s.Inspector->GetButtonEditor()->Click();
  // The brush designer stays open after Click returns, because it is not modal.
  TvgBrushDesign* window = BrushDesignWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetBrush(), s.Thing->GetFill());
  EXPECT_EQ(window->GetComp(), s.Thing);
  EXPECT_TRUE(designer.ModifiedBy.empty()) << "the designer reports its own edits";
  window->Close();
  // Pumping messages lets the closed window go away, after which it can no longer be found.
  s.Pump();
  EXPECT_EQ(BrushDesignWindow(), nullptr);
}

// The gradient dialog, run modally on a copy: OK gives the property the
// dialog's gradient.
TEST(Inspector, EditOpensTheGradientDialogOnTheGradient) {
  TRecordingDesigner designer;
  InspectorScene s;
  TApplication application { s.System };
  s.System.SetOnIdle([&] {
    auto* window = dynamic_cast<TvgBrushDesign*>(application.ModalForm());
    // Idle calls before the dialog is modal, or before it has a brush, are skipped.
    if (!window || !window->GetBrush()) return;
    window->GetBrush()->GetGradient()->SetStyle(vgRadialGradient);
    window->SetModalResult(mrOk);
  });
  s.Select("Gradient");
  s.Inspector->GetButtonEditor()->Click();
  EXPECT_EQ(s.Thing->GetGradient()->GetStyle(), vgRadialGradient);
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
}

// The toolkit's path designer, run modally, on the path's text.
TEST(Inspector, EditOpensThePathDesignerOnThePathText) {
  TRecordingDesigner designer;
  InspectorScene s;
  TApplication application { s.System };
  // The path is written with spaces; the designer receives it in the parser's normalized form, "M
  // 1,2 L 3,4 ".
  s.Thing->GetOutline()->SetPathString("M 1 2 L 3 4");
  std::string shown;
  s.System.SetOnIdle([&] {
    auto* window = dynamic_cast<TvgPathDataDesigner*>(application.ModalForm());
    if (!window) return;
    shown = Utf8(window->GetPathData().GetText());
    window->GetPathData().SetText(u"M 0,0 L 5,5 Z");
    window->SetModalResult(mrOk);
  });
  s.Select("Outline");
  s.Inspector->GetButtonEditor()->Click();
  EXPECT_EQ(shown, "M 1,2 L 3,4 ");
  // The accepted text is reparsed, which adds the trailing space seen in the path string.
  EXPECT_EQ(s.Thing->GetOutline()->GetPathString(), "M 0,0 L 5,5 Z ");
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
}

// The toolkit's font dialog (a fake here) on a copy of the font.
TEST(Inspector, EditOpensTheFontDialogOnTheFont) {
  struct TFakeFontDialog : IvgFontDialog {
    bool Execute(TvgFont& font) override {
      font.SetSize(font.GetSize() + 10);
      return true;
    }
  };
  TRecordingDesigner designer;
  InspectorScene s;
  // The font dialog factory returns the fake dialog for as long as `dialogs` lives.
  const TScopedDesignDialogs dialogs({ .font = [] { return std::make_unique<TFakeFontDialog>(); } });
  const float size = s.Thing->GetFont()->GetSize();
  s.Select("Font");
  s.Inspector->GetButtonEditor()->Click();
  EXPECT_EQ(s.Thing->GetFont()->GetSize(), size + 10);
  EXPECT_EQ(designer.ModifiedBy.size(), 1u);
}

// ---- the inspected component going away ----

TEST(Inspector, ForgetsAComponentThatIsFreed) {
  TRecordingDesigner designer;
  InspectorScene s;
  s.Select("Caption");
  s.Type(u"Pending");
  // Freeing the component while text is pending clears the list and drops the edit; the Return,
  // Down and Pump that follow write nothing.
  s.Thing->Free();
  EXPECT_EQ(s.Inspector->GetSelectedObject(), nullptr);
  EXPECT_EQ(s.Inspector->GetCount(), 0);
  EXPECT_EQ(s.ShownEditor(), "none");
  s.Key(vk::Return);
  s.Key(vk::Down);
  s.Pump();
  EXPECT_TRUE(designer.ModifiedBy.empty());
}

TEST(Inspector, AComponentFreedWhileAWindowIsOpenIsNotWritten) {
  TRecordingDesigner designer;
  InspectorScene s;
  TFakeEditWindows windows;
  s.Inspector->SetEditWindows(&windows);
  s.Select("Font");
  // The fake frees the component while the Font window is open, so accepting that window must not
  // write to it.
  windows.FreeWhileOpen = s.Thing;
  s.Inspector->GetButtonEditor()->Click();
  EXPECT_EQ(windows.Calls, std::vector<std::string> { "Font" });
  EXPECT_EQ(s.Inspector->GetSelectedObject(), nullptr);
  EXPECT_TRUE(designer.ModifiedBy.empty());
}

// ---- keys ----

TEST(Inspector, KeysMoveBetweenRowsAndHomeAndEndStayWithTheTextBox) {
  InspectorScene s;
  s.Select("Count");
  s.Key(vk::End);
  // On a text row, End moves the caret and leaves the selection where it is.
  EXPECT_EQ(s.SelectedName(), "Count") << "the text box's caret takes End";
  s.Key(vk::Up);
  EXPECT_EQ(s.SelectedName(), "Caption");

  s.Select("Enabled");
  s.Key(vk::End);
  // On a names row, End and Home instead jump to the last row (Width) and the first row (Big).
  EXPECT_EQ(s.SelectedName(), "Width");
  s.Select("Shade");
  s.Key(vk::Home);
  EXPECT_EQ(s.SelectedName(), "Big");
  s.Key(vk::Up);
  EXPECT_EQ(s.SelectedName(), "Big") << "nothing above the first row";
}

TEST(Inspector, NumericPadPlusAndMinusExpandAndCollapseTheRow) {
  InspectorScene s;
  s.Select("Fill");
  // The numeric pad's plus expands the selected row; Down then enters its first nested row.
  s.Key(vk::Add);
  EXPECT_TRUE(s.Row("Fill")->GetIsExpanded());
  s.Key(vk::Down);
  EXPECT_EQ(s.Inspector->GetSelected(), s.Row("Fill")->GetItem(0)) << "down into the nested rows";
  s.Select("Fill");
  s.Key(vk::Subtract);
  EXPECT_FALSE(s.Row("Fill")->GetIsExpanded());
}

TEST(Inspector, KeysNeedTheFocusOnTheEditor) {
  InspectorScene s;
  s.Select("Shade");
  // With no focused control the key reaches no editor, so the selection stays on Shade.
  s.Scene->SetFocused(nullptr);
  s.Key(vk::Down);
  EXPECT_EQ(s.SelectedName(), "Shade");
}

// Rows, labels and editors are never streamed: a copy has its own four
// editors only, and the settings.
TEST(Inspector, StreamsItsSettingsButNotItsRows) {
  InspectorScene s;
  s.Inspector->GetDisabledProperties()->Add(u"Width");
  s.Inspector->SetShowEvents(true);
  s.Select("Count");
  platform::TMemoryStream text;
  s.Inspector->SaveToStream(text);
  text.SetPosition(0);
  // The stream is read back with no owner; the unique_ptr below frees the copy through Free.
  auto* copy = dynamic_cast<TvgInspector*>(CreateObjectFromStream(nullptr, text));
  ASSERT_NE(copy, nullptr);
  const std::unique_ptr<TvgInspector, void (*)(TvgInspector*)> owner(copy, [](TvgInspector* o) { o->Free(); });
  EXPECT_EQ(Utf8(copy->GetDisabledProperties()->GetTextStr()), "Width\r\n");
  EXPECT_TRUE(copy->GetShowEvents());
  // The selection and the rows were not saved, so the copy starts with no rows.
  EXPECT_EQ(copy->GetCount(), 0);
  EXPECT_EQ(copy->GetContent()->GetChildrenCount(), 4);
}

TEST(Inspector, IsOfferedUnderDesign) {
  RegisterInspectorTestClasses();
  bool found = false;
  for (const TPaletteEntry& entry : Classes().ObjectList())
    if (entry.Class == &Classes().Of<TvgInspector>()) found = Utf8(entry.Category) == "Design";
  EXPECT_TRUE(found);
  // The class can also be found by its name, which streaming depends on.
  EXPECT_EQ(GetClass(u"TvgInspector"), &Classes().Of<TvgInspector>());
}

}  // namespace
}  // namespace scene::testing
