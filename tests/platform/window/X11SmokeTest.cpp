// Real windows on the X server of DISPLAY (the test command starts Xvfb).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingListener.h"
#include "platform/window/x11/X11Display.h"
#include "platform/window/x11/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using platform::IntPoint;
using platform::IntRect;
using platform::PixelView;
using platform::TimerId;
using platform::WindowOptions;
using platform::X11WindowSystem;
using Lines = std::vector<std::string>;

namespace {

// A frame of a colour per half: left half `left`, right half `right` (0xAARRGGBB, premultiplied).
struct TwoColourFrame {
  TwoColourFrame(int width, int height, uint32_t left, uint32_t right)
      : width(width), height(height), bytes(size_t(width) * height * 4) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t argb = x < width / 2 ? left : right;
        uint8_t* p = &bytes[(size_t(y) * width + x) * 4];
        p[0] = uint8_t(argb);
        p[1] = uint8_t(argb >> 8);
        p[2] = uint8_t(argb >> 16);
        p[3] = uint8_t(argb >> 24);
      }
    }
  }
  PixelView View() const { return { bytes.data(), width, height, width * 4 }; }
  int width;
  int height;
  std::vector<uint8_t> bytes;
};

// Another program dragging data: the source side of the drag-and-drop
// protocol, on a connection of its own, serving its data when asked.
class FakeDragSource {
 public:
  // With a chunk size, the data goes in pieces of that many bytes (INCR).
  FakeDragSource(const char* type, std::string payload, size_t chunk = 0)
      : m_display(XOpenDisplay(nullptr)), m_payload(std::move(payload)), m_chunk(chunk) {
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    m_type = Atom(type);
    m_selection = Atom("XdndSelection");
    XSetSelectionOwner(m_display, m_selection, m_window, CurrentTime);
  }
  ~FakeDragSource() { XCloseDisplay(m_display); }

  void Enter(::Window target) { Send(target, "XdndEnter", 5L << 24, long(m_type), 0, 0); }
  // Proposes a move, as file managers do for a plain drag.
  void Position(::Window target, IntPoint screen) {
    Send(target, "XdndPosition", 0, long(screen.x) << 16 | screen.y, CurrentTime, long(Atom("XdndActionMove")));
  }
  void Leave(::Window target) { Send(target, "XdndLeave", 0, 0, 0, 0); }
  void Drop(::Window target) { Send(target, "XdndDrop", 0, CurrentTime, 0, 0); }

  // Answers requests for the data and writes down the replies of the target.
  void Serve() {
    while (XPending(m_display)) {
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.type == SelectionRequest) Answer(event.xselectionrequest);
      if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete && m_sent <= m_payload.size() &&
          event.xproperty.window == m_requestor && event.xproperty.atom == m_property) {
        SendChunk();
      }
      if (event.type != ClientMessage) continue;
      const long* l = event.xclient.data.l;
      if (event.xclient.message_type == Atom("XdndStatus")) {
        replies.push_back("status " + std::to_string(l[1] & 1) + " " + ActionName(l[4]));
      } else if (event.xclient.message_type == Atom("XdndFinished")) {
        replies.push_back("finished " + std::to_string(l[1] & 1) + " " + ActionName(l[2]));
      }
    }
  }

  std::vector<std::string> replies;

 private:
  Atom Atom(const char* name) { return XInternAtom(m_display, name, False); }
  std::string ActionName(long action) {
    if (action == 0) return "none";
    char* name = XGetAtomName(m_display, ::Atom(action));
    std::string text = name;
    XFree(name);
    return text;
  }
  void Send(::Window target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.message_type = Atom(type);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(m_window);
    message.xclient.data.l[1] = l1;
    message.xclient.data.l[2] = l2;
    message.xclient.data.l[3] = l3;
    message.xclient.data.l[4] = l4;
    XSendEvent(m_display, target, False, NoEventMask, &message);
    XFlush(m_display);
  }
  void Answer(const XSelectionRequestEvent& request) {
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = 0;
    if (request.target == m_type && m_chunk != 0) {
      m_requestor = request.requestor;
      m_property = request.property;
      m_sent = 0;
      XSelectInput(m_display, m_requestor, PropertyChangeMask);
      const long size = long(m_payload.size());
      XChangeProperty(m_display, m_requestor, m_property, Atom("INCR"), 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
      reply.xselection.property = request.property;
    } else if (request.target == m_type) {
      XChangeProperty(m_display, request.requestor, request.property, m_type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(m_payload.data()), int(m_payload.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
  }

  // The next piece, and after the last one an empty piece that ends the transfer.
  void SendChunk() {
    const size_t size = std::min(m_chunk, m_payload.size() - std::min(m_sent, m_payload.size()));
    XChangeProperty(m_display, m_requestor, m_property, m_type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(m_payload.data() + m_sent), int(size));
    m_sent += size == 0 ? 1 : size;
    XFlush(m_display);
  }

  Display* m_display;
  ::Window m_window { 0 };
  ::Atom m_type { 0 };
  ::Atom m_selection { 0 };
  std::string m_payload;
  size_t m_chunk { 0 };
  size_t m_sent { 0 };
  ::Window m_requestor { 0 };
  ::Atom m_property { 0 };
};

// The close button of a window manager: a message to the window through the server.
XEvent CloseMessage(Display* display, unsigned long window) {
  XEvent close {};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  return close;
}

// A key code the keyboard leaves without symbols, 0 when there is none.
KeyCode SpareKeyCode(Display* display) {
  int low = 0, high = 0;
  XDisplayKeycodes(display, &low, &high);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perCode);
  KeyCode spare = 0;
  for (int code = high; code >= low && spare == 0; --code) {
    const KeySym* syms = map + (code - low) * perCode;
    if (std::all_of(syms, syms + perCode, [](KeySym sym) { return sym == NoSymbol; })) spare = KeyCode(code);
  }
  XFree(map);
  return spare;
}

void MapKey(Display* display, KeyCode code, KeySym keysym) {
  XChangeKeyboardMapping(display, code, 1, &keysym, 1);
  XSync(display, False);
}

class X11Smoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    system = std::make_unique<X11WindowSystem>();
    display = system->NativeDisplay();
  }
  void TearDown() override {
    window.reset();
    system.reset();
  }

  // A mapped window at (left, top), with the events of mapping it taken.
  void OpenWindow(IntRect bounds, bool transparent = false) {
    WindowOptions options;
    options.bounds = bounds;
    options.borderless = true;
    options.transparent = transparent;
    window = system->CreateWindow(options, listener);
    window->Show();
    ASSERT_TRUE(PumpUntil([&] { return !listener.paints.empty(); }));
    window->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return window->IsFocused(); }));
    listener.Take();
  }

  // A popup of the window, shown, painted and holding the popup grab;
  // nullptr when it never painted.
  std::unique_ptr<platform::Window> OpenGrabbingPopup(IntRect bounds, RecordingListener& events) {
    WindowOptions options;
    options.bounds = bounds;
    options.popup = true;
    options.owner = window->Id();
    std::unique_ptr<platform::Window> popup = system->CreateWindow(options, events);
    popup->Show();
    popup->SetPopupGrab(true);
    if (!PumpUntil([&] { return !events.paints.empty(); })) return nullptr;
    Settle();
    return popup;
  }

  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const TimerId guard = system->SetTimer(5, [](TimerId) {});
    const int64_t end = system->NowMs() + timeoutMs;
    while (!done() && system->NowMs() < end) {
      if (serveOther) serveOther();
      system->HandleMessage();
    }
    system->KillTimer(guard);
    return done();
  }
  // Lets everything that is on its way arrive.
  void Settle() {
    XSync(display, False);
    const int64_t end = system->NowMs() + 100;
    PumpUntil([&] { return system->NowMs() >= end; });
  }

  uint32_t ServerPixel(int x, int y) {
    XImage* image = XGetImage(display, system->NativeWindow(*window), x, y, 1, 1, AllPlanes, ZPixmap);
    const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
  }

  void FakeMove(IntPoint screen) { XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime); }
  void FakeButton(unsigned button, bool down) { XTestFakeButtonEvent(display, button, down, CurrentTime); }
  void FakeKey(KeySym keysym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, CurrentTime);
  }
  // Handles every event the server sent so far, and no more.
  void HandleWhatCame() {
    XSync(display, False);
    PumpUntil([&] { return XEventsQueued(display, QueuedAlready) == 0; });
  }
  bool Heard(const std::string& line) {
    return std::find(listener.events.begin(), listener.events.end(), line) != listener.events.end();
  }

  std::unique_ptr<X11WindowSystem> system;
  Display* display { nullptr };
  RecordingListener listener;
  std::unique_ptr<platform::Window> window;
  std::function<void()> serveOther;
};

}  // namespace

