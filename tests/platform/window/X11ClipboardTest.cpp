// The CLIPBOARD selection on the X server of DISPLAY (the test command starts Xvfb).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/TimerService.h"
#include "platform/window/x11/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using platform::Clipboard;
using platform::UnicodeString;
using platform::X11WindowSystem;

namespace {

// Text of every kind: Latin-1, beyond it, and a pair outside the basic plane.
const UnicodeString kMixed = u"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 \U0001F600 ok";

// Another program on a connection of its own.
class OtherClient {
 public:
  OtherClient() : m_display(XOpenDisplay(nullptr)) {
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(m_display, m_window, PropertyChangeMask);
  }
  ~OtherClient() {
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
  }

  struct Answer {
    std::string type;
    std::string bytes;
  };

  // Asks the owner of CLIPBOARD for target, letting `pump` turn the owner's
  // loop while it waits; large answers come in pieces.
  Answer Request(const char* target, const std::function<void()>& pump) {
    const Atom property = Intern("OTHER_PROPERTY");
    XConvertSelection(m_display, Intern("CLIPBOARD"), Intern(target), property, m_window, CurrentTime);
    XFlush(m_display);
    XEvent event;
    if (!WaitFor(SelectionNotify, pump, event) || event.xselection.property == 0) return { "refused", {} };
    Answer answer = Take(property);
    if (answer.type != "INCR") return answer;
    answer.bytes.clear();
    for (;;) {
      if (!WaitFor(PropertyNotify, pump, event)) return { "timed out", {} };
      if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue) continue;
      const Answer piece = Take(property);
      if (piece.type == "none") continue;  // the notice of the announcement itself
      if (piece.bytes.empty()) return { piece.type + " in pieces", answer.bytes };
      answer.bytes += piece.bytes;
    }
  }

  std::string AtomName(Atom atom) {
    char* name = XGetAtomName(m_display, atom);
    std::string text = name ? name : "";
    if (name) XFree(name);
    return text;
  }
  Display* Native() const { return m_display; }
  Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }

 private:
  bool WaitFor(int type, const std::function<void()>& pump, XEvent& event) {
    for (int turn = 0; turn < 400; ++turn) {
      if (XCheckTypedWindowEvent(m_display, m_window, type, &event)) return true;
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  Answer Take(Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(m_display, m_window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    Answer answer { type ? AtomName(type) : "none", {} };
    if (data && format == 8) answer.bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data && format == 32) {
      const long* words = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i) answer.bytes += (i ? " " : "") + AtomName(Atom(words[i]));
    }
    if (data) XFree(data);
    return answer;
  }

  Display* m_display;
  ::Window m_window;
};

class X11ClipboardSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    system = std::make_unique<X11WindowSystem>();
    timers = std::make_unique<platform::ScopedWindowSystem>(*system);
  }
  void TearDown() override {
    timers.reset();
    system.reset();
  }

  std::unique_ptr<X11WindowSystem> system;
  std::unique_ptr<platform::ScopedWindowSystem> timers;
};

TEST_F(X11ClipboardSmoke, CopiedTextComesBackThroughTheServerSmallAndLarge) {
  Clipboard* clipboard = Clipboard::Current();
  ASSERT_EQ(clipboard, &system->GetClipboard());
  ASSERT_TRUE(clipboard->SetText(kMixed));
  EXPECT_EQ(clipboard->GetText(), kMixed);

  // Larger than one request may carry: it travels in pieces both ways.
  UnicodeString large;
  while (large.size() < 400000) large += kMixed;
  ASSERT_TRUE(clipboard->SetText(large));
  const UnicodeString back = clipboard->GetText();
  EXPECT_EQ(back.size(), large.size());
  EXPECT_TRUE(back == large);
}

