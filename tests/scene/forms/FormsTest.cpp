// The application object and forms: modal windows block every other form,
// handler exceptions reach the report and the loop goes on, timers never
// re-enter a running handler.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgButton.h"
#include "scene/core/ObjectText.h"
#include "scene/forms/SystemMessageBox.h"
#include "scene/forms/TApplication.h"
#include "scene/forms/TForm.h"
#include "scene/forms/TTimer.h"
#include "scene/shapes/TvgText.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/TvgScene.h"
#include "tests/support/PrivateFonts.h"

namespace scene {
namespace {

std::unique_ptr<TForm> MakeFormOf(std::string_view layout) {
  platform::TMemoryStream source(layout.data(), layout.size()), binary;
  ObjectTextToBinary(source, binary);
  auto form = std::make_unique<TForm>(nullptr);
  form->ReadLayout(binary.Bytes());
  return form;
}

// A 200 x 100 form with one button that fills it.
std::unique_ptr<TForm> MakeForm() {
  return MakeFormOf(R"(object Form: TForm
  ClientWidth = 200
  ClientHeight = 100
  Position = poDesigned
  object Scene: TvgScene
    object Button: TvgButton
      Align = vaClient
    end
  end
end
)");
}

// A 200 x 100 form with two buttons side by side, Left and Right.
std::unique_ptr<TForm> MakeFormWithTwoButtons() {
  return MakeFormOf(R"(object Form: TForm
  ClientWidth = 200
  ClientHeight = 100
  Position = poDesigned
  object Scene: TvgScene
    object Left: TvgButton
      Position.Point = '(0,0)'
      Width = 100
      Height = 100
    end
    object Right: TvgButton
      Position.Point = '(100,0)'
      Width = 100
      Height = 100
    end
  end
end
)");
}

class Clicks : public TObject {
 public:
  void Click(TObject*) { ++count; }
  void Throw(TObject*) { throw std::runtime_error("handler failed"); }
  int count { 0 };
};

class Forms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::UsePrivateFonts();
    StartToolkit();
    RegisterFormClasses();
  }
  void ClickAt(TForm& form) {
    const platform::IntPoint centre { form.Bounds().left + 100, form.Bounds().top + 50 };
    System.PressMouse(platform::mbLeft, centre);
    System.ReleaseMouse(platform::mbLeft, centre);
    System.ProcessMessages();
  }
  TvgButton& ButtonOf(TForm& form) { return *dynamic_cast<TvgButton*>(form.FindComponent(u"Button")); }

  platform::HeadlessWindowSystem System;
  TApplication Application { System };
};

TEST_F(Forms, AModalWindowTakesTheInputOfEveryOtherForm) {
  auto owner = MakeForm();
  auto modal = MakeForm();
  Clicks clicks;
  ButtonOf(*owner).SetOnClick(TNotifyEvent::Bind<&Clicks::Click>(&clicks));
  owner->Show();
  // Placed away from the owner, so that a click on the owner reaches the owner's window.
  modal->GetScene()->SetBounds(400, 0, 200, 100);
  Application.BeginModal(*modal);
  ClickAt(*owner);
  EXPECT_EQ(clicks.count, 0);
  Application.EndModal(*modal);
  ClickAt(*owner);
  EXPECT_EQ(clicks.count, 1);
}

