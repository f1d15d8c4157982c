#include <gtest/gtest.h>

#include "scene/controls/TvgNonVGLayout.h"
#include "scene/controls/TvgTabControl.h"
#include "tests/scene/controls/ContainerStyles.h"
#include "tests/scene/controls/ControlFixtures.h"

namespace scene::testing {
namespace {

// A 300 x 200 tab control at (10, 10) with two pages; the second page holds a
// client-aligned non-VG layout that hosts a window control of the scene's window.
struct HostScene : ControlScene {
  HostScene() : ControlScene(kContainerStyles) {
    Tabs = Add<TvgTabControl>(10, 10, 300, 200, "Tabs");
    for (int i = 0; i < 2; ++i) {
      Pages[i] = new TvgLayout(nullptr);
      Tabs->AddObject(Pages[i]);
      auto* tab = new TvgTabItem(nullptr);
      tab->SetLayout(Pages[i]);
      Tabs->AddObject(tab);
    }
    Tabs->SetItemIndex(0);
    Host = new TvgNonVGLayout(nullptr);
    Host->SetAlign(vaClient);
    Pages[1]->AddObject(Host);
    Control = new TControl(Form);
    Control->CreateHandle(*Scene);
    Host->SetNonVGControl(Control);
    Pump();
  }
  TvgTabControl* Tabs;
  TvgLayout* Pages[2] {};
  TvgNonVGLayout* Host;
  TControl* Control;
};

TEST(NonVGLayout, TheControlFollowsItsPage) {
  HostScene s;
  EXPECT_FALSE(s.Control->GetVisible());  // on the hidden page
  EXPECT_FALSE(s.Control->GetWindow()->IsVisible());
  s.Tabs->SetItemIndex(1);
  s.Pump();
  ASSERT_TRUE(s.Control->GetVisible());
  EXPECT_TRUE(s.Control->GetWindow()->IsVisible());
  // Over the page: below the 20 high strip of the tab control at (10, 10).
  EXPECT_EQ(s.Control->GetLeft(), 10);
  EXPECT_EQ(s.Control->GetTop(), 30);
  EXPECT_EQ(s.Control->GetWidth(), 300);
  EXPECT_EQ(s.Control->GetHeight(), 180);
  EXPECT_EQ(s.Control->GetWindow()->ClientToScreen({ 0, 0 }), s.Scene->GetWindow()->ClientToScreen({ 10, 30 }));
  // Kept in step with the page when the tab control moves and grows.
  s.Tabs->SetBounds(20, 40, 400, 250);
  EXPECT_EQ(s.Control->GetLeft(), 20);
  EXPECT_EQ(s.Control->GetTop(), 60);
  EXPECT_EQ(s.Control->GetWidth(), 400);
  s.Tabs->SetItemIndex(0);
  s.System.Advance(100);
  EXPECT_FALSE(s.Control->GetVisible());
}

TEST(NonVGLayout, PlacesFromFloatsAreKeptInTheWindowLayersRange) {
  HostScene s;
  s.Tabs->SetItemIndex(1);
  s.Pump();
  s.Host->SetAlign(vaNone);
  s.Host->SetBounds(0, 0, 1e9f, 20);
  EXPECT_EQ(s.Control->GetWidth(), 32767);
  s.Host->SetBounds(0, 0, 0, 0);
  EXPECT_EQ(s.Control->GetWidth(), 1);
  EXPECT_EQ(s.Control->GetHeight(), 1);
}

TEST(NonVGLayout, ForgetsAFreedControl) {
  HostScene s;
  s.Control->Free();
  EXPECT_EQ(s.Host->GetNonVGControl(), nullptr);
  s.Tabs->SetItemIndex(1);
  s.Pump();
  s.System.Advance(200);
}

}  // namespace
}  // namespace scene::testing