TEST_F(X11Smoke, AWindowsFirstFrameIsOnePlainRequestAndTheNextComeThroughSharedMemory) {
  OpenWindow(IntRect::OfSize(20, 20, 64, 48));
  ASSERT_TRUE(system->UsesSharedMemory());
  const IntRect all[] = { IntRect::OfSize(0, 0, 64, 48) };
  const struct {
    uint32_t left;
    uint32_t right;
  } frames[] = { { 0xFFFF0000, 0xFF0000FF }, { 0xFF00FF00, 0xFFFFFFFF }, { 0xFF000000, 0xFF808080 } };
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const TwoColourFrame frame(64, 48, frames[i].left, frames[i].right);
    const unsigned long before = XNextRequest(display);
    window->PutImage(frame.View(), all);
    // Setting up the segment would take an attach and round trips.
    if (i == 0) EXPECT_EQ(XNextRequest(display) - before, 1u);
    EXPECT_EQ(ServerPixel(5, 5) & 0xFFFFFF, frames[i].left & 0xFFFFFF);
    EXPECT_EQ(ServerPixel(60, 40) & 0xFFFFFF, frames[i].right & 0xFFFFFF);
  }
}

// A caret-sized update goes out as one plain request, without the round trip
// that hands the shared segment back.
TEST_F(X11Smoke, ASmallUpdateIsOnePlainRequest) {
  OpenWindow(IntRect::OfSize(20, 20, 64, 48));
  ASSERT_TRUE(system->UsesSharedMemory());
  const TwoColourFrame black(64, 48, 0xFF000000, 0xFF000000);
  const IntRect all[] = { IntRect::OfSize(0, 0, 64, 48) };
  window->PutImage(black.View(), all);
  window->PutImage(black.View(), all);
  const TwoColourFrame white(64, 48, 0xFFFFFFFF, 0xFFFFFFFF);
  const IntRect caret[] = { IntRect::OfSize(10, 5, 3, 21) };
  const unsigned long before = XNextRequest(display);
  window->PutImage(white.View(), caret);
  EXPECT_EQ(XNextRequest(display) - before, 1u);
  EXPECT_EQ(ServerPixel(12, 25) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(ServerPixel(13, 25) & 0xFFFFFF, 0u);
}

// Each caret step is on the server as soon as it is put, with nothing more
// done on the program's connection (another client reads it); a request made
// after a put is still sent by the loop's next wait, which counts the put's
// flush as its own.
TEST_F(X11Smoke, EverySmallPutIsSentAtOnceAndLaterRequestsByTheNextWait) {
  OpenWindow(IntRect::OfSize(20, 20, 64, 48));
  const TwoColourFrame black(64, 48, 0xFF000000, 0xFF000000);
  const IntRect all[] = { IntRect::OfSize(0, 0, 64, 48) };
  window->PutImage(black.View(), all);
  window->PutImage(black.View(), all);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const ::Window handle = system->NativeWindow(*window);
  const auto seen = [&](int x, int y) {
    XImage* image = XGetImage(other, handle, x, y, 1, 1, AllPlanes, ZPixmap);
    const uint32_t pixel = image ? uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF : 0xDEADu;
    if (image) XDestroyImage(image);
    return pixel;
  };
  // The server serves its clients in turn: the other's read may come first,
  // but a put left unsent never shows.
  const auto seenWithin = [&](int x, int y, uint32_t wanted) {
    for (int tries = 0; tries < 200; ++tries) {
      if (seen(x, y) == wanted) return wanted;
      usleep(5000);
    }
    return seen(x, y);
  };
  const TwoColourFrame steps[] = { { 64, 48, 0xFFFFFFFF, 0xFFFFFFFF }, { 64, 48, 0xFF404040, 0xFF404040 } };
  const IntRect caret[] = { IntRect::OfSize(10, 5, 3, 14) };
  for (int step = 0; step < 40; ++step) {
    const TwoColourFrame& frame = steps[step % 2];
    window->PutImage(frame.View(), caret);
    const uint32_t colour = step % 2 ? 0x404040u : 0xFFFFFFu;
    ASSERT_EQ(seenWithin(12, 18, colour), colour) << "step " << step;
    ASSERT_EQ(seen(13, 18), 0u) << "step " << step;
  }
  XStoreName(display, handle, "after the puts");
  const TimerId wake = system->SetTimer(5, [](TimerId) {});
  system->HandleMessage();
  system->KillTimer(wake);
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(other, handle, &name));
  EXPECT_STREQ(name, "after the puts");
  XFree(name);
  XCloseDisplay(other);
}

