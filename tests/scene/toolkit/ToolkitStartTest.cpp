// The toolkit's start-up, in a program that starts the toolkit and calls no
// library's registration of its own: the hooks between the libraries are
// all set, a missing one stops the start, and a colour button opens the
// brush dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgColorButton.h"
#include "scene/controls/TvgImageControl.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/design/DesignDialogs.h"
#include "scene/design/DesignPart.h"
#include "scene/design/TvgBrushDesign.h"
#include "scene/drawing/TvgBrush.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgShape.h"
#include "scene/toolkit/Toolkit.h"
#include "scene/visual/SceneHosts.h"
#include "tests/support/PrivateFonts.h"

namespace scene {
namespace {

// An empty list means MissingToolkitHooks names no hook at all; comparing whole vectors also fails
// on any unexpected name.
TEST(ToolkitStart, SetsEveryHookBetweenTheLibraries) {
  StartToolkit();
  EXPECT_EQ(MissingToolkitHooks(), std::vector<std::string> {});
}

TEST(ToolkitStart, AMissingHookIsNamedAndStopsTheStart) {
  StartToolkit();
  // The hooks are saved after a successful start and put back at the end of each case, so every
  // case clears exactly one hook and expects exactly one name.
  const TvgVisualPainter painter = vgVisualPainter;
  const THintWindowMaker hints = HintWindowClass;
  const TvgColorDialogFactory dialogs = GetColorDialogFactory();
  const struct {
    const char* hook;
    std::function<void()> clear;
  } cases[] = {
    { "vgVisualPainter", [] { vgVisualPainter = nullptr; } },
    { "HintWindowClass", [] { HintWindowClass = nullptr; } },
    { "the colour dialog factory", [] { SetColorDialogFactory(nullptr); } },
    { "the image file chooser", [] { SetImageFileChooser(nullptr); } },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hook);
    c.clear();
    EXPECT_EQ(MissingToolkitHooks(), std::vector<std::string> { c.hook });
    // StartToolkit must throw a platform::Exception whose message names the hook. A normal return
    // is recorded as a failure, and an exception of another type is not caught here.
    try {
      StartToolkit();
      ADD_FAILURE() << "the toolkit started without a hook";
    } catch (const platform::Exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.hook), std::string::npos) << error.what();
    }
    vgVisualPainter = painter;
    HintWindowClass = hints;
    SetColorDialogFactory(dialogs);
    // The chooser is put back as ChooseImageFile itself, not from a saved copy.
    SetImageFileChooser(&ChooseImageFile);
  }
  // With every hook restored, a further start must succeed.
  EXPECT_NO_THROW(StartToolkit());
}

TEST(ToolkitStart, AColourButtonPicksItsColourInTheBrushDialog) {
  testing_support::UsePrivateFonts();
  platform::HeadlessWindowSystem system;
  TApplication application { system };
  StartToolkit();
  TvgColorButton button(nullptr);
  bool shown = false;
  // The handler runs while button.Click() below has the dialog open. It acts only when the
  // application's modal form is a TvgBrushDesign, and the shown flag keeps it to a single pass.
  system.SetOnIdle([&] {
    auto* dialog = dynamic_cast<TvgBrushDesign*>(application.ModalForm());
    if (!dialog || shown) return;
    shown = true;
    auto& hex = DesignPart<TvgTextBox>(*dialog, u"textSolidHex");
    hex.SetText(u"#FF00AA00");
    // Change follows SetText so the dialog takes in the new hex value before OK closes it.
    hex.Change();
    DesignPart<TvgButton>(*dialog, u"btnOK").Click();
  });
  button.Click();
  // Clearing the handler before the test ends keeps it from running after the locals it captures
  // by reference are gone.
  system.SetOnIdle({});
  EXPECT_TRUE(shown);
  EXPECT_EQ(button.GetColor(), u"#FF00AA00");
}

}  // namespace
}  // namespace scene
