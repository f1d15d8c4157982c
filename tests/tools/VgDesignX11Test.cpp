// vgdesign's design session on the X server of DISPLAY (the test command
// starts Xvfb): the real mouse and keyboard, and a modal design window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/window/x11/X11WindowSystem.h"
#include "scene/design/DesignClasses.h"
#include "scene/forms/TForm.h"
#include "scene/toolkit/Toolkit.h"
#include "tests/support/PrivateFonts.h"
#include "tests/support/TempFolder.h"
#include "tools/vgdesign/DesignSession.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// One button at (20,20) sized 100×30, so its centre is at client point (70,35), where the click
// below lands.
constexpr const char* kScene =
    "object Fixture: TvgScene\n"
    "  object Root: TvgBackground\n"
    "    Align = vaClient\n"
    "    object Ok: TvgButton\n"
    "      Position.Point = '(20,20)'\n"
    "      Width = 100\n"
    "      Height = 30\n"
    "      Text = 'OK'\n"
    "    end\n"
    "  end\n"
    "end\n";

class VgDesignX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without an X server none of the real input can be delivered, so the test is skipped rather
    // than failed.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    testing_support::UsePrivateFonts();
    scene::StartToolkit();
    scene::RegisterFormClasses();
    scene::RegisterDesignClasses();
    system = std::make_unique<platform::X11WindowSystem>();
    display = system->NativeDisplay();
  }

  // The 5 ms no-op timer gives HandleMessage an event at least every 5 ms, so the deadline is
  // rechecked even when the server is idle; the final done() call reports success or timeout.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const platform::TimerId guard = system->SetTimer(5, [](platform::TimerId) {});
    const int64_t end = system->NowMs() + timeoutMs;
    while (!done() && system->NowMs() < end) system->HandleMessage();
    system->KillTimer(guard);
    return done();
  }
  // Re-reads the whole file on each call; a missing or unreadable file yields an empty string.
  std::string Read(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  testing_support::TempFolder dir;
  std::unique_ptr<platform::X11WindowSystem> system;
  Display* display { nullptr };
};

TEST_F(VgDesignX11, AClickSelectsCtrlSSavesAndTheTabOrderWindowIsModal) {
  const std::filesystem::path file = dir.WriteFile("scene.txt", kScene);
  vgdesign::DesignSession session(*system);
  std::string err;
  ASSERT_TRUE(session.Load(file, err)) << err;
  session.Show();
  scene::TvgScene& scene = session.Scene();
  // Input is injected only after the first paint has finished and no repaint is pending.
  ASSERT_TRUE(PumpUntil([&] { return scene.GetDrawCount() > 0 && !scene.GetWindow()->HasUpdateRegion(); }));
  scene.GetWindow()->SetFocus();
  // Key events go to the focused window, so Ctrl+S would be lost without focus.
  ASSERT_TRUE(PumpUntil([&] { return scene.GetWindow()->IsFocused(); }));

  // Converts the button centre, 20+100/2 and 20+30/2, to screen coordinates for XTest.
  const platform::IntPoint ok = scene.GetWindow()->ClientToScreen({ 70, 35 });
  XTestFakeMotionEvent(display, -1, ok.x, ok.y, CurrentTime);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  // Without a flush, the faked events could stay in Xlib's buffer and never reach the server.
  XFlush(display);
  ASSERT_TRUE(PumpUntil([&] { return scene.GetSelected() && scene.GetSelected()->GetName() == u"Ok"; }));

  // Keycodes depend on the server's keymap, so they are looked up from keysyms.
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode s = XKeysymToKeycode(display, XK_s);
  XTestFakeKeyEvent(display, control, True, CurrentTime);
  XTestFakeKeyEvent(display, s, True, CurrentTime);
  XTestFakeKeyEvent(display, s, False, CurrentTime);
  XTestFakeKeyEvent(display, control, False, CurrentTime);
  XFlush(display);
  // The written text form carries the design settings the fixture lacks.
  EXPECT_TRUE(PumpUntil([&] { return Read(file).find("DesignSnapToLines = True") != std::string::npos; }));

  // The tab-order window runs its own loop until it closes.
  bool sawModal = false;
  // ChooseMenu blocks in the modal loop, so this timer fires inside it, records whether a form
  // other than the design form is modal, and closes it so ChooseMenu can return.
  const platform::TimerId closer = system->SetTimer(50, [&](platform::TimerId) {
    if (scene::TForm* modal = scene::Application()->ModalForm()) {
      sawModal = modal != &session.Form();
      modal->Close();
    }
  });
  session.ChooseMenu("Tab Order...");
  // The timer is killed only after ChooseMenu returns.
  system->KillTimer(closer);
  EXPECT_TRUE(sawModal);
}

}  // namespace