// Without a window manager the notice of the map is in before Show returns:
// the first turn of the loop hears it, then paints, once.
TEST_F(X11Smoke, AShownWindowHearsItIsShownBeforeItsFirstPaint) {
  WindowOptions options;
  options.bounds = IntRect::OfSize(20, 20, 64, 48);
  options.borderless = true;
  window = system->CreateWindow(options, listener);
  window->Show();
  system->ProcessMessages();
  EXPECT_EQ(listener.Take(), (Lines { "shown", "paint 1" }));
}

TEST_F(X11Smoke, PutFramesReachTheWindowThroughSharedMemoryAndPlainRequests) {
  OpenWindow(IntRect::OfSize(20, 20, 64, 48));
  ASSERT_TRUE(system->UsesSharedMemory());
  // A window's first frame is always a plain request: the ones below take the way they name.
  const TwoColourFrame black(64, 48, 0xFF000000, 0xFF000000);
  const IntRect whole[] = { IntRect::OfSize(0, 0, 64, 48) };
  window->PutImage(black.View(), whole);
  for (bool shared : { true, false }) {
    SCOPED_TRACE(shared ? "shared memory" : "plain");
    system->SetSharedMemory(shared);
    const TwoColourFrame frame(64, 48, shared ? 0xFFFF0000 : 0xFF00FF00, 0xFF0000FF);
    const IntRect all[] = { IntRect::OfSize(0, 0, 64, 48) };
    window->PutImage(frame.View(), all);
    EXPECT_EQ(ServerPixel(5, 5) & 0xFFFFFF, shared ? 0xFF0000u : 0x00FF00u);
    EXPECT_EQ(ServerPixel(60, 40) & 0xFFFFFF, 0x0000FFu);
  }
  // Only the given rectangle changes.
  const TwoColourFrame white(64, 48, 0xFFFFFFFF, 0xFFFFFFFF);
  const IntRect corner[] = { IntRect::OfSize(0, 0, 8, 8) };
  window->PutImage(white.View(), corner);
  EXPECT_EQ(ServerPixel(7, 7) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(ServerPixel(8, 8) & 0xFFFFFF, 0x00FF00u);

  // The icon reaches the server as width, height and 32-bit ARGB cardinals.
  window->SetIcon({ 2, 1, { 0x80FF0000u, 0xFF00FF00u } });
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, system->NativeWindow(*window), XInternAtom(display, "_NET_WM_ICON", False), 0,
                               16, False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  // Xlib hands format-32 items back as longs, sign-extended: only the low 32 bits are the item.
  std::vector<uint32_t> icon;
  for (unsigned long i = 0; i < count; ++i) icon.push_back(uint32_t(reinterpret_cast<unsigned long*>(data)[i]));
  XFree(data);
  EXPECT_EQ(format, 32);
  EXPECT_EQ(icon, (std::vector<uint32_t> { 2, 1, 0x80FF0000u, 0xFF00FF00u }));
}

TEST_F(X11Smoke, TransparentWindowsGetAlphaOnlyWhereACompositorRuns) {
  OpenWindow(IntRect::OfSize(20, 20, 32, 32), true);
  EXPECT_FALSE(system->CompositorRunning());
  EXPECT_FALSE(window->HasAlpha());
  window.reset();

  // Another client that owns the compositor selection stands in for a compositor.
  Display* compositor = XOpenDisplay(nullptr);
  const ::Window owner = XCreateSimpleWindow(compositor, DefaultRootWindow(compositor), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(compositor, XInternAtom(compositor, "_NET_WM_CM_S0", False), owner, CurrentTime);
  XSync(compositor, False);
  OpenWindow(IntRect::OfSize(20, 20, 32, 32), true);
  EXPECT_TRUE(window->HasAlpha());
  const TwoColourFrame frame(32, 32, 0x80400000, 0x00000000);
  const IntRect all[] = { IntRect::OfSize(0, 0, 32, 32) };
  window->PutImage(frame.View(), all);
  EXPECT_EQ(ServerPixel(3, 3), 0x80400000u);
  EXPECT_EQ(ServerPixel(20, 3), 0u);
  XCloseDisplay(compositor);
}

TEST_F(X11Smoke, TheMouseKeepsItsWindowWhileAButtonIsHeld) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  FakeMove({ 110, 120 });
  FakeButton(Button1, true);
  FakeMove({ 500, 500 });
  FakeButton(Button1, false);
  ASSERT_TRUE(PumpUntil([&] { return Heard("leave"); }));
  EXPECT_EQ(listener.Take(),
            Lines({ "move 10,20", "down L 10,20 [Left]", "move 400,400 [Left]", "up L 400,400", "leave" }));
}

TEST_F(X11Smoke, QuickClicksMakeADoubleClickAndTheWheelTurnsInNotches) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  FakeMove({ 150, 150 });
  for (int i = 0; i < 2; ++i) {
    FakeButton(Button1, true);
    FakeButton(Button1, false);
  }
  FakeButton(Button5, true);
  FakeButton(Button5, false);
  ASSERT_TRUE(PumpUntil([&] { return Heard("wheel -120 150,150"); }));
  EXPECT_TRUE(Heard("down L 50,50 [Left Double]"));
}

