// Scene windows on the X server of DISPLAY (the test command starts Xvfb).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Streams.h"
#include "platform/window/x11/X11WindowSystem.h"
#include "scene/core/ObjectStreaming.h"
#include "tests/scene/support/SceneFixtures.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace scene::testing {
namespace {

// Counts the clicks and keys a box hears.
class Counter : public TObject {
 public:
  // These are bound as a box's event handlers; Key appends only presses that carry a character, so
  // a press whose keyChar is zero adds nothing to Typed.
  void Click(TObject*) { ++Clicks; }
  void Enter(TObject*) { ++Enters; }
  void Key(uint16_t& key, char16_t& keyChar, TShiftState) {
    if (keyChar) Typed += char(keyChar);
  }
  int Clicks { 0 };
  int Enters { 0 };
  std::string Typed;
};

// This is the text form of a root layout with two boxes. Right, the root's second child, starts at
// (70,20) and is 30 by 20, so it covers x 70 to 100 and y 20 to 40. That puts (85,30) inside it
// and (105,30) outside it.
constexpr const char* kSceneText =
    "object Root: TvgLayout\r\n"
    "  object Left: TTestBox\r\n"
    "    Position.Point = '(10,10)'\r\n"
    "    Width = 40.000000000000000000\r\n"
    "    Height = 30.000000000000000000\r\n"
    "    RotateAngle = 30.000000000000000000\r\n"
    "    Opacity = 0.600000000000000000\r\n"
    "  end\r\n"
    "  object Right: TTestBox\r\n"
    "    Position.Point = '(70,20)'\r\n"
    "    Width = 30.000000000000000000\r\n"
    "    Height = 20.000000000000000000\r\n"
    "  end\r\n"
    "end\r\n";

// Each test is skipped when there is no DISPLAY. TearDown frees the scene, then the timer scope,
// then the window system, which is the reverse of the order in which they were made.
class SceneX11Smoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    RegisterSceneTestClasses();
    system = std::make_unique<platform::X11WindowSystem>();
    timers = std::make_unique<platform::ScopedWindowSystem>(*system);
    display = system->NativeDisplay();
  }
  void TearDown() override {
    scene.reset();
    timers.reset();
    system.reset();
  }

  // A scene at (left, top) built from the text, shown and painted.
  void OpenScene(int left, int top, int width, int height) {
    scene = std::make_unique<TvgScene>(nullptr);
    platform::TMemoryStream text(kSceneText, std::strlen(kSceneText));
    TvgObject* root = CreateObjectFromStream(nullptr, text);
    ASSERT_NE(root, nullptr);
    scene->AddObject(root);
    scene->SetBounds(left, top, width, height);
    platform::WindowOptions options;
    options.borderless = true;
    scene->CreateHandle(*system, options);
    scene->Show();
    // The scene counts as ready once it has drawn and its window has no region left to paint;
    // focus is awaited next so the fake keys reach this window.
    ASSERT_TRUE(PumpUntil([&] { return scene->GetDrawCount() > 0 && !scene->GetWindow()->HasUpdateRegion(); }));
    scene->GetWindow()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return scene->GetWindow()->IsFocused(); }));
    Settle();
  }

  // The do-nothing 5 ms timer keeps a message arriving, so HandleMessage returns often enough for
  // the condition and the deadline to be checked again. The result is done() asked once more, so a
  // timeout yields false.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const platform::TimerId guard = system->SetTimer(5, [](platform::TimerId) {});
    const int64_t end = system->NowMs() + timeoutMs;
    while (!done() && system->NowMs() < end) system->HandleMessage();
    system->KillTimer(guard);
    return done();
  }
  // XSync waits until the server has handled every request sent so far; the 100 ms pump then lets
  // the resulting events be handled.
  void Settle() {
    XSync(display, False);
    const int64_t end = system->NowMs() + 100;
    PumpUntil([&] { return system->NowMs() >= end; });
  }

  // Only the low 24 bits are kept, so bits above the colour never take part in a comparison.
  uint32_t ServerPixel(int x, int y) {
    XImage* image = XGetImage(display, system->NativeWindow(*scene->GetWindow()), x, y, 1, 1, AllPlanes, ZPixmap);
    const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }
  TvgVisualObject* Child(int index) { return AsVisual(scene->GetRoot()->GetChild(index)); }

  std::unique_ptr<platform::X11WindowSystem> system;
  std::unique_ptr<platform::ScopedWindowSystem> timers;
  Display* display { nullptr };
  std::unique_ptr<TvgScene> scene;
};

TEST_F(SceneX11Smoke, AStreamedSceneLooksTheSameOnTheServerAsHeadless) {
  OpenScene(40, 40, 120, 60);
  SceneFixture headless(120, 60);
  platform::TMemoryStream text(kSceneText, std::strlen(kSceneText));
  headless.Scene->AddObject(CreateObjectFromStream(nullptr, text));
  headless.Pump();
  // Every pixel of the 120 by 60 window is compared, colour bits only, with the headless rendering
  // of the same text.
  XImage* image = XGetImage(display, system->NativeWindow(*scene->GetWindow()), 0, 0, 120, 60, AllPlanes, ZPixmap);
  int differing = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x)
      if ((uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF) != (headless.Window().PixelAt(x, y) & 0xFFFFFF)) ++differing;
  XDestroyImage(image);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(ServerPixel(85, 30), 0x3366CCu);
}

TEST_F(SceneX11Smoke, AChangeRepaintsItsRectangleOnTheServer) {
  OpenScene(40, 40, 120, 60);
  auto* right = static_cast<TTestBox*>(Child(1));
  right->Color = 0xFFFF8800;
  right->Repaint();
  ASSERT_TRUE(PumpUntil([&] { return ServerPixel(85, 30) == 0xFF8800u; }));
  EXPECT_EQ(ServerPixel(105, 30), 0u) << "outside the box";
}

TEST_F(SceneX11Smoke, TheRealMouseAndKeyboardReachTheObjects) {
  OpenScene(40, 40, 120, 60);
  Counter counter;
  TvgVisualObject* right = Child(1);
  right->SetCanFocused(true);
  right->SetOnClick(TNotifyEvent::Bind<&Counter::Click>(&counter));
  right->SetOnMouseEnter(TNotifyEvent::Bind<&Counter::Enter>(&counter));
  right->SetOnKeyDown(TvgKeyEvent::Bind<&Counter::Key>(&counter));
  // The window sits at (40,40) on the screen, so screen point (125,70) is window point (85,30),
  // which lies inside Right. In XTest, screen -1 means the current screen.
  XTestFakeMotionEvent(display, -1, 40 + 85, 40 + 30, CurrentTime);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_q), True, CurrentTime);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_q), False, CurrentTime);
  // The wait is for the typed q, the last event sent, before the counts of the earlier motion and
  // click are checked.
  ASSERT_TRUE(PumpUntil([&] { return counter.Typed == "q"; }));
  EXPECT_EQ(counter.Enters, 1);
  EXPECT_EQ(counter.Clicks, 1);
  EXPECT_EQ(scene->GetFocused(), right);
  // Moving off the window leaves the box.
  XTestFakeMotionEvent(display, -1, 400, 400, CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return !right->GetIsMouseOver(); }));
}

}  // namespace
}  // namespace scene::testing
