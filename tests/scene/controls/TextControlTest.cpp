/*
 * Tests that controls showing a caption put it into the "text" part of their style. Long captions
 * in list, tab and tree rows must be cut on one line, and auto-sized labels must follow their
 * text. A font set before or after styling must reach the text part, and auto-translation may
 * change only what is shown. Each test builds a ControlScene or StyledScene, adds controls, then
 * pumps or restyles before reading the text part back. ActiveLanguage loads a language table for
 * one test's scope and resets it when that scope ends. Two smaller checks cover the status bar's
 * size grip and group boxes refusing focus.
 */
#include <gtest/gtest.h>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgPanel.h"
#include "scene/controls/TvgTabControl.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/controls/TvgTreeViewItem.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/shapes/TvgText.h"
#include "scene/styles/LanguageTables.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// Gives null when the control has no "text" resource or when that resource is not a TvgText, so
// callers assert before they use the result.
TvgText* TextOf(TvgControl& control) { return dynamic_cast<TvgText*>(control.FindResource(u"text")); }

// Makes lines the active language table for one test.
class ActiveLanguage {
 public:
  // Each line is a "key=value" pair, split at the line breaks by the string list and loaded as the
  // global language table. The destructor's ResetLang undoes the load, and copying is deleted so
  // each load has exactly one reset.
  explicit ActiveLanguage(std::u16string_view lines) {
    TvgWideStringList table;
    table.SetTextStr(lines);
    LoadLangFromStrings(&table);
  }
  ActiveLanguage(const ActiveLanguage&) = delete;
  ActiveLanguage& operator=(const ActiveLanguage&) = delete;
  ~ActiveLanguage() { ResetLang(); }
};

// In the program's styles a caption longer than its row or tab stays on the
// row's one line and inside it, ending in an ellipsis where it is cut.
TEST(TextControl, ALongCaptionEndsInsideItsRowOrTab) {
  // A Polish caption long enough to overflow every row and tab below, whose parents are only 200
  // or 300 units wide.
  const UnicodeString caption = u"Zaawansowane ustawienia po\u0142\u0105czenia z baz\u0105 danych katalogu";
  const struct {
    const char* what;
    const char16_t* style;
  } cases[] = {
    { "list row", u"listboxitemstyle" },        { "list row with a picture", u"imagelistboxitemstyle" },
    { "HUD list row", u"hudlistboxitemstyle" }, { "tab", u"tabitemstyle" },
    { "HUD tab", u"hudtabitemstyle" },          { "tree row", u"treeviewitemstyle" },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StyledScene s;
    const std::u16string_view style = c.style;
    TvgTextControl* item = nullptr;
    // The style name picks the parent: a name containing "tab" gets a tab control, one containing
    // "tree" gets a tree view, and any other gets a list box.
    if (style.find(u"tab") != style.npos) {
      auto* tabs = s.Add<TvgTabControl>(0, 0, 300, 200);
      item = new TvgTabItem(tabs);
      tabs->AddObject(item);
    } else if (style.find(u"tree") != style.npos) {
      auto* tree = s.Add<TvgTreeView>(0, 0, 200, 150);
      item = new TvgTreeViewItem(tree);
      tree->AddObject(item);
    } else {
      auto* list = s.Add<TvgListBox>(0, 0, 200, 150);
      item = new TvgListBoxItem(list);
      list->AddObject(item);
    }
    // The caption is set before the style, and Pump applies the style so that TextOf can find the
    // text part.
    item->SetText(caption);
    item->SetResource(UnicodeString(style));
    s.Pump();
    TvgText* text = TextOf(*item);
    ASSERT_NE(text, nullptr);
    const UnicodeString shown = text->ShownText(*s.Scene->GetCanvas());
    EXPECT_TRUE(shown.ends_with(u"\u2026")) << platform::Utf16ToUtf8(shown);
    // Drops the final ellipsis; what is left must be a prefix of the caption, so the text is cut
    // only at its end.
    EXPECT_TRUE(caption.starts_with(shown.substr(0, shown.size() - 1)));
    EXPECT_FALSE(text->GetWordWrap());
  }
}

TEST(Label, AutoSizeTakesTheSizeOfTheTextAndFollowsItsChanges) {
  ControlScene s;
  auto* label = s.Add<TvgLabel>(10, 10, 120, 15);
  label->SetText(u"OK");
  // Auto-size is switched on after the text is set, so the width must shrink from 120 to fit "OK",
  // which is under 60.
  label->SetAutoSize(true);
  const float shortWidth = label->GetWidth();
  EXPECT_GT(shortWidth, 0);
  EXPECT_LT(shortWidth, 60);
  EXPECT_FALSE(label->GetWordWrap());
  label->SetText(u"OK, and a caption much longer than the first one");
  EXPECT_GT(label->GetWidth(), 4 * shortWidth);
  label->SetText(u"OK");
  // Going back to the short text must restore the exact width, so auto-size shrinks as well as
  // grows.
  EXPECT_FLOAT_EQ(label->GetWidth(), shortWidth);
}

