// The design menu's tab-order window, driven through its own window by real
// input while it runs modally: the list keeps clear of the title and of the
// buttons, the buttons move the selected entry, and Escape or the close
// button end the window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/UnicodeText.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgPanel.h"
#include "scene/design/TvgTabOrderEditor.h"
#include "scene/forms/TForm.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"
#include "tests/scene/design/DesignFixture.h"

namespace scene {
namespace {

bool Overlap(const TvgRect& a, const TvgRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

class TabOrderEditor : public ::testing::Test, public testing::DesignFixture {
 protected:
  TabOrderEditor() {
    m_parent = new TvgLayout(&m_form);
    for (const char16_t* name : { u"First", u"Second", u"Third" }) {
      auto* button = new TvgButton(&m_form);
      button->SetName(name);
      m_parent->AddObject(button);
      m_buttons.push_back(button);
    }
  }
  ~TabOrderEditor() override { delete m_parent; }

  // A press and release at the middle of an object of the editor's window.
  void ClickOn(TvgTabOrderEditor& editor, TvgVisualObject& object) {
    const TvgRect r = object.GetAbsoluteRect();
    const TvgPoint screen =
        editor.GetForm()->GetScene()->LocalToScreen({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
    const platform::IntPoint at { int(screen.X), int(screen.Y) };
    System.MoveMouse(at);
    System.PressMouse(platform::mbLeft, at);
    System.ReleaseMouse(platform::mbLeft, at);
    System.ProcessMessages();
  }
  // Runs steps inside the modal window; a window the steps did not close is
  // closed with OK afterwards, so that a failure cannot hang the test.
  int RunModal(TvgTabOrderEditor& editor, const std::function<void()>& steps) {
    WhenIdle([&] {
      steps();
      if (editor.GetForm()->GetModalResult() == mrNone) editor.GetForm()->SetModalResult(mrOk);
    });
    return editor.ShowModal();
  }
  std::vector<std::string> Names(TvgTabOrderEditor& editor) {
    std::vector<std::string> names;
    TvgHudListBox& list = *editor.GetList();
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(platform::Utf16ToUtf8(list.ItemByIndex(i)->GetText()));
    return names;
  }

  TComponent m_form { nullptr };
  TvgLayout* m_parent { nullptr };
  std::vector<TvgButton*> m_buttons;
};

TEST_F(TabOrderEditor, TheListKeepsClearOfTheTitleAndTheButtons) {
  TvgTabOrderEditor editor(*m_buttons[2]);
  RunModal(editor, [&] {
    const TvgRect list = editor.GetList()->GetAbsoluteRect();
    EXPECT_FALSE(Overlap(list, editor.GetUpButton()->GetAbsoluteRect()));
    EXPECT_FALSE(Overlap(list, editor.GetDownButton()->GetAbsoluteRect()));
    // The title bar of the window is its top 22 units, inside the frame.
    EXPECT_GE(list.Top, 45);
    EXPECT_LE(list.Bottom, 300 - 33);
    EXPECT_GE(list.Left, 26);
  });
}

TEST_F(TabOrderEditor, ClicksOnTheButtonsMoveTheSelectedEntry) {
  TvgTabOrderEditor editor(*m_buttons[2]);
  RunModal(editor, [&] {
    ClickOn(editor, *editor.GetUpButton());
    EXPECT_EQ(m_buttons[2]->GetTabOrder(), 1);
    EXPECT_EQ(Names(editor), (std::vector<std::string> { "First", "Third", "Second" }));
    ClickOn(editor, *editor.GetList()->ItemByIndex(0));
    ClickOn(editor, *editor.GetDownButton());
    EXPECT_EQ(Names(editor), (std::vector<std::string> { "Third", "First", "Second" }));
    EXPECT_EQ(editor.GetList()->GetItemIndex(), 1);
  });
  EXPECT_EQ(m_buttons[0]->GetTabOrder(), 1);
}

// A panel styled before its children came holds its style copy first in its
// tab list: the window lists only the children, in the order they keep.
TEST_F(TabOrderEditor, TheListHoldsTheChildrenButNotTheParentsStyle) {
  auto* panel = new TvgPanel(&m_form);
  panel->ApplyResource();
  ASSERT_NE(panel->GetStyleObject(), nullptr);
  TvgButton* right = nullptr;
  for (const char16_t* name : { u"Left", u"Right" }) {
    right = new TvgButton(&m_form);
    right->SetName(name);
    panel->AddObject(right);
  }
  TvgTabOrderEditor editor(*right);
  RunModal(editor, [&] {
    EXPECT_EQ(Names(editor), (std::vector<std::string> { "Left", "Right" }));
    EXPECT_EQ(editor.GetList()->GetItemIndex(), 1);
    ClickOn(editor, *editor.GetUpButton());
    EXPECT_EQ(Names(editor), (std::vector<std::string> { "Right", "Left" }));
  });
  EXPECT_EQ(right->GetTabOrder(), 0);
  delete panel;
}

TEST_F(TabOrderEditor, EscapeAndTheCloseButtonEndTheWindow) {
  struct Case {
    const char* name;
    std::function<void(TvgTabOrderEditor&)> close;
  };
  const Case cases[] = {
    { "Escape",
      [this](TvgTabOrderEditor&) {
        System.PressKey(platform::vk::Escape);
        System.ReleaseKey(platform::vk::Escape);
        System.ProcessMessages();
      } },
    { "the close button",
      [this](TvgTabOrderEditor& editor) {
        auto* close = AsVisual(editor.GetForm()->GetScene()->GetRoot()->FindResource(u"close"));
        ASSERT_NE(close, nullptr);
        ClickOn(editor, *close);
      } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TvgTabOrderEditor editor(*m_buttons[1]);
    EXPECT_EQ(RunModal(editor, [&] { c.close(editor); }), mrCancel);
  }
}

}  // namespace
}  // namespace scene
