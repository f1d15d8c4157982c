/*
 * Reads a wizard window from the text form of a component stream and checks its tab pages,
 * check-box tree and hosted window control under a headless window system. The text is converted
 * to binary and read into a form that takes scene and window-control children. The scene is then
 * sized, given a window and shown before any test looks at it. The test switches pages and clicks,
 * pumping messages or advancing the clock after each change so the scene catches up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/base/Numbers.h"
#include "platform/base/Streams.h"
#include "platform/base/UnicodeText.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/controls/TvgNonVGLayout.h"
#include "scene/controls/TvgTabControl.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TReader.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TControl.h"
#include "scene/visual/TvgScene.h"
#include "tests/support/PrivateFonts.h"

// The containers a wizard window is made of, read from the text form of a
// component stream and styled by the default style sheet.

namespace scene {
namespace {

// Licence is a window control outside the scene, and LicenceHost's NonVGControl ties it to the
// licence page. Each tab item's Layout names a page that appears later in the text. ItemIndex = 0
// makes the welcome page the one shown.
const char* const kWizardText = R"(object Form: TComponent
  object Licence: TControl
  end
  object Scene: TvgScene
    object Root: TvgLayout
      Align = vaClient
      object Pages: TvgTabControl
        Align = vaClient
        Resource = 'tabcontrolbrightstyle'
        ItemIndex = 0
        object WelcomeTab: TvgTabItem
          Text = 'Welcome'
          Layout = WelcomePage
        end
        object TargetTab: TvgTabItem
          Text = 'Targets'
          Layout = TargetPage
        end
        object LicenceTab: TvgTabItem
          Text = 'Licence'
          Layout = LicencePage
        end
        object WelcomePage: TvgLayout
        end
        object TargetPage: TvgLayout
          object Targets: TvgTreeView
            Align = vaClient
            Resource = 'treeviewstyle'
            ShowCheckboxes = True
            object First: TvgTreeViewItem
              Text = 'Talvora 12'
              IsChecked = True
            end
            object Second: TvgTreeViewItem
              Text = 'Talvora 14'
            end
          end
        end
        object LicencePage: TvgLayout
          object LicenceHost: TvgNonVGLayout
            Align = vaClient
            NonVGControl = Licence
          end
        end
      end
    end
  end
end
)";

// A window's form: it takes its scene window and its window controls from the stream.
class TWizardForm : public TComponent {
 public:
  TWizardForm() : TComponent(nullptr) {}
  // Only classes inheriting from TvgCustomScene or TControl are accepted as stream children; any
  // other class named at the top of the text is refused.
  bool AcceptsStreamChild(const TClassInfo& childClass) const override {
    return childClass.InheritsFrom(Classes().Of<TvgCustomScene>()) || childClass.InheritsFrom(Classes().Of<TControl>());
  }
};

struct WizardScene {
  WizardScene() {
    testing_support::UsePrivateFonts();
    StartToolkit();
    platform::TMemoryStream text;
    text.WriteBuffer(kWizardText, std::strlen(kWizardText));
    // Writing leaves each memory stream at its end, so its position is reset to 0 before it is
    // read back.
    text.SetPosition(0);
    platform::TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    Form = std::make_unique<TWizardForm>();
    // The form is the root of the read, and Find looks the streamed components up by name through
    // it.
    TReader(binary).ReadRootComponent(Form.get());
    Scene = Find<TvgScene>("Scene");
    // The scene gets a 400 by 300 area and a window from System before Show. The licence control's
    // window is made against the scene, and ProcessMessages then lets pending work run.
    Scene->SetBounds(0, 0, 400, 300);
    Scene->CreateHandle(System);
    Scene->Show();
    Find<TControl>("Licence")->CreateHandle(*Scene);
    System.ProcessMessages();
  }
  template <class T>
  T* Find(const char* name) {
    // Yields null when the named component is not a T.
    return dynamic_cast<T*>(Form->FindComponent(platform::FromAscii(name)));
  }
  // Declared before Form, so System is built first and destroyed last, after the form and its
  // scene are gone.
  platform::HeadlessWindowSystem System;
  platform::ScopedWindowSystem Timers { System };
  std::unique_ptr<TComponent> Form;
  TvgScene* Scene { nullptr };
};

TEST(ContainersScene, AWizardWindowReadFromTextWorks) {
  WizardScene s;
  auto* pages = s.Find<TvgTabControl>("Pages");
  auto* targets = s.Find<TvgTreeView>("Targets");
  auto* licence = s.Find<TControl>("Licence");
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(targets, nullptr);
  ASSERT_NE(licence, nullptr);
  // With ItemIndex = 0 only the welcome page is visible, and the licence control, whose page is
  // hidden, is hidden too.
  EXPECT_TRUE(s.Find<TvgLayout>("WelcomePage")->GetVisible());
  EXPECT_FALSE(s.Find<TvgLayout>("TargetPage")->GetVisible());
  EXPECT_EQ(s.Find<TvgNonVGLayout>("LicenceHost")->GetNonVGControl(), licence);
  EXPECT_FALSE(licence->GetVisible());

  // The target page: the streamed items are in the tree, the checked one shows it.
  pages->SetItemIndex(1);
  s.System.ProcessMessages();
  ASSERT_EQ(targets->GetCount(), 2);
  TvgTreeViewItem* first = targets->GetItem(0);
  EXPECT_EQ(first, s.Find<TvgTreeViewItem>("First"));
  ASSERT_NE(first->GetCheckPart(), nullptr);
  EXPECT_TRUE(first->GetCheckPart()->GetIsChecked());
  EXPECT_TRUE(first->GetCheckPart()->GetVisible());
  // Rows stack downward, so the second item's Y is greater than the first's.
  EXPECT_GT(targets->GetItem(1)->GetPosition()->GetY(), first->GetPosition()->GetY());
  // A click on the second row's check box checks it.
  TvgCheckBox* box = targets->GetItem(1)->GetCheckPart();
  ASSERT_NE(box, nullptr);
  const TvgRect r = box->GetAbsoluteRect();
  // The click lands at the box's centre, truncated by int(). A box spanning 10 to 25 across gives
  // x = 17.
  const platform::IntPoint at { int((r.Left + r.Right) / 2), int((r.Top + r.Bottom) / 2) };
  s.System.Advance(1000);
  s.System.MoveMouse(at);
  s.System.PressMouse(platform::mbLeft, at);
  s.System.ReleaseMouse(platform::mbLeft, at);
  // One press and release on the box both checks the second item and selects its row.
  EXPECT_TRUE(targets->GetItem(1)->GetIsChecked());
  EXPECT_EQ(targets->GetSelected(), targets->GetItem(1));

  // The licence page shows the window control over its rectangle.
  pages->SetItemIndex(2);
  s.System.ProcessMessages();
  EXPECT_TRUE(licence->GetVisible());
  const TvgRect page = s.Find<TvgLayout>("LicencePage")->GetAbsoluteRect();
  // The window control's integer position follows the page's rectangle after rounding; a page left
  // of 12.4 would put the control at 12. A width above 300 in the 400-wide scene shows it fills
  // the page.
  EXPECT_EQ(licence->GetLeft(), platform::Round(page.Left));
  EXPECT_EQ(licence->GetTop(), platform::Round(page.Top));
  EXPECT_GT(licence->GetWidth(), 300);
  pages->SetItemIndex(0);
  // The control is checked as hidden only after the clock has moved 100 on.
  s.System.Advance(100);
  EXPECT_FALSE(licence->GetVisible());
}

}  // namespace
}  // namespace scene
