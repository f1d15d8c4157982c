#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "scene/core/Actions.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"
#include "scene/controls/TvgButton.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// An 80 x 22 button at (20, 20) and an action it may take.
struct ActionScene : ControlScene {
  ActionScene() {
    Button = Add<TvgButton>(20, 20, 80, 22, "OK");
    Save = new TAction(Form);
    Save->SetName(u"SaveAction");
    Save->SetCaption(u"Save");
    Save->SetHint(u"Saves the file");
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
  s.Click(60, 31);
  EXPECT_EQ(s.Log.Take(), "OK.Click");  // the action's handler, for the button

  s.Save->SetCaption(u"Save as");
  s.Save->SetHint(u"Saves a copy");
  EXPECT_EQ(s.Button->GetText(), u"Save as");
  EXPECT_EQ(s.Button->GetHint(), u"Saves a copy");
  s.Save->SetEnabled(false);
  EXPECT_FALSE(s.Button->GetEnabled());
  s.Click(60, 31);
  EXPECT_EQ(s.Log.Take(), "");
  s.Save->SetEnabled(true);
  s.Save->SetVisible(false);
  EXPECT_FALSE(s.Button->GetVisible());
  s.Save->SetVisible(true);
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
  s.Save->SetLoading(true);
  s.Save->SetEnabled(false);
  own->SetAction(s.Save);
  named->SetAction(s.Save);
  s.Button->SetAction(s.Save);
  s.Save->SetLoading(false);

  EXPECT_EQ(own->GetText(), u"Keep");
  EXPECT_EQ(own->GetHint(), u"Own hint");
  EXPECT_EQ(own->GetOnClick(), s.Log.OnChange());
  EXPECT_EQ(named->GetText(), u"Save");  // a text that is only the name gives way
  EXPECT_EQ(s.Button->GetText(), u"Save");
  EXPECT_FALSE(s.Button->GetEnabled());
  EXPECT_EQ(s.Button->GetOnClick(), s.Log.OnClick());
}

TEST(Actions, AnActionOrAButtonMayGoFirst) {
  {
    ActionScene s;
    s.Button->SetAction(s.Save);
    s.Save->Free();
    EXPECT_EQ(s.Button->GetAction(), nullptr);
    s.Click(60, 31);  // the handler it took stays its OnClick
    EXPECT_EQ(s.Log.Take(), "OK.Click");
  }
  {
    ActionScene s;
    s.Button->SetAction(s.Save);
    s.Button->Free();
    s.Save->SetCaption(u"No one listens");  // ASan: no link is left behind
    EXPECT_EQ(s.Save->GetCaption(), u"No one listens");
  }
}

TEST(Actions, AStreamNamesTheActionOfAButton) {
  StartControlTests();
  TEventLog log;
  auto* root = new TvgLayout(nullptr);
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
  root->LoadFromStream(stream);
  ASSERT_EQ(root->GetChildrenCount(), 1);
  auto* button = dynamic_cast<TvgButton*>(root->GetChild(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetAction(), save);
  EXPECT_EQ(button->GetText(), u"Save");
  EXPECT_EQ(button->GetOnClick(), log.OnClick());

  // Written again, the button names its action.
  platform::TMemoryStream written;
  root->SaveToStream(written);
  const std::string writtenText(written.Bytes().begin(), written.Bytes().end());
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
  EXPECT_EQ(save->GetActionList(), &list);
  EXPECT_FALSE(list.GetAction(1)->GetVisible());

  platform::TMemoryStream again, againText;
  {
    TWriter writer(again);
    writer.WriteRootComponent(&list);
  }
  again.SetPosition(0);
  ObjectBinaryToText(again, againText);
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
  TAction other(nullptr);
  other.SetName(u"OtherAction");
  other.SetOnUpdate(s.Log.OnChange());
  s.Save->SetOnUpdate(s.Log.OnChange());
  s.Button->SetAction(s.Save);
  inner->SetAction(&other);
  hidden->SetAction(&other);
  hidden->SetVisible(false);

  s.Scene->InitiateAction();
  EXPECT_EQ(s.Log.Take(), "SaveAction.Change OtherAction.Change");
  panel->SetVisible(false);  // nothing below a hidden parent is asked
  s.Scene->InitiateAction();
  EXPECT_EQ(s.Log.Take(), "SaveAction.Change");
  other.SetOnUpdate({});
}

}  // namespace
}  // namespace scene::testing