TEST_F(X11Smoke, KeysArriveAsKeyCodesThenCharacters) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  FakeMove({ 150, 150 });
  FakeKey(XK_a, true);
  FakeKey(XK_a, false);
  FakeKey(XK_Shift_L, true);
  FakeKey(XK_a, true);
  FakeKey(XK_a, false);
  FakeKey(XK_Shift_L, false);
  FakeKey(XK_Return, true);
  FakeKey(XK_Return, false);
  ASSERT_TRUE(PumpUntil([&] { return Heard("key up 13"); }));
  std::erase_if(listener.events, [](const std::string& line) { return line.starts_with("move"); });
  EXPECT_EQ(listener.Take(),
            Lines({ "key down 65", "char 97", "key up 65", "key down 16 [Shift]", "key down 65 [Shift]",
                    "char 65 [Shift]", "key up 65 [Shift]", "key up 16", "key down 13", "char 13", "key up 13" }));
}

// Ctrl turns a letter into its control character, which the scene reads as
// a shortcut; an Alt chord sends its key and no character.
TEST_F(X11Smoke, ChordsSendTheirKeysAndOnlyCtrlChordsACharacter) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  FakeMove({ 150, 150 });
  FakeKey(XK_Control_L, true);
  FakeKey(XK_Shift_L, true);
  FakeKey(XK_z, true);
  FakeKey(XK_z, false);
  FakeKey(XK_Shift_L, false);
  FakeKey(XK_Control_L, false);
  FakeKey(XK_Alt_L, true);
  FakeKey(XK_a, true);
  FakeKey(XK_a, false);
  FakeKey(XK_Alt_L, false);
  ASSERT_TRUE(PumpUntil([&] { return Heard("key up 18"); }));
  std::erase_if(listener.events, [](const std::string& line) { return line.starts_with("move"); });
  EXPECT_EQ(listener.Take(), Lines({ "key down 17 [Ctrl]", "key down 16 [Shift Ctrl]", "key down 90 [Shift Ctrl]",
                                     "char 26 [Shift Ctrl]", "key up 90 [Shift Ctrl]", "key up 16 [Ctrl]", "key up 17",
                                     "key down 18 [Alt]", "key down 65 [Alt]", "key up 65 [Alt]", "key up 18" }));
}

// The input method opens after the first frame, yet before any key is handled:
// a dead key pressed before any frame still composes with the next.
TEST_F(X11Smoke, AKeyPressedAtOnceGoesThroughTheInputMethod) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  const KeyCode spare = SpareKeyCode(display);
  ASSERT_NE(spare, 0) << "no free key code for a dead key";
  MapKey(display, spare, XK_dead_acute);
  FakeMove({ 150, 150 });
  XTestFakeKeyEvent(display, spare, True, CurrentTime);
  XTestFakeKeyEvent(display, spare, False, CurrentTime);
  FakeKey(XK_e, true);
  FakeKey(XK_e, false);
  const bool heard = PumpUntil([&] { return Heard("key up 69"); });
  MapKey(display, spare, NoSymbol);
  ASSERT_TRUE(heard);
  std::erase_if(listener.events, [](const std::string& line) { return line.starts_with("move"); });
  EXPECT_EQ(listener.Take(), Lines({ "ime 1", "key up 69" }));
  EXPECT_EQ(listener.committed, u"\u00e9");
}

// A tool that types by remapping a spare key, as on-screen keyboards and
// remote desktops do, gives the key the letter's symbol, presses it and takes
// the symbol away again. Here the program is idle at each change of the map
// but handles each press only after the next change: it must read the press
// with the map in force when it was made, from the first key on.
TEST_F(X11Smoke, KeysTypedByRemappingArriveAsTypedFromTheFirst) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  const std::unique_ptr<Display, decltype(&XCloseDisplay)> typer(XOpenDisplay(nullptr), &XCloseDisplay);
  ASSERT_TRUE(typer);
  const KeyCode spare = SpareKeyCode(typer.get());
  ASSERT_NE(spare, 0) << "no free key code to type with";
  FakeMove({ 150, 150 });
  const std::u16string text = u"\u017c\u00f3\u0142\u0107 \u041f\u0440\u0438\u0432\u0435\u0442 \u1f00\u03c1\u03c7\u03ae";
  for (const char16_t letter : text) {
    MapKey(typer.get(), spare, letter < 0x100 ? KeySym(letter) : KeySym(0x1000000 | letter));
    HandleWhatCame();
    XTestFakeKeyEvent(typer.get(), spare, True, CurrentTime);
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(typer.get(), spare, 1, &none, 1);
    XTestFakeKeyEvent(typer.get(), spare, False, CurrentTime);
    XSync(typer.get(), False);
  }
  // Return, a key of the map, marks the end.
  const KeyCode enter = XKeysymToKeycode(typer.get(), XK_Return);
  XTestFakeKeyEvent(typer.get(), enter, True, CurrentTime);
  XTestFakeKeyEvent(typer.get(), enter, False, CurrentTime);
  XSync(typer.get(), False);
  ASSERT_TRUE(PumpUntil([&] { return Heard("key up 13"); }));
  std::u16string typed;
  for (const std::string& line : listener.events)
    if (line.starts_with("char ")) typed += char16_t(std::stoi(line.substr(5)));
  EXPECT_EQ(typed, text + u"\r");
}