TEST(Label, AStyleThatIsItselfATextShowsTheCaption) {
  ControlScene s;
  auto* label = s.Add<TvgValueLabel>(10, 10, 120, 15);
  label->SetText(u"42 %");
  // This label's style root is itself the TvgText, so it is read through GetStyleObject rather
  // than by resource name.
  auto* root = dynamic_cast<TvgText*>(label->GetStyleObject());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetText(), u"42 %");
}

// A font changed before the control has its style reaches the text part
// when the style comes; one changed after reaches it at once.
TEST(TextControl, TheTextPartTakesTheFontChangedBeforeOrAfterStyling) {
  ControlScene s;
  // The label is made without a parent, so the font size is set before any style exists.
  auto* label = new TvgLabel(nullptr);
  label->GetFont()->SetSize(17);
  label->SetBounds(10, 10, 120, 15);
  s.Root->AddObject(label);
  s.Pump();
  ASSERT_NE(TextOf(*label), nullptr);
  EXPECT_EQ(TextOf(*label)->GetFont()->GetSize(), 17);
  label->GetFont()->SetSize(19);
  EXPECT_EQ(TextOf(*label)->GetFont()->GetSize(), 19);
}

TEST(TextControl, AutoTranslationShowsTheTranslationButKeepsTheBaseText) {
  ControlScene s;
  auto* label = s.Add<TvgLabel>(10, 10, 120, 15);
  auto* value = s.Add<TvgValueLabel>(10, 30, 120, 15);  // never translated
  label->SetText(u"Cancel");
  value->SetText(u"Cancel");
  label->SetAutoSize(true);
  // The reverse entry forms a cycle: if the shown text were translated again, it would flip back
  // to "Cancel".
  ActiveLanguage polish(u"Cancel=Anuluj\r\nAnuluj=Cancel\r\n");  // a cycle, too
  EXPECT_EQ(label->GetText(), u"Cancel");
  EXPECT_EQ(TextOf(*label)->GetText(), u"Anuluj");
  EXPECT_EQ(dynamic_cast<TvgText*>(value->GetStyleObject())->GetText(), u"Cancel");

  // Styling again translates the base text again, never the translation.
  for (int i = 0; i < 3; ++i) s.Scene->UpdateResource();
  EXPECT_EQ(label->GetText(), u"Cancel");
  EXPECT_EQ(TextOf(*label)->GetText(), u"Anuluj");
  // The data value also keeps the untranslated base text.
  EXPECT_EQ(label->GetData().AsString(), u"Cancel");

  ResetLang();
  // Resetting the language changes the shown text at once, with no restyle.
  EXPECT_EQ(TextOf(*label)->GetText(), u"Cancel");
}

TEST(TextControl, AutoTranslationOffShowsTheTextAsItIs) {
  ControlScene s;
  auto* label = s.Add<TvgLabel>(10, 10, 120, 15);
  label->SetAutoTranslate(false);
  label->SetText(u"Cancel");
  ActiveLanguage polish(u"Cancel=Anuluj\r\n");
  EXPECT_EQ(TextOf(*label)->GetText(), u"Cancel");
}

TEST(StatusBar, HidingTheSizeGripRebuildsTheStyleWithoutIt) {
  ControlScene s;
  auto* bar = s.Add<TvgStatusBar>(0, 278, 400, 22);
  auto* grip = AsVisual(bar->FindResource(u"sizegrip"));
  ASSERT_NE(grip, nullptr);
  EXPECT_TRUE(grip->GetVisible());
  EXPECT_TRUE(grip->GetHitTest());  // pressable at run time
  bar->SetShowSizeGrip(false);
  // The part is looked up again because hiding the grip rebuilds the style.
  grip = AsVisual(bar->FindResource(u"sizegrip"));
  ASSERT_NE(grip, nullptr);
  EXPECT_FALSE(grip->GetVisible());
}

TEST(Panels, GroupBoxesNeverTakeTheFocus) {
  ControlScene s;
  auto* box = s.Add<TvgGroupBox>(10, 10, 120, 100);
  // The focus request is made, but the scene's focused control must stay something other than the
  // group box.
  box->SetFocus();
  EXPECT_NE(s.Scene->GetFocused(), box);
}

}  // namespace
}  // namespace scene::testing