TEST_F(Forms, ShowModalEndsWithTheButtonsResultAndRefusesToNest) {
  auto form = MakeForm();
  ButtonOf(*form).SetModalResult(mrOk);
  int nested = -1;
  System.SetOnIdle([&] {
    nested = form->ShowModal();
    ClickAt(*form);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(nested, mrCancel);
  EXPECT_FALSE(form->GetVisible());
  EXPECT_FALSE(Application.InModal());
}

TEST_F(Forms, EveryFormsWindowCarriesTheApplicationsIcon) {
  auto early = MakeForm();
  early->Show();
  const platform::WindowIcon icon { 2, 2, { 0xFF102030u, 0x80405060u, 0x00000000u, 0xFFFFFFFFu } };
  Application.SetIcon(icon);
  auto later = MakeForm();
  later->Show();
  for (TForm* form : { early.get(), later.get() }) {
    const platform::WindowIcon& shown = form->GetScene()->GetWindow()->Icon();
    EXPECT_EQ(shown.width, 2);
    EXPECT_EQ(shown.height, 2);
    EXPECT_EQ(shown.argb, icon.argb);
  }
  EXPECT_THROW(later->GetScene()->GetWindow()->SetIcon({ 3, 3, { 0u } }), platform::Exception);
}

TEST_F(Forms, ABorderlessFormKeepsItsSizeUnlessItIsSizeable) {
  struct Case {
    const char* name;
    TFormBorderStyle border;
    bool sizeable;
    bool fixed;
  };
  const Case cases[] = {
    { "borderless", bsNone, false, true },
    { "borderless with its own size grip", bsNone, true, false },
    { "framed", bsSingle, false, false },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = MakeForm();
    form->SetBorderStyle(c.border);
    form->SetSizeable(c.sizeable);
    form->Show();
    const platform::Window& window = *form->GetScene()->GetWindow();
    EXPECT_EQ(window.IsFixedSize(), c.fixed);
    EXPECT_EQ(window.MinWidth(), 200);
    EXPECT_EQ(window.MinHeight(), 100);
  }
}

TEST_F(Forms, AnExceptionFromAHandlerIsReportedAndTheLoopGoesOn) {
  // A timer's tick comes from the loop, as every event of a real display does.
  TTimer timer(nullptr);
  timer.SetInterval(100);
  Clicks clicks;
  timer.SetOnTimer(TNotifyEvent::Bind<&Clicks::Throw>(&clicks));
  std::string reported;
  Application.SetOnException([&](const std::exception& error) { reported = error.what(); });
  EXPECT_TRUE(Application.HandleMessage());
  EXPECT_EQ(reported, "handler failed");
  timer.SetOnTimer(TNotifyEvent::Bind<&Clicks::Click>(&clicks));
  EXPECT_TRUE(Application.HandleMessage());
  EXPECT_EQ(clicks.count, 1);
}

// What no handler's report catches leaves the busy hook and the step that
// pumped; the hook still runs at the next turn.
TEST_F(Forms, TheBusyHookRunsAgainAfterAFailureLeftIt) {
  struct Unreported {};  // no std::exception: the loop does not report it
  int calls = 0;
  Application.SetOnBusy([&] {
    if (++calls == 1) throw Unreported {};
  });
  EXPECT_THROW(Application.ProcessMessages(), Unreported);
  Application.ProcessMessages();
  EXPECT_EQ(calls, 2);
}

class NestingTicks : public TObject {
 public:
  void Tick(TObject*) {
    ++entered;
    depth = std::max(depth, ++running);
    // A handler that lets the loop turn meets the timer's next due tick.
    system->Advance(250);
    --running;
  }
  platform::HeadlessWindowSystem* system { nullptr };
  int entered { 0 };
  int running { 0 };
  int depth { 0 };
};

TEST_F(Forms, ATimerNeverEntersItsRunningHandlerAgainAndStopsWhenDisabled) {
  TTimer timer(nullptr);
  NestingTicks ticks;
  ticks.system = &System;
  timer.SetInterval(100);
  timer.SetOnTimer(TNotifyEvent::Bind<&NestingTicks::Tick>(&ticks));
  System.Advance(100);
  EXPECT_EQ(ticks.depth, 1);
  const int before = ticks.entered;
  timer.SetEnabled(false);
  System.Advance(1000);
  EXPECT_EQ(ticks.entered, before);
}

// The notice read from the layout the program carries: caption in the title
// and on the bar, the text beside the sign, OK ends it.
TEST_F(Forms, TheSystemMessageBoxShowsItsCaptionAndTextUntilOk) {
  std::u16string title, bar, message;
  System.SetOnIdle([&] {
    TForm* box = Application.ModalForm();
    if (!box || !title.empty()) return;
    title = box->GetCaption();
    bar = dynamic_cast<TvgText&>(*box->FindComponent(u"CaptionText")).GetText();
    message = dynamic_cast<TvgText&>(*box->FindComponent(u"MessageText")).GetText();
    dynamic_cast<TvgButton&>(*box->FindComponent(u"OkButton")).Click();
  });
  ShowSystemMessageBox(u"Notice", u"The disk is full.");
  System.SetOnIdle({});
  EXPECT_EQ(title, u"Notice");
  EXPECT_EQ(bar, u"Notice");
  EXPECT_EQ(message, u"The disk is full.");
  EXPECT_EQ(Application.ModalForm(), nullptr);
}

// A stop of the run (a signal, the display gone) ends an open modal window
// as cancelled, and no window opens modally after it: no one may be left to
// answer. Without the stop the idle handler would end the window with OK.
TEST_F(Forms, AStopEndsTheOpenModalWindowAndRefusesTheNextOne) {
  bool stopping = false;
  Application.SetStopQuery([&] { return stopping; });
  auto form = MakeForm();
  // A loop with nothing to wait for would end by itself.
  TTimer keepTurning(nullptr);
  keepTurning.SetInterval(10);
  Clicks ticks;
  keepTurning.SetOnTimer(TNotifyEvent::Bind<&Clicks::Click>(&ticks));
  int idleTurns = 0;
  System.SetOnIdle([&] {
    ++idleTurns;
    stopping = true;
    if (idleTurns > 3) Application.ModalForm()->SetModalResult(mrOk);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(idleTurns, 1);
  EXPECT_FALSE(form->GetVisible());
  EXPECT_FALSE(Application.InModal());
  auto later = MakeForm();
  EXPECT_EQ(later->ShowModal(), mrCancel);
  EXPECT_FALSE(later->GetScene()->HandleAllocated()) << "never shown";
  System.SetOnIdle({});
}

// Closing a modal window gives the keys back to the window that had them and
// to the control focused there, not to the modal window's owner.
TEST_F(Forms, AClosedModalWindowGivesTheKeysBackToTheWindowAndControlThatHadThem) {
  auto main = MakeForm();
  Application.SetMainForm(main.get());
  main->Show();
  auto inspector = MakeFormWithTwoButtons();
  inspector->SetDesignedPlace(300, 0);
  inspector->Show();
  TvgScene& inspectorScene = *inspector->GetScene();
  inspectorScene.GetWindow()->SetFocus();
  auto* right = dynamic_cast<TvgVisualObject*>(inspector->FindComponent(u"Right"));
  right->SetFocus();
  ASSERT_EQ(inspectorScene.GetFocused(), right);
  auto message = MakeForm();
  message->SetDesignedPlace(0, 300);
  System.SetOnIdle([&] {
    // What the modal window's work may do to the blocked window's focus.
    inspectorScene.SetFocused(nullptr);
    message->SetModalResult(mrOk);
  });
  EXPECT_EQ(message->ShowModal(), mrOk);
  System.SetOnIdle({});
  EXPECT_TRUE(inspectorScene.GetWindow()->IsFocused());
  EXPECT_EQ(inspectorScene.GetFocused(), right);
}

// A modal window centred on an owner dragged to an edge of the screen opens
// wholly on the screen.
TEST_F(Forms, AModalWindowOpensWhollyOnTheScreen) {
  System.SetScreenBounds(platform::IntRect::OfSize(0, 0, 1024, 768));
  struct Case {
    const char* name;
    int ownerLeft, ownerTop;
    platform::IntRect shown;
  };
  const Case cases[] = {
    { "owner past the bottom right", 900, 700, platform::IntRect::OfSize(824, 668, 200, 100) },
    { "owner past the top left", -150, -80, platform::IntRect::OfSize(0, 0, 200, 100) },
    { "owner on the screen", 100, 100, platform::IntRect::OfSize(100, 100, 200, 100) },
  };
  // A modal window at a designed place off the screen comes on it too.
  auto designed = MakeForm();
  designed->SetDesignedPlace(-40, 700);
  platform::IntRect designedShown;
  System.SetOnIdle([&] {
    designedShown = designed->Bounds();
    designed->SetModalResult(mrOk);
  });
  designed->ShowModal();
  EXPECT_EQ(designedShown, platform::IntRect::OfSize(0, 668, 200, 100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto main = MakeForm();
    Application.SetMainForm(main.get());
    main->Show();
    main->GetScene()->SetBounds(c.ownerLeft, c.ownerTop, 200, 100);  // dragged there
    auto modal = MakeForm();
    modal->SetPosition(poMainFormCenter);
    platform::IntRect shown;
    System.SetOnIdle([&] {
      shown = modal->Bounds();
      modal->SetModalResult(mrOk);
    });
    modal->ShowModal();
    System.SetOnIdle({});
    EXPECT_EQ(shown, c.shown);
    Application.SetMainForm(nullptr);
  }
}

}  // namespace
}  // namespace scene