TEST(X11KeySymbols, ASymbolTypesItsCharacterAsUtf16) {
  const struct {
    KeySym keysym;
    std::u16string text;
  } cases[] = {
    { XK_a, u"a" },
    { XK_zabovedot, u"\u017c" },   // a symbol of its own for a Latin-2 letter
    { 0x1001F00, u"\u1f00" },      // a Unicode symbol
    { 0x101F600, u"\U0001F600" },  // beyond the first plane: two UTF-16 units
    { XK_Return, u"\r" },
    { XK_Shift_L, u"" },  // types nothing
  };
  for (const auto& c : cases) EXPECT_EQ(platform::TextOfKeysym(c.keysym), c.text) << std::hex << c.keysym;
}

TEST_F(X11Smoke, LosingTheFocusWhileAButtonIsHeldCancelsTheCapture) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  FakeMove({ 150, 150 });
  FakeButton(Button1, true);
  ASSERT_TRUE(PumpUntil([&] { return Heard("down L 50,50 [Left]"); }));

  Display* other = XOpenDisplay(nullptr);
  const ::Window thief = XCreateSimpleWindow(other, DefaultRootWindow(other), 400, 400, 10, 10, 0, 0, 0);
  XMapWindow(other, thief);
  XSync(other, False);
  XSetInputFocus(other, thief, RevertToParent, CurrentTime);
  XSync(other, False);
  ASSERT_TRUE(PumpUntil([&] { return Heard("capture lost"); }));
  FakeButton(Button1, false);
  Settle();
  EXPECT_FALSE(Heard("up L 50,50"));
  EXPECT_FALSE(window->HoldsPointer());
  XCloseDisplay(other);
}

TEST_F(X11Smoke, ErrorsAreReportedInsteadOfEndingTheProgram) {
  OpenWindow(IntRect::OfSize(100, 100, 50, 50));
  const int before = X11WindowSystem::ErrorCount();
  window->SetBounds(IntRect::OfSize(100, 100, 0, -5));  // clamped: no BadValue
  window->SetCursor(platform::crHandPoint);
  XSync(display, False);
  EXPECT_EQ(X11WindowSystem::ErrorCount(), before);
  EXPECT_EQ(window->Bounds(), IntRect::OfSize(100, 100, 1, 1));

  XMapWindow(display, 0x7FFFFFF);  // no such window
  XSync(display, False);
  EXPECT_EQ(X11WindowSystem::ErrorCount(), before + 1);
}

// A trap takes the errors of the requests made in its lifetime, never one of
// an earlier request; it waits for the server only while a request is
// unanswered.
TEST_F(X11Smoke, AnErrorTrapTakesOnlyItsOwnErrorsAndSyncsOnlyForUnansweredRequests) {
  constexpr ::Window kNoSuchWindow = 0x7FFFFFF;
  struct Case {
    const char* name;
    bool failBefore;
    bool failInside;
    bool reported;
    bool trapped;
  };
  const Case cases[] = {
    { "an error before the trap", true, false, true, false },
    { "an error inside the trap", false, true, false, true },
    { "no error", false, false, false, false },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XSync(display, False);
    const int before = X11WindowSystem::ErrorCount();
    if (c.failBefore) XMapWindow(display, kNoSuchWindow);
    const unsigned long requests = XNextRequest(display);
    bool trapped = false;
    {
      platform::X11ErrorTrap trap(display);
      if (c.failInside) XMapWindow(display, kNoSuchWindow);
      trapped = trap.Failed();
    }
    EXPECT_EQ(X11WindowSystem::ErrorCount() - before, c.reported || c.trapped ? 1 : 0);
    EXPECT_EQ(trapped, c.trapped);
    // Only a request left unanswered costs a round trip (a sync is one request).
    if (!c.failBefore && !c.failInside) EXPECT_EQ(XNextRequest(display), requests);
  }
}

TEST_F(X11Smoke, TimersRunOnTheLoopsWait) {
  int ticks = 0;
  const int64_t start = system->NowMs();
  system->SetTimer(20, [&](TimerId) {
    if (++ticks == 3) system->Terminate();
  });
  system->Run();
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(system->NowMs() - start, 60);
}

// The loop reads the connection only after a wait that may have left
// something there, and waits on it only when nothing is left: a request made
// just before the wait goes out first, and an event that Xlib took in
// meanwhile is handled at once, not when the next timer is due.
TEST_F(X11Smoke, EventsOnTheirWayWhenTheLoopWaitsAreHandledWithoutWaiting) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  XEvent close = CloseMessage(display, system->NativeWindow(*window));
  XSync(display, False);
  struct Case {
    const char* name;
    bool readIn;
  };
  for (const Case& c : { Case { "a request not sent yet", false }, Case { "an event Xlib has read", true } }) {
    SCOPED_TRACE(c.name);
    int late = 0;
    const TimerId watchdog = system->SetTimer(5000, [&](TimerId) { ++late; });
    bool sent = false;
    system->SetOnIdle([&] {
      if (std::exchange(sent, true)) return;
      XSendEvent(display, close.xclient.window, False, NoEventMask, &close);
      if (c.readIn) XSync(display, False);  // the message comes back before the reply
    });
    while (!Heard("close query") && late == 0) system->HandleMessage();
    system->SetOnIdle({});
    system->KillTimer(watchdog);
    EXPECT_TRUE(Heard("close query"));
    EXPECT_EQ(late, 0) << "it waited for the timer";
    listener.Take();
  }
}

