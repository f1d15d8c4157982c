/*
 * Tests how a control follows an action. Once a button or check box is given an action, it shows
 * the action's caption, hint, enabled and visible values and takes its execute handler as OnClick,
 * and it follows later changes to them. When unlinked, it keeps what it shows. Freeing either the
 * action or the control leaves the other usable. Other tests cover writing and reading the Action
 * property and whole action lists, the scene's idle update of actions on visible controls, and
 * TvgControlActionLink's checks of which values are still linked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Streams.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgProgressBar.h"
#include "scene/core/Actions.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/styles/TvgControlActionLink.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// An 80 x 22 button at (20, 20) and an action it may take.
struct ActionScene : ControlScene {
  // The action is owned by the fixture's form, so it goes with the scene.
  ActionScene() {
    Button = Add<TvgButton>(20, 20, 80, 22, "OK");
    Save = new TAction(Form);
    Save->SetName(u"SaveAction");
    Save->SetCaption(u"Save");
    Save->SetHint(u"Saves the file");
    // The handler logs the sender's name, so a click through the button logs "OK".
    Save->SetOnExecute(Log.OnClick());
  }
  TvgButton* Button;
  TAction* Save;
};

TEST(Actions, AButtonShowsItsActionAndRunsItOnClick) {
  ActionScene s;
  s.Button->SetText(u"Old");
  s.Button->SetAction(s.Save);
  EXPECT_EQ(s.Button->GetAction(), s.Save);
  EXPECT_EQ(s.Button->GetText(), u"Save");
  EXPECT_EQ(s.Button->GetHint(), u"Saves the file");
  EXPECT_TRUE(s.Button->GetEnabled());
  EXPECT_TRUE(s.Button->GetVisible());
  // (60, 31) lies inside the button, which spans 20 to 100 across and 20 to 42 down.
  s.Click(60, 31);
  EXPECT_EQ(s.Log.Take(), "OK.Click");  // the action's handler, for the button

  s.Save->SetCaption(u"Save as");
  s.Save->SetHint(u"Saves a copy");
  EXPECT_EQ(s.Button->GetText(), u"Save as");
  EXPECT_EQ(s.Button->GetHint(), u"Saves a copy");
  s.Save->SetEnabled(false);
  EXPECT_FALSE(s.Button->GetEnabled());
  // A disabled button takes no click, so nothing is logged.
  s.Click(60, 31);
  EXPECT_EQ(s.Log.Take(), "");
  s.Save->SetEnabled(true);
  s.Save->SetVisible(false);
  EXPECT_FALSE(s.Button->GetVisible());
  s.Save->SetVisible(true);
  // A new execute handler reaches the button's OnClick.
  s.Save->SetOnExecute(s.Log.OnChange());
  s.Click(60, 31);
  EXPECT_EQ(s.Log.Take(), "OK.Change");

  // Unlinked, the button keeps what it shows and hears no more.
  s.Button->SetAction(nullptr);
  EXPECT_EQ(s.Button->GetAction(), nullptr);
  s.Save->SetCaption(u"Later");
  EXPECT_EQ(s.Button->GetText(), u"Save as");
}

TEST(Actions, ALoadingActionFillsOnlyWhatTheButtonLeftAtItsDefaults) {
  ActionScene s;
  auto* own = s.Add<TvgButton>(20, 60, 80, 22, "Own");
  own->SetText(u"Keep");
  own->SetHint(u"Own hint");
  own->SetEnabled(false);
  own->SetOnClick(s.Log.OnChange());
  auto* named = s.Add<TvgButton>(20, 100, 80, 22, "Named");
  named->SetText(u"Named");
  // Links made while the action is loading are applied when loading ends, and only to values still
  // at their defaults.
  s.Save->SetLoading(true);
  s.Save->SetEnabled(false);
  own->SetAction(s.Save);
  named->SetAction(s.Save);
  s.Button->SetAction(s.Save);
  s.Save->SetLoading(false);

  EXPECT_EQ(own->GetText(), u"Keep");
  EXPECT_EQ(own->GetHint(), u"Own hint");
  // The button's own click handler is not replaced.
  EXPECT_EQ(own->GetOnClick(), s.Log.OnChange());
  EXPECT_EQ(named->GetText(), u"Save");  // a text that is only the name gives way
  EXPECT_EQ(s.Button->GetText(), u"Save");
  // The button takes the action's disabled state.
  EXPECT_FALSE(s.Button->GetEnabled());
  EXPECT_EQ(s.Button->GetOnClick(), s.Log.OnClick());
}

TEST(Actions, AnActionOrAButtonMayGoFirst) {
  {
    ActionScene s;
    s.Button->SetAction(s.Save);
    s.Save->Free();
    // Freeing the action clears the button's link.
    EXPECT_EQ(s.Button->GetAction(), nullptr);
    s.Click(60, 31);  // the handler it took stays its OnClick
    EXPECT_EQ(s.Log.Take(), "OK.Click");
  }
  {
    ActionScene s;
    s.Button->SetAction(s.Save);
    s.Button->Free();
    // The caption change reaches no link of the freed button.
    s.Save->SetCaption(u"No one listens");  // ASan: no link is left behind
    EXPECT_EQ(s.Save->GetCaption(), u"No one listens");
  }
}

TEST(Actions, AStreamNamesTheActionOfAButton) {
  StartControlTests();
  TEventLog log;
  auto* root = new TvgLayout(nullptr);
  // The layout is freed through Free when the test ends.
  const std::unique_ptr<TvgLayout, void (*)(TvgLayout*)> owner(root, [](TvgLayout* l) { l->Free(); });
  auto* save = new TAction(root);
  save->SetName(u"SaveAction");
  save->SetCaption(u"Save");
  save->SetOnExecute(log.OnClick());
  const std::string text =
      "object TvgLayout\r\n"
      "  object Saving: TvgButton\r\n"
      "    Action = SaveAction\r\n"
      "  end\r\n"
      "end\r\n";
  platform::TMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
  // Reading resolves "SaveAction" against the actions the root already owns.
  root->LoadFromStream(stream);
  ASSERT_EQ(root->GetChildrenCount(), 1);
  auto* button = dynamic_cast<TvgButton*>(root->GetChild(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetAction(), save);
  EXPECT_EQ(button->GetText(), u"Save");
  // The linked button takes the action's execute handler as its OnClick.
  EXPECT_EQ(button->GetOnClick(), log.OnClick());

  // Written again, the button names its action.
  platform::TMemoryStream written;
  root->SaveToStream(written);
  const std::string writtenText(written.Bytes().begin(), written.Bytes().end());
  // The stream holds the action's name, not the action itself.
  EXPECT_NE(writtenText.find("Action = SaveAction"), std::string::npos) << writtenText;
}

TEST(Actions, AnActionListStreamsItsActions) {
  StartControlTests();
  const std::string text =
      "object Actions: TActionList\r\n"
      "  object SaveAction: TAction\r\n"
      "    Caption = 'Save'\r\n"
      "    Checked = True\r\n"
      "    Enabled = False\r\n"
      "    Hint = 'Saves'\r\n"
      "    ImageIndex = 3\r\n"
      "  end\r\n"
      "  object QuitAction: TAction\r\n"
      "    Visible = False\r\n"
      "  end\r\n"
      "end\r\n";
  // The text form is turned into the binary form that TReader reads.
  platform::TMemoryStream source(std::vector<uint8_t>(text.begin(), text.end())), binary;
  ObjectTextToBinary(source, binary);
  binary.SetPosition(0);
  TActionList list(nullptr);
  TReader(binary).ReadRootComponent(&list);
  ASSERT_EQ(list.GetActionCount(), 2);
  TCustomAction* save = list.GetAction(0);
  EXPECT_EQ(save->GetName(), u"SaveAction");
  EXPECT_EQ(save->GetCaption(), u"Save");
  EXPECT_FALSE(save->GetEnabled());
  EXPECT_EQ(save->GetHint(), u"Saves");
  EXPECT_EQ(save->GetImageIndex(), 3);
  EXPECT_TRUE(save->GetChecked());
  // Each read action knows the list that owns it.
  EXPECT_EQ(save->GetActionList(), &list);
  EXPECT_FALSE(list.GetAction(1)->GetVisible());

  platform::TMemoryStream again, againText;
  {
    // The writer is closed by its scope before the stream is rewound and read.
    TWriter writer(again);
    writer.WriteRootComponent(&list);
  }
  again.SetPosition(0);
  ObjectBinaryToText(again, againText);
  // The round trip reproduces the text byte for byte, so values left at their defaults, such as
  // QuitAction's, are not written.
  EXPECT_EQ(std::string(againText.Bytes().begin(), againText.Bytes().end()), text);
}

TEST(Actions, TheSceneUpdatesTheActionsOfVisibleControlsWhenIdle) {
  ActionScene s;
  auto* panel = s.Add<TvgLayout>(150, 20, 100, 100, "Panel");
  auto* inner = new TvgButton(nullptr);
  inner->SetName(u"Inner");
  panel->AddObject(inner);
  auto* hidden = s.Add<TvgButton>(20, 60, 80, 22, "Hidden");
  hidden->SetVisible(false);
  // other has no owner; it lives on the stack.
  TAction other(nullptr);
  other.SetName(u"OtherAction");
  other.SetOnUpdate(s.Log.OnChange());
  s.Save->SetOnUpdate(s.Log.OnChange());
  s.Button->SetAction(s.Save);
  inner->SetAction(&other);
  // inner and hidden share other, but hidden is not visible.
  hidden->SetAction(&other);
  hidden->SetVisible(false);

  s.Scene->InitiateAction();
  // Each action's OnUpdate is called once, for the visible controls only.
  EXPECT_EQ(s.Log.Take(), "SaveAction.Change OtherAction.Change");
  panel->SetVisible(false);  // nothing below a hidden parent is asked
  s.Scene->InitiateAction();
  EXPECT_EQ(s.Log.Take(), "SaveAction.Change");
  // The handler is cleared before the local action goes out of scope.
  other.SetOnUpdate({});
}

// Which of the action's values a button and a check box follow: the shown
// ones do; Checked is not shown through the link.
TEST(ControlActionLink, AButtonAndACheckBoxFollowTheShownValuesOnly) {
  ActionScene s;
  auto* box = s.Add<TvgCheckBox>(20, 60, 80, 22, "Box");
  TEventLog other;
  struct Row {
    const char* what;
    std::function<void(TAction*)> change;
    std::function<bool(TvgTextControl*)> follows;
  };
  const std::vector<Row> rows = {
    { "caption", [](TAction* a) { a->SetCaption(u"New"); }, [](TvgTextControl* c) { return c->GetText() == u"New"; } },
    { "enabled", [](TAction* a) { a->SetEnabled(false); }, [](TvgTextControl* c) { return !c->GetEnabled(); } },
    { "hint", [](TAction* a) { a->SetHint(u"New hint"); },
      [](TvgTextControl* c) { return c->GetHint() == u"New hint"; } },
    { "visible", [](TAction* a) { a->SetVisible(false); }, [](TvgTextControl* c) { return !c->GetVisible(); } },
    { "execute", [&](TAction* a) { a->SetOnExecute(other.OnChange()); },
      [&](TvgTextControl* c) { return c->GetOnClick() == other.OnChange(); } },
    { "checked", [](TAction* a) { a->SetChecked(true); },
      [](TvgTextControl* c) {
        auto* check = dynamic_cast<TvgCheckBox*>(c);
        return check && check->GetIsChecked();
      } },
  };
  const std::vector<std::pair<const char*, bool>> expected = { { "caption", true }, { "enabled", true },
                                                               { "hint", true },    { "visible", true },
                                                               { "execute", true }, { "checked", false } };
  for (size_t i = 0; i < rows.size(); ++i) {
    // Each row runs on both controls, each time with a fresh action whose caption starts as "Old".
    for (TvgTextControl* control : { static_cast<TvgTextControl*>(s.Button), static_cast<TvgTextControl*>(box) }) {
      TAction action(nullptr);
      action.SetName(u"Act");
      action.SetCaption(u"Old");
      control->SetAction(&action);
      rows[i].change(&action);
      EXPECT_EQ(rows[i].follows(control), expected[i].second)
          << rows[i].what << (control == box ? " on the check box" : " on the button");
      // Unlinking and making the control enabled and visible again lets the next row start from a
      // shown, enabled control.
      control->SetAction(nullptr);
      control->SetEnabled(true);
      control->SetVisible(true);
    }
  }
}

// The link's own tests: a value is linked while the control still shows the
// action's; the link's setters pass a value on only then.
TEST(ControlActionLink, AValueIsLinkedWhileTheControlShowsTheActions) {
  ActionScene s;
  auto* bar = s.Add<TvgProgressBar>(20, 60, 80, 22, "Bar");
  // The link is built for the button directly, without the button's own SetAction.
  TvgControlActionLink link(s.Button);
  EXPECT_FALSE(link.IsCaptionLinked());  // no action yet
  link.SetAction(s.Save);
  // The button is given the action's values, so each of them counts as linked.
  s.Button->SetText(u"Save");
  s.Button->SetHint(u"Saves the file");
  s.Button->SetOnClick(s.Log.OnClick());
  EXPECT_TRUE(link.IsCaptionLinked());
  EXPECT_TRUE(link.IsEnabledLinked());
  EXPECT_TRUE(link.IsHintLinked());
  EXPECT_TRUE(link.IsVisibleLinked());
  EXPECT_TRUE(link.IsOnExecuteLinked());
  TEventLog elsewhere;  // the same handler bound to another object still counts
  s.Button->SetOnClick(elsewhere.OnClick());
  EXPECT_TRUE(link.IsOnExecuteLinked());

  struct Row {
    const char* what;
    std::function<void()> own;     // the control takes its own value
    std::function<bool()> linked;  // the link's test
    std::function<void()> pass;    // the link is told of a new action value
    std::function<bool()> kept;    // the control still shows its own value
  };
  const std::vector<Row> rows = {
    { "caption", [&] { s.Button->SetText(u"Mine"); }, [&] { return link.IsCaptionLinked(); },
      [&] { link.SetCaption(u"Theirs"); }, [&] { return s.Button->GetText() == u"Mine"; } },
    { "enabled", [&] { s.Button->SetEnabled(false); }, [&] { return link.IsEnabledLinked(); },
      [&] { link.SetEnabled(true); }, [&] { return !s.Button->GetEnabled(); } },
    { "hint", [&] { s.Button->SetHint(u"Mine"); }, [&] { return link.IsHintLinked(); },
      [&] { link.SetHint(u"Theirs"); }, [&] { return s.Button->GetHint() == u"Mine"; } },
    { "visible", [&] { s.Button->SetVisible(false); }, [&] { return link.IsVisibleLinked(); },
      [&] { link.SetVisible(true); }, [&] { return !s.Button->GetVisible(); } },
    { "execute", [&] { s.Button->SetOnClick(s.Log.OnChange()); }, [&] { return link.IsOnExecuteLinked(); },
      [&] { link.SetOnExecute(elsewhere.OnClick()); }, [&] { return s.Button->GetOnClick() == s.Log.OnChange(); } },
  };
  // For each row, the control first takes its own value, which breaks the link for that value; the
  // link's setter then leaves the control as it is.
  for (const Row& row : rows) {
    row.own();
    EXPECT_FALSE(row.linked()) << row.what;
    row.pass();
    EXPECT_TRUE(row.kept()) << row.what;
  }
  // While linked, the setters pass the value on.
  s.Button->SetText(u"Save");
  link.SetCaption(u"Passed");
  EXPECT_EQ(s.Button->GetText(), u"Passed");
  s.Button->SetHint(u"Saves the file");
  link.SetHint(u"Passed hint");
  EXPECT_EQ(s.Button->GetHint(), u"Passed hint");

  // A control without a caption is never caption-linked.
  TvgControlActionLink barLink(bar);
  barLink.SetAction(s.Save);
  EXPECT_FALSE(barLink.IsCaptionLinked());
  EXPECT_TRUE(barLink.IsVisibleLinked());
  UnicodeString hint = u"Shown";
  // DoShowHint returns true and leaves the hint as it is.
  EXPECT_TRUE(barLink.DoShowHint(hint));
  EXPECT_EQ(hint, u"Shown");

  // An action that is no command action links nothing.
  TBasicAction plain(nullptr);
  link.SetAction(&plain);
  s.Button->SetEnabled(true);
  // A plain TBasicAction has none of the command values, so nothing counts as linked and the
  // setters change nothing.
  EXPECT_FALSE(link.IsEnabledLinked());
  EXPECT_FALSE(link.IsCaptionLinked());
  link.SetEnabled(false);
  EXPECT_TRUE(s.Button->GetEnabled());
  link.SetAction(nullptr);
}

// Unlinked, a control keeps what it showed and follows the action no more;
// linked again it takes the action's current values.
TEST(ControlActionLink, UnlinkingStopsTheFollowing) {
  ActionScene s;
  s.Button->SetAction(s.Save);
  s.Button->SetAction(nullptr);
  s.Save->SetCaption(u"Later");
  s.Save->SetEnabled(false);
  s.Save->SetHint(u"Later hint");
  s.Save->SetVisible(false);
  // After unlinking, the button keeps the values it showed when linked.
  EXPECT_EQ(s.Button->GetText(), u"Save");
  EXPECT_TRUE(s.Button->GetEnabled());
  EXPECT_EQ(s.Button->GetHint(), u"Saves the file");
  EXPECT_TRUE(s.Button->GetVisible());
  // Linked again, the button takes the action's current values.
  s.Button->SetAction(s.Save);
  EXPECT_EQ(s.Button->GetText(), u"Later");
  EXPECT_FALSE(s.Button->GetEnabled());
  EXPECT_FALSE(s.Button->GetVisible());
}

// A button written with its action and read into another form links that
// form's action of the same name and follows it.
TEST(ControlActionLink, AStreamRoundTripLinksTheActionAgain) {
  StartControlTests();
  TEventLog log;
  // Each root owns its own action with the same name and handler, so a read button can only find
  // the second root's action by name.
  auto makeRoot = [&] {
    auto* root = new TvgLayout(nullptr);
    auto* save = new TAction(root);
    save->SetName(u"SaveAction");
    save->SetCaption(u"Save");
    save->SetOnExecute(log.OnClick());
    return std::pair(root, save);
  };
  auto free = [](TvgLayout* l) { l->Free(); };
  auto [first, firstSave] = makeRoot();
  const std::unique_ptr<TvgLayout, decltype(free)> firstOwner(first, free);
  auto* button = new TvgButton(first);
  button->SetName(u"Saving");
  first->AddObject(button);
  button->SetAction(firstSave);
  platform::TMemoryStream written;
  first->SaveToStream(written);

  auto [second, secondSave] = makeRoot();
  const std::unique_ptr<TvgLayout, decltype(free)> secondOwner(second, free);
  written.SetPosition(0);
  // Reading resolves the written action name against the second root's actions.
  second->LoadFromStream(written);
  ASSERT_EQ(second->GetChildrenCount(), 1);
  auto* read = dynamic_cast<TvgButton*>(second->GetChild(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetAction(), secondSave);
  EXPECT_EQ(read->GetText(), u"Save");
  secondSave->SetCaption(u"Save all");
  secondSave->SetEnabled(false);
  // The read button follows the second form's action.
  EXPECT_EQ(read->GetText(), u"Save all");
  EXPECT_FALSE(read->GetEnabled());
  EXPECT_EQ(button->GetText(), u"Save");  // the first form's button is not tied to it
}

}  // namespace
}  // namespace scene::testing
