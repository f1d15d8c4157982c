// Design windows: modal ones are marked modal and belong to the window below
// them; a window closed from its own handler, or from one that a nested loop
// runs while its own handlers wait below, is freed only after the outermost
// event has returned (ASan catches a use after the free).
#include <gtest/gtest.h>

#include <memory>

#include "scene/controls/TvgButton.h"
#include "scene/core/TWeakRef.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/TvgTextInputForm.h"
#include "scene/visual/TvgScene.h"
#include "tests/scene/design/DesignFixture.h"

namespace scene {
namespace {

class DesignWindows : public ::testing::Test, public testing::DesignFixture {
 protected:
  // A small design window with OK and Cancel, at a place of its own so that
  // clicks on one never land on another.
  TvgTextInputForm* MakeWindow(int left) {
    auto* form = new TvgTextInputForm(nullptr);
    ReadDesignLayout(*form, u"TVGTEXTINPUT");
    form->SetPosition(poDesigned);
    form->GetScene()->SetBounds(left, 0, form->GetClientWidth(), form->GetClientHeight());
    return form;
  }
  platform::Window* WindowOf(TForm& form) { return form.GetScene()->GetWindow(); }
};

TEST_F(DesignWindows, AModalWindowIsMarkedModalAndBelongsToTheWindowBelowIt) {
  std::unique_ptr<TForm> main(MakeWindow(0));
  App.SetMainForm(main.get());
  main->Show();
  std::unique_ptr<TForm> first(MakeWindow(400));
  std::unique_ptr<TForm> second(MakeWindow(800));
  bool firstModal = false, secondModal = false;
  platform::WindowId firstOwner = 0, secondOwner = 0;
  int secondResult = mrNone;
  WhenIdle([&] {
    firstModal = WindowOf(*first)->IsModal();
    firstOwner = WindowOf(*first)->Owner();
    WhenIdle([&] {
      secondModal = WindowOf(*second)->IsModal();
      secondOwner = WindowOf(*second)->Owner();
      Click(*second, u"btnCancel");
    });
    secondResult = second->ShowModal();
    Click(*first, u"btnOK");
  });
  EXPECT_EQ(first->ShowModal(), mrOk);
  EXPECT_EQ(secondResult, mrCancel);
  EXPECT_TRUE(firstModal);
  EXPECT_TRUE(secondModal);
  EXPECT_EQ(firstOwner, WindowOf(*main)->Id());
  EXPECT_EQ(secondOwner, WindowOf(*first)->Id()) << "a dialog of a dialog belongs to the innermost one";
  EXPECT_FALSE(WindowOf(*first)->IsModal());
  EXPECT_FALSE(WindowOf(*main)->IsModal());
}

// Handlers of the windows in the tests below.
class Handlers : public TObject {
 public:
  void FreeOnClose(TObject*, TCloseAction& action) { action = caFree; }
  // The outer window's handler: a nested modal window during which the outer
  // window is closed; the handler then goes on using its window.
  void OpenNested(TObject*) {
    const TWeakRef<TForm> self(outer);
    nestedResult = nested->ShowModal();
    aliveAfterNested = bool(self);
    if (self) outer->SetCaption(u"still in use");
  }
  // The nested window's Cancel: closes the outer window from inside the nested loop.
  void CloseOuter(TObject*) {
    outer->Close();
    nested->SetModalResult(mrCancel);
  }
  void CloseSelf(TObject*) { closing->Close(); }

  TForm* outer { nullptr };
  TForm* nested { nullptr };
  TForm* closing { nullptr };
  int nestedResult { mrNone };
  bool aliveAfterNested { false };
};

TEST_F(DesignWindows, AWindowClosedFromANestedLoopIsFreedAfterTheOutermostEvent) {
  Handlers handlers;
  handlers.outer = MakeWindow(0);
  std::unique_ptr<TForm> nested(MakeWindow(400));
  handlers.nested = nested.get();
  const TWeakRef<TForm> outer(handlers.outer);
  handlers.outer->SetOnClose(TCloseEvent::Bind<&Handlers::FreeOnClose>(&handlers));
  DesignPart<TvgButton>(*handlers.outer, u"btnOK").SetOnClick(TNotifyEvent::Bind<&Handlers::OpenNested>(&handlers));
  DesignPart<TvgButton>(*nested, u"btnCancel").SetModalResult(mrNone);
  DesignPart<TvgButton>(*nested, u"btnCancel").SetOnClick(TNotifyEvent::Bind<&Handlers::CloseOuter>(&handlers));
  handlers.outer->Show();
  WhenIdle([&] { Click(*nested, u"btnCancel"); });
  Click(*handlers.outer, u"btnOK");
  EXPECT_EQ(handlers.nestedResult, mrCancel);
  EXPECT_TRUE(handlers.aliveAfterNested);
  EXPECT_FALSE(outer) << "freed once the click that opened the nested window had returned";
}

TEST_F(DesignWindows, AModalWindowThatFreesItselfOnCloseKeepsItsResultUntilTheLoopTurns) {
  Handlers handlers;
  handlers.closing = MakeWindow(0);
  const TWeakRef<TForm> form(handlers.closing);
  handlers.closing->SetOnClose(TCloseEvent::Bind<&Handlers::FreeOnClose>(&handlers));
  auto& ok = DesignPart<TvgButton>(*handlers.closing, u"btnOK");
  ok.SetModalResult(mrNone);
  ok.SetOnClick(TNotifyEvent::Bind<&Handlers::CloseSelf>(&handlers));
  WhenIdle([&] { Click(*handlers.closing, u"btnOK"); });
  EXPECT_EQ(handlers.closing->ShowModal(), mrCancel);
  ASSERT_TRUE(form);
  EXPECT_FALSE(handlers.closing->GetVisible());
  System.ProcessMessages();
  EXPECT_FALSE(form);
}

}  // namespace
}  // namespace scene