// A handler that pumps messages while it waits for something (as running a
// program and waiting for it does) gets the events that come meanwhile, also
// when the loop's last wait found nothing.
TEST_F(X11Smoke, APumpInsideATimerReadsTheConnection) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  Display* other = XOpenDisplay(nullptr);
  ASSERT_TRUE(other);
  XEvent close = CloseMessage(other, system->NativeWindow(*window));
  bool pumped = false;
  system->SetTimer(20, [&](TimerId id) {
    system->KillTimer(id);
    XSendEvent(other, close.xclient.window, False, NoEventMask, &close);
    XSync(other, False);
    for (int pump = 0; pump < 500 && !Heard("close query"); ++pump) {
      system->ProcessMessages();
      usleep(2000);
    }
    pumped = true;
  });
  while (!pumped) system->HandleMessage();
  XCloseDisplay(other);
  EXPECT_TRUE(Heard("close query"));
}

TEST_F(X11Smoke, DroppedFilesAreLinkedWhenTakenAndNeverMoved) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  const ::Window target = system->NativeWindow(*window);
  FakeDragSource source("text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt\r\n");
  serveOther = [&] { source.Serve(); };

  source.Enter(target);
  source.Position(target, { 120, 130 });
  ASSERT_TRUE(PumpUntil([&] { return source.replies.size() == 1; }));
  listener.acceptDrops = true;
  source.Position(target, { 150, 140 });
  ASSERT_TRUE(PumpUntil([&] { return source.replies.size() == 2; }));
  source.Drop(target);
  ASSERT_TRUE(PumpUntil([&] { return source.replies.size() == 3; }));
  EXPECT_EQ(source.replies, Lines({ "status 0 none", "status 1 XdndActionLink", "finished 1 XdndActionLink" }));
  EXPECT_EQ(listener.Take(), Lines({ "drag over 20,30 files 2", "drag over 50,40 files 2", "drop 50,40 files 2" }));
}

TEST_F(X11Smoke, ARefusedDropFinishesWithNoActionAndALeaveReachesTheWindow) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  const ::Window target = system->NativeWindow(*window);
  FakeDragSource text("UTF8_STRING", std::string("za\xC5\xBC\xC3\xB3\xC5\x82\0", 9));
  serveOther = [&] { text.Serve(); };
  text.Enter(target);
  text.Position(target, { 110, 110 });
  ASSERT_TRUE(PumpUntil([&] { return text.replies.size() == 1; }));
  text.Leave(target);
  ASSERT_TRUE(PumpUntil([&] { return Heard("drag leave"); }));

  text.Enter(target);
  text.Position(target, { 110, 110 });
  ASSERT_TRUE(PumpUntil([&] { return text.replies.size() == 2; }));
  text.Drop(target);
  ASSERT_TRUE(PumpUntil([&] { return text.replies.size() == 3; }));
  EXPECT_EQ(text.replies, Lines({ "status 0 none", "status 0 none", "finished 0 none" }));
  EXPECT_EQ(listener.Take(),
            Lines({ "drag over 10,10 files 0", "drag leave", "drag over 10,10 files 0", "drop 10,10 files 0" }));
}

TEST_F(X11Smoke, LongFileListsArriveInPiecesAndNamesAreNotCut) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  const ::Window target = system->NativeWindow(*window);
  const std::string longName(400, 'n');
  std::string list;
  for (int i = 0; i < 30; ++i) list += "file:///tmp/" + longName + std::to_string(i) + "\r\n";
  FakeDragSource source("text/uri-list", list, 1000);
  serveOther = [&] { source.Serve(); };
  listener.acceptDrops = true;
  source.Enter(target);
  source.Position(target, { 120, 130 });
  ASSERT_TRUE(PumpUntil([&] { return source.replies.size() == 1; }));
  source.Drop(target);
  ASSERT_TRUE(PumpUntil([&] { return source.replies.size() == 2; }));
  EXPECT_EQ(source.replies, Lines({ "status 1 XdndActionLink", "finished 1 XdndActionLink" }));
  EXPECT_EQ(listener.Take(), Lines({ "drag over 20,30 files 30", "drop 20,30 files 30" }));
  EXPECT_EQ(listener.lastDrop.files.back(),
            u"/tmp/" + platform::UnicodeString(longName.begin(), longName.end()) + u"29");
}

namespace {

// A stand-in window manager: it announces the move request and listens on the root.
class StandInWindowManager {
 public:
  StandInWindowManager()
      : m_display(XOpenDisplay(nullptr)),
        m_root(DefaultRootWindow(m_display)),
        m_supported(XInternAtom(m_display, "_NET_SUPPORTED", False)),
        m_moveResize(XInternAtom(m_display, "_NET_WM_MOVERESIZE", False)) {
    XChangeProperty(m_display, m_root, m_supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&m_moveResize), 1);
    XSelectInput(m_display, m_root, SubstructureNotifyMask);
    XSync(m_display, False);
  }
  ~StandInWindowManager() {
    XDeleteProperty(m_display, m_root, m_supported);
    XCloseDisplay(m_display);
  }
  StandInWindowManager(const StandInWindowManager&) = delete;
  StandInWindowManager& operator=(const StandInWindowManager&) = delete;

  // Whether a move or resize request came within `tries` looks.
  bool Asked(XEvent& request, int tries) {
    for (int i = 0; i < tries; ++i) {
      XSync(m_display, False);
      while (XPending(m_display)) {
        XNextEvent(m_display, &request);
        if (request.type == ClientMessage && request.xclient.message_type == m_moveResize) return true;
      }
    }
    return false;
  }