TEST_F(X11ClipboardSmoke, OtherProgramsGetTheTargetsUtf8AndLatin1Text) {
  ASSERT_TRUE(system->GetClipboard().SetText(u"Za\u017C\u00F3\u0142\u0107"));
  OtherClient other;
  const auto pump = [&] { system->ProcessMessages(); };
  const OtherClient::Answer targets = other.Request("TARGETS", pump);
  EXPECT_EQ(targets.type, "ATOM");
  EXPECT_EQ(targets.bytes, "TARGETS UTF8_STRING STRING");
  const OtherClient::Answer utf8 = other.Request("UTF8_STRING", pump);
  EXPECT_EQ(utf8.type, "UTF8_STRING");
  EXPECT_EQ(utf8.bytes, "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
  const OtherClient::Answer latin1 = other.Request("STRING", pump);
  EXPECT_EQ(latin1.type, "STRING");
  EXPECT_EQ(latin1.bytes, "Za?\xF3??");
  EXPECT_EQ(other.Request("image/png", pump).type, "refused");

  std::string large(300000, 'x');
  ASSERT_TRUE(system->GetClipboard().SetText(UnicodeString(large.begin(), large.end())));
  const OtherClient::Answer pieces = other.Request("UTF8_STRING", pump);
  EXPECT_EQ(pieces.type, "UTF8_STRING in pieces");
  EXPECT_EQ(pieces.bytes.size(), large.size());
  EXPECT_TRUE(pieces.bytes == large);
}

// Other programs on X take lines ended by LF alone: the toolkit's CR LF and
// lone CR leave as LF, in every form.
TEST_F(X11ClipboardSmoke, LineBreaksLeaveAsLineFeeds) {
  ASSERT_TRUE(system->GetClipboard().SetText(u"one\r\ntwo\rthree\nfour\r\n"));
  OtherClient other;
  const auto pump = [&] { system->ProcessMessages(); };
  EXPECT_EQ(other.Request("UTF8_STRING", pump).bytes, "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(other.Request("STRING", pump).bytes, "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(system->GetClipboard().GetText(), u"one\ntwo\nthree\nfour\n");
}

// Another program that owns the clipboard and offers one target; it serves
// from a thread of its own while our side waits.
class ForeignOwner {
 public:
  ForeignOwner(OtherClient& client, const char* target, std::string bytes)
      : m_display(client.Native()),
        m_target(client.Intern(target)),
        m_targets(client.Intern("TARGETS")),
        m_bytes(std::move(bytes)) {
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(m_display, client.Intern("CLIPBOARD"), m_window, CurrentTime);
    XSync(m_display, False);
    m_server = std::thread([this] { Serve(); });
  }
  ~ForeignOwner() { Leave(); }

  // Stops serving and gives the selection up with its window.
  void Leave() {
    if (!m_server.joinable()) return;
    m_stop = true;
    m_server.join();
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
  }

 private:
  void Serve() {
    while (!m_stop) {
      while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == SelectionRequest) Answer(event.xselectionrequest);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void Answer(const XSelectionRequestEvent& request) {
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    if (request.target == m_target) {
      XChangeProperty(m_display, request.requestor, request.property, m_target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(m_bytes.data()), int(m_bytes.size()));
      reply.xselection.property = request.property;
    } else if (request.target == m_targets) {
      const Atom targets[] { m_targets, m_target };
      XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 2);
      reply.xselection.property = request.property;
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
  }

  Display* m_display;
  Atom m_target;
  Atom m_targets;
  std::string m_bytes;
  ::Window m_window { 0 };
  std::atomic<bool> m_stop { false };
  std::thread m_server;
};

TEST_F(X11ClipboardSmoke, TextOfAnotherOwnerIsReadAndOwnershipPassesToIt) {
  ASSERT_TRUE(system->GetClipboard().SetText(u"ours"));
  OtherClient client;
  ForeignOwner owner(client, "STRING", "caf\xE9");
  // Our side hears that it lost the selection.
  system->ProcessMessages();
  const UnicodeString text = system->GetClipboard().GetText();
  owner.Leave();
  EXPECT_EQ(text, u"caf\u00E9");
  // With its owner gone the clipboard holds nothing.
  EXPECT_EQ(system->GetClipboard().GetText(), u"");
}

// A picture comes as the bytes of its target, zero bytes and all; a target
// the owner does not offer is none.
TEST_F(X11ClipboardSmoke, APictureOfAnotherOwnerIsReadByItsMediaType) {
  const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  OtherClient client;
  ForeignOwner owner(client, "image/png", png);
  system->ProcessMessages();
  EXPECT_EQ(system->GetClipboard().GetData("image/png"), std::optional<std::string>(png));
  EXPECT_EQ(system->GetClipboard().GetData("image/bmp"), std::nullopt);
}

// The menus' question: the owner's TARGETS say whether it holds text, and
// an owner that does not answer costs a short wait, not a long one.
TEST_F(X11ClipboardSmoke, OffersTextAsTheOwnersTargetsSay) {
  Clipboard& clipboard = system->GetClipboard();
  ASSERT_TRUE(clipboard.SetText(u"ours"));
  EXPECT_TRUE(clipboard.OffersText());
  OtherClient client;
  {
    ForeignOwner owner(client, "image/png", "\x89PNG");
    system->ProcessMessages();
    EXPECT_FALSE(clipboard.OffersText());
  }
  {
    ForeignOwner owner(client, "UTF8_STRING", "text");
    EXPECT_TRUE(clipboard.OffersText());
  }
  const ::Window silent = XCreateSimpleWindow(client.Native(), DefaultRootWindow(client.Native()), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(client.Native(), client.Intern("CLIPBOARD"), silent, CurrentTime);
  XSync(client.Native(), False);
  const int64_t start = platform::MonotonicMs();
  EXPECT_FALSE(clipboard.OffersText());
  EXPECT_LT(platform::MonotonicMs() - start, 1000);
  XDestroyWindow(client.Native(), silent);
  XSync(client.Native(), False);
}

}  // namespace
