#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "platform/base/Streams.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgExpander.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/shapes/TvgText.h"
#include "scene/styles/TvgContent.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

struct ExpanderScene : StyledScene {
  ExpanderScene() {
    Expander = Add<TvgExpander>(10, 10, 150, 130, "Expander");
    Expander->SetOnExpand(Log.OnClick());
    Expander->SetOnCheckChange(Log.OnChange());
    Inner = new TvgLayout(nullptr);
    Expander->AddObject(Inner);
    Pump();
  }
  TvgCustomButton* Button() { return dynamic_cast<TvgCustomButton*>(Expander->FindResource(u"button")); }
  TvgExpander* Expander;
  TvgLayout* Inner;
};

// A child of the content whose layout fails while failing is set.
class FailingLayout : public TvgLayout {
 public:
  using TvgLayout::TvgLayout;
  void Realign() override {
    if (failing) throw std::runtime_error("the layout failed");
    TvgLayout::Realign();
  }
  bool failing { false };
};

// A layout of the content that failed leaves the expander laying it out at
// the next change of size.
TEST(Expander, TheContentFollowsTheSizeAgainAfterItsLayoutFailed) {
  ExpanderScene s;
  auto* child = new FailingLayout(nullptr);
  child->SetAlign(vaClient);
  s.Expander->AddObject(child);
  s.Pump();
  child->failing = true;
  EXPECT_THROW(s.Expander->SetWidth(200), std::runtime_error);
  child->failing = false;
  s.Expander->SetWidth(220);
  EXPECT_EQ(s.Expander->GetContent()->GetWidth(), 220);
}

TEST(Expander, ChildrenLiveInTheContentBelowTheHeader) {
  ExpanderScene s;
  TvgContent* content = s.Expander->GetContent();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(s.Inner->GetParent(), content);
  EXPECT_EQ(content->GetPosition()->GetY(), 25);
  EXPECT_EQ(content->GetHeight(), 105);
}

TEST(Expander, CollapsingLeavesTheHeaderAndExpandingBringsTheContentBack) {
  ExpanderScene s;
  TvgCustomButton* button = s.Button();
  ASSERT_NE(button, nullptr);
  const float contentHeight = s.Expander->GetContent()->GetHeight();
  button->Click();
  EXPECT_FALSE(s.Expander->GetIsExpanded());
  EXPECT_FALSE(s.Expander->GetContent()->GetVisible());
  EXPECT_EQ(s.Expander->GetHeight(), button->GetHeight());
  EXPECT_EQ(s.Log.Take(), "Expander.Click");
  s.Expander->SetIsExpanded(true);
  EXPECT_TRUE(s.Expander->GetContent()->GetVisible());
  EXPECT_EQ(s.Expander->GetHeight(), button->GetHeight() + contentHeight);
  s.Expander->SetIsExpanded(true);  // unchanged: no event
  EXPECT_EQ(s.Log.Take(), "Expander.Click");
}

// The header's check box, once styled, has a "text" part of its own: a new
// caption still goes to the header's own text.
TEST(Expander, ANewCaptionShowsInTheHeaderBesideItsStyledCheckBox) {
  ExpanderScene s;
  s.Expander->SetShowCheck(true);
  s.Pump();
  auto* check = dynamic_cast<TvgCheckBox*>(s.Expander->FindResource(u"checkbox"));
  ASSERT_NE(check, nullptr);
  ASSERT_NE(check->GetStyleObject(), nullptr);
  s.Expander->SetText(u"Materials");
  auto* caption = dynamic_cast<TvgText*>(s.Expander->FindResource(u"text"));
  ASSERT_NE(caption, nullptr);
  EXPECT_FALSE(caption->IsOrHasAncestor(check));
  EXPECT_EQ(Utf8(caption->GetText()), "Materials");
}

// A layout that holds an expander collapsed shows its header alone, whatever
// height the layout gives it: the style is there while the stream is read.
TEST(Expander, OneReadCollapsedShowsOnlyItsHeader) {
  StyledScene s;
  constexpr std::string_view kLayout =
      "object TvgExpander\r\n  Width = 150\r\n  Height = 130\r\n  IsExpanded = False\r\nend\r\n";
  platform::TMemoryStream stream(kLayout.data(), kLayout.size());
  auto* read = dynamic_cast<TvgExpander*>(CreateObjectFromStream(nullptr, stream));
  ASSERT_NE(read, nullptr);
  s.Root->AddObject(read);
  s.Pump();
  auto* button = dynamic_cast<TvgCustomButton*>(read->FindResource(u"button"));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(read->GetIsExpanded());
  EXPECT_FALSE(read->GetContent()->GetVisible());
  EXPECT_EQ(read->GetHeight(), button->GetHeight());
  EXPECT_EQ(read->GetHeight(), 25);
}

// The header's toggle is an expander button, which never takes the focus.
TEST(Expander, ItsHeaderButtonIsAnExpanderButton) {
  ExpanderScene s;
  auto* button = dynamic_cast<TvgExpanderButton*>(s.Button());
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->GetCanFocused());
}

TEST(Expander, UncheckingItsCheckBoxDisablesTheContent) {
  ExpanderScene s;
  s.Expander->SetShowCheck(true);
  auto* check = dynamic_cast<TvgCheckBox*>(s.Expander->FindResource(u"checkbox"));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->GetVisible());
  check->SetIsChecked(false);
  EXPECT_FALSE(s.Expander->GetIsChecked());
  EXPECT_FALSE(s.Expander->GetContent()->GetEnabled());
  EXPECT_EQ(s.Log.Take(), "Expander.Change");
  s.Expander->SetIsChecked(true);
  EXPECT_TRUE(check->GetIsChecked());
  EXPECT_TRUE(s.Expander->GetContent()->GetEnabled());
}

}  // namespace
}  // namespace scene::testing