 private:
  Display* m_display;
  ::Window m_root;
  Atom m_supported;
  Atom m_moveResize;
};

}  // namespace

TEST_F(X11Smoke, AWindowManagerThatMovesWindowsTakesOverTheHeldButton) {
  auto manager = std::make_unique<StandInWindowManager>();
  system = std::make_unique<X11WindowSystem>();  // reads what the manager supports
  display = system->NativeDisplay();
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));

  FakeMove({ 150, 160 });
  FakeButton(Button1, true);
  ASSERT_TRUE(PumpUntil([&] { return Heard("down L 50,60 [Left]"); }));
  EXPECT_TRUE(window->BeginSystemMove(platform::mbLeft));
  EXPECT_FALSE(window->HoldsPointer());
  XEvent request {};
  const bool asked = manager->Asked(request, 100);
  manager.reset();
  ASSERT_TRUE(asked);
  EXPECT_EQ(request.xclient.window, system->NativeWindow(*window));
  EXPECT_EQ(request.xclient.data.l[0], 150);
  EXPECT_EQ(request.xclient.data.l[1], 160);
  EXPECT_EQ(request.xclient.data.l[2], 8);  // move
  EXPECT_EQ(request.xclient.data.l[3], 1);  // the left button
  FakeButton(Button1, false);
  Settle();
  EXPECT_FALSE(Heard("up L 50,60"));
  EXPECT_FALSE(Heard("capture lost"));
}

TEST_F(X11Smoke, AClickAlreadyReleasedStartsNoWindowManagerMove) {
  StandInWindowManager manager;
  system = std::make_unique<X11WindowSystem>();
  display = system->NativeDisplay();
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));

  // A quick click: the release is on its way before the press is handled.
  FakeMove({ 150, 160 });
  FakeButton(Button1, true);
  FakeButton(Button1, false);
  XSync(display, False);
  ASSERT_TRUE(PumpUntil([&] { return Heard("down L 50,60 [Left]"); }));
  EXPECT_FALSE(window->BeginSystemMove(platform::mbLeft));
  EXPECT_FALSE(window->BeginSystemResize(platform::mbLeft));
  XEvent request {};
  EXPECT_FALSE(manager.Asked(request, 20)) << "the window manager was asked to move the window";
}

TEST_F(X11Smoke, AFixedSizeWindowTellsTheWindowManagerItsMaximumIsItsMinimum) {
  for (const bool fixed : { true, false }) {
    WindowOptions options;
    options.bounds = IntRect::OfSize(60, 60, 240, 120);
    options.borderless = true;
    options.minWidth = 240;
    options.minHeight = 120;
    options.fixedSize = fixed;
    std::unique_ptr<platform::Window> shown = system->CreateWindow(options, listener);
    shown->Show();
    XSync(display, False);
    XSizeHints hints {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, system->NativeWindow(*shown), &hints, &supplied));
    EXPECT_EQ((hints.flags & PMaxSize) != 0, fixed);
    EXPECT_EQ(hints.min_width, 240);
    EXPECT_EQ(hints.min_height, 120);
    if (fixed) {
      EXPECT_EQ(hints.max_width, 240);
      EXPECT_EQ(hints.max_height, 120);
    }
  }
}

TEST_F(X11Smoke, WithoutAWindowManagerTheCallerMovesTheWindowItself) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  EXPECT_FALSE(window->BeginSystemMove(platform::mbLeft));
  EXPECT_FALSE(window->BeginSystemResize(platform::mbLeft));
  window->SetBounds(IntRect::OfSize(300, 200, 120, 90));
  XSync(display, False);
  XWindowAttributes attributes {};
  XGetWindowAttributes(display, system->NativeWindow(*window), &attributes);
  EXPECT_EQ(IntRect::OfSize(attributes.x, attributes.y, attributes.width, attributes.height),
            IntRect::OfSize(300, 200, 120, 90));
}

// A popup of the window: no frame from a manager, above its owner, closed
// with it; with the popup grab a press outside every popup reaches nobody
// but the popup's notice, while a press on the popup goes through.
TEST_F(X11Smoke, APopupWindowIsOverrideRedirectGrabsOutsidePressesAndHidesWithItsOwner) {
  OpenWindow(IntRect::OfSize(40, 40, 300, 200));
  RecordingListener popupEvents;
  std::unique_ptr<platform::Window> popup = OpenGrabbingPopup(IntRect::OfSize(100, 100, 80, 60), popupEvents);
  ASSERT_TRUE(popup);

  XWindowAttributes attributes {};
  XGetWindowAttributes(display, system->NativeWindow(*popup), &attributes);
  EXPECT_TRUE(attributes.override_redirect);
  ::Window transientFor = 0;
  ASSERT_TRUE(XGetTransientForHint(display, system->NativeWindow(*popup), &transientFor));
  EXPECT_EQ(transientFor, system->NativeWindow(*window));

  // Outside: on the owner, the press is the popup's notice only.
  listener.Take();
  FakeMove({ 60, 60 });
  FakeButton(1, true);
  FakeButton(1, false);
  ASSERT_TRUE(PumpUntil([&] {
    return std::find(popupEvents.events.begin(), popupEvents.events.end(), "outside press") != popupEvents.events.end();
  }));
  Settle();
  for (const std::string& event : listener.Take()) EXPECT_EQ(event.find("down"), std::string::npos) << event;
  // Inside: the popup hears the press in its own coordinates.
  FakeMove({ 110, 110 });
  FakeButton(1, true);
  FakeButton(1, false);
  ASSERT_TRUE(PumpUntil([&] {
    return std::find(popupEvents.events.begin(), popupEvents.events.end(), "down L 10,10 [Left]") !=
           popupEvents.events.end();
  }));

  window->Hide();
  ASSERT_TRUE(PumpUntil([&] { return !popup->IsVisible(); }));
  XSync(display, False);
  Settle();
  XGetWindowAttributes(display, system->NativeWindow(*popup), &attributes);
  EXPECT_EQ(attributes.map_state, IsUnmapped);
  popup.reset();
}

// A submenu takes the popup grab while the pointer rests on the menu below it:
// the menu goes on hearing the pointer move over it.
TEST_F(X11Smoke, AWindowKeepsThePointerWhenAPopupOfTheProgramTakesTheGrab) {
  OpenWindow(IntRect::OfSize(40, 40, 300, 200));
  FakeMove({ 60, 60 });
  ASSERT_TRUE(PumpUntil([&] { return Heard("move 20,20"); }));
  RecordingListener popupEvents;
  std::unique_ptr<platform::Window> popup = OpenGrabbingPopup(IntRect::OfSize(400, 60, 80, 60), popupEvents);
  ASSERT_TRUE(popup);
  listener.Take();
  FakeMove({ 90, 80 });
  EXPECT_TRUE(PumpUntil([&] { return Heard("move 50,40"); }));
  for (const std::string& event : popupEvents.Take()) EXPECT_EQ(event.find("move"), std::string::npos) << event;
  popup.reset();
}

// Its focus would fall to the root when it unmaps: the popup hands it to its owner.
TEST_F(X11Smoke, APopupThatTookTheFocusGivesItBackToItsOwnerWhenItHides) {
  OpenWindow(IntRect::OfSize(40, 40, 300, 200));
  RecordingListener popupEvents;
  WindowOptions options;
  options.bounds = IntRect::OfSize(100, 100, 80, 60);
  options.popup = true;
  options.owner = window->Id();
  std::unique_ptr<platform::Window> popup = system->CreateWindow(options, popupEvents);
  popup->Show();
  popup->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return popup->IsFocused(); }));
  ASSERT_FALSE(window->IsFocused());

  popup->Hide();
  ASSERT_TRUE(PumpUntil([&] { return window->IsFocused(); }));
  ::Window focus = 0;
  int revertTo = 0;
  XGetInputFocus(display, &focus, &revertTo);
  EXPECT_EQ(focus, system->NativeWindow(*window));
}

TEST_F(X11Smoke, AChildWindowShowsInsideItsParentAndOutlivesIt) {
  OpenWindow(IntRect::OfSize(100, 100, 200, 100));
  RecordingListener childEvents;
  WindowOptions options;
  options.bounds = IntRect::OfSize(20, 10, 40, 30);
  options.parent = window->Id();
  std::unique_ptr<platform::Window> child = system->CreateWindow(options, childEvents);
  child->Show();
  ASSERT_TRUE(PumpUntil([&] { return !childEvents.paints.empty(); }));
  EXPECT_EQ(child->ClientToScreen({ 0, 0 }), (IntPoint { 120, 110 }));
  FakeMove({ 125, 115 });
  FakeButton(Button1, true);
  FakeButton(Button1, false);
  ASSERT_TRUE(PumpUntil([&] { return !childEvents.events.empty() && childEvents.events.back() == "up L 5,5"; }));
  child->SetBounds(IntRect::OfSize(50, 50, 40, 30));
  Settle();
  EXPECT_EQ(child->ClientToScreen({ 0, 0 }), (IntPoint { 150, 150 }));
  // The parent goes first: the child's own end must still find its window.
  window.reset();
  Settle();
  child.reset();
  Settle();
}

namespace {

// The atoms of the window's _NET_WM_STATE, as a window manager reads them.
std::vector<Atom> WindowStates(Display* display, ::Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> states;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) states.push_back(Atom(atoms[i]));
    XFree(data);
  }
  return states;
}

}  // namespace

TEST_F(X11Smoke, AModalDialogIsTransientForItsOwnerAndAsksTheWindowManagerForTheModalState) {
  OpenWindow(IntRect::OfSize(40, 40, 300, 200));
  // A stand-in window manager listening on the root for state requests.
  Display* manager = XOpenDisplay(nullptr);
  XSelectInput(manager, DefaultRootWindow(manager), SubstructureNotifyMask);
  XSync(manager, False);
  const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
  RecordingListener dialogEvents;
  WindowOptions options;
  options.bounds = IntRect::OfSize(80, 80, 120, 90);
  options.owner = window->Id();
  std::unique_ptr<platform::Window> dialog = system->CreateWindow(options, dialogEvents);
  const ::Window handle = system->NativeWindow(*dialog);
  // Before mapping, the state is the window's own property.
  dialog->SetModal(true);
  dialog->Show();
  ASSERT_TRUE(PumpUntil([&] { return !dialogEvents.paints.empty(); }));
  Settle();
  ::Window transientFor = 0;
  ASSERT_TRUE(XGetTransientForHint(display, handle, &transientFor));
  EXPECT_EQ(transientFor, system->NativeWindow(*window));
  EXPECT_EQ(WindowStates(display, handle), std::vector<Atom> { modal });
  // Once mapped, the window manager is asked.
  dialog->SetModal(false);
  XEvent request {};
  bool asked = false;
  for (int i = 0; i < 100 && !asked; ++i) {
    XSync(manager, False);
    while (XPending(manager) && !asked) {
      XNextEvent(manager, &request);
      asked = request.type == ClientMessage && request.xclient.window == handle;
    }
  }
  XCloseDisplay(manager);
  ASSERT_TRUE(asked);
  EXPECT_EQ(request.xclient.message_type, XInternAtom(display, "_NET_WM_STATE", False));
  EXPECT_EQ(request.xclient.data.l[0], 0);  // remove
  EXPECT_EQ(Atom(request.xclient.data.l[1]), modal);
  dialog->Hide();
  dialog->Show();
  Settle();
  EXPECT_TRUE(WindowStates(display, handle).empty()) << "shown again, no longer modal";
  dialog.reset();
}
