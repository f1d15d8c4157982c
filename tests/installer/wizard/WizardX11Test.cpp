// The real installer on an X server of the test's own, driven with the
// keyboard (XTest): its run is paused at a named point, then signalled there or
// its server ended. Unlike the script player's virtual clock, the stop check's
// timer fires here inside the engine's message pumping, as it does for users.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/installer/services/archive/ArchiveFixtures.h"
#include "tests/support/TempFolder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using archive_fixtures::TFileSet;
using Clock = std::chrono::steady_clock;

const fs::path kCadFolder = "drive_c/Cad";

// A started process, killed and reaped when the object goes unless it ended.
class Child {
 public:
  Child(std::vector<std::string> arguments, const std::vector<std::string>& environment, int outputFd,
        int displayFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    if (displayFd >= 0) posix_spawn_file_actions_adddup2(&actions, displayFd, 3);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return m_pid > 0; }
  void Signal(int signal) const { kill(m_pid, signal); }

  // Whether the process stopped itself (a pause point) within the time.
  bool WaitUntilStopped(std::chrono::seconds limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
      int status = 0;
      const pid_t changed = waitpid(m_pid, &status, WNOHANG | WUNTRACED);
      if (changed == m_pid && WIFSTOPPED(status)) return true;
      if (changed == m_pid) return Ended(status), false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The exit code; -1 for an end by a signal, nullopt when it runs on past the time.
  std::optional<int> WaitForExit(std::chrono::seconds limit) {
    if (m_exitCode) return m_exitCode;
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid && (WIFEXITED(status) || WIFSIGNALED(status))) return Ended(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

 private:
  std::optional<int> Ended(int status) {
    m_pid = 0;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_exitCode;
  }
  pid_t m_pid { 0 };
  std::optional<int> m_exitCode;
};

// Xvfb on a display number it picks; the display's name, empty when it did not start.
class PrivateServer {
 public:
  explicit PrivateServer(int outputFd) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    m_server = std::make_unique<Child>(
        std::vector<std::string> { "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                   "-noreset" },
        std::vector<std::string> { "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin") },
        outputFd, pipeFds[1]);
    close(pipeFds[1]);
    std::string number;
    pollfd readable { pipeFds[0], POLLIN, 0 };
    char c = 0;
    while (poll(&readable, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (!number.empty()) m_name = ":" + number;
  }
  const std::string& Name() const { return m_name; }
  // Ends the server and waits until it is gone.
  void End() {
    m_server->Signal(SIGTERM);
    m_server->WaitForExit(std::chrono::seconds(10));
  }

 private:
  std::unique_ptr<Child> m_server;
  std::string m_name;
};

// The top-level windows of the display that are viewable now.
int ViewableWindows(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  int viewable = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        !attributes.override_redirect)
      ++viewable;
  }
  XFree(children);
  return viewable;
}

// The viewable top-level window of the display (the wizard), 0 when none shows within the time.
Window WaitForViewableWindow(Display* display, std::chrono::seconds limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            !attributes.override_redirect)
          found = children[i];
      }
      XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// The window's pixels now; empty when it cannot be read.
std::vector<uint32_t> WindowPixels(Display* display, Window window) {
  XWindowAttributes attributes {};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  XImage* image =
      XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(attributes.width) * size_t(attributes.height));
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y)));
  XDestroyImage(image);
  return pixels;
}

// The share of pixels that differ between two pictures of the window; 1 when their sizes differ.
double ChangedShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1;
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
  return double(changed) / double(a.size());
}

// The window's picture once a page is drawn: not of one colour, and the
// same over a few looks (an animation of a button may still run a moment).
// Pictures within `unlike` of `before` count as the old page. Empty when no
// such page shows within the time.
std::vector<uint32_t> SettledPage(Display* display, Window window, const std::vector<uint32_t>& before,
                                  std::chrono::seconds limit) {
  constexpr double kNewPage = 0.05;  // a page change redraws far more than a focus mark
  std::vector<uint32_t> last;
  int sameLooks = 0;
  for (const auto end = Clock::now() + limit; Clock::now() < end;) {
    std::vector<uint32_t> now = WindowPixels(display, window);
    const bool drawn = !now.empty() && std::adjacent_find(now.begin(), now.end(), std::not_equal_to<>()) != now.end();
    const bool newPage = before.empty() || ChangedShare(now, before) > kNewPage;
    sameLooks = drawn && newPage && now == last ? sameLooks + 1 : 0;
    if (sameLooks >= 3) return now;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

class WizardOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    MakePrefix(m_folder.Path() / "prefix");
    m_log = open((m_folder.Path() / "output.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(m_log, 0);
  }
  void TearDown() override {
    if (m_log >= 0) close(m_log);
  }

  // A CAD Talvora installation at C:\Cad whose tile library is of the 2.0.5
  // series: the fix-ups convert its object files back and drop the .mdb of the pair.
  void MakePrefix(const fs::path& prefix) {
    fs::remove_all(prefix);
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(prefix / kCadFolder);
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    fs::create_directory_symlink("/", prefix / "dosdevices/z:");
    for (const auto& [file, version] : { std::pair("CadTalvora.exe", "2.0.0.0"), std::pair("Quistor.dll", "6.0.0.0"),
                                         std::pair("mireth.dll", "2.0.5.3") }) {
      const std::string command = std::string("'") + DBI_PEFIXTURE + "' '" + (prefix / kCadFolder / file).string() +
                                  "' --file-version " + version + " >/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << file;
    }
    std::ofstream(prefix / "system.reg")
        << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
           "[Software\\\\Wow6432Node\\\\PELVORIN\\\\INSTALLATIONS] 1700000000\n\"TV\"=\"Main\"\n\n"
           "[Software\\\\Wow6432Node\\\\PELVORIN\\\\INSTALLATIONS\\\\Main] 1700000000\n"
           "\"PATH\"=\"C:\\\\Cad\"\n";
    std::ofstream(prefix / "user.reg")
        << "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
           "#arch=win64\n";
  }

  fs::path Prefix() const { return m_folder.Path() / "prefix"; }
  fs::path Temporary() const { return m_folder.Path() / "tmp"; }
  TFileSet Target() const { return archive_fixtures::ReadTree(Prefix() / kCadFolder); }

  // What an installation that nothing stops leaves in the program's folder.
  TFileSet CompleteInstallation() {
    const fs::path prefix = m_folder.Path() / "reference";
    MakePrefix(prefix);
    const fs::path script = m_folder.WriteFile("install.txt",
                                               "click ButtonMkay\nclick ButtonMkay\nexpect-page 5\n"
                                               "click ButtonMkay\n");
    const std::string command = "env -u DISPLAY -u XDG_RUNTIME_DIR WINEPREFIX='" + prefix.string() + "' TMPDIR='" +
                                Temporary().string() + "' XDG_DATA_HOME='" + (m_folder.Path() / "data").string() +
                                "' '" + DBI_DBINSTALL_DRIVE + "' '" + script.string() +
                                "' --cad-executable icad-absent.exe >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return archive_fixtures::ReadTree(prefix / kCadFolder);
  }

  // The installer on the server, paused at `point`.
  std::unique_ptr<Child> StartInstaller(const std::string& display, const std::string& point) {
    fs::create_directories(Temporary());
    std::vector<std::string> environment { "DISPLAY=" + display,
                                           "WINEPREFIX=" + Prefix().string(),
                                           "TMPDIR=" + Temporary().string(),
                                           "XDG_DATA_HOME=" + (m_folder.Path() / "data").string(),
                                           "HOME=" + m_folder.Path().string(),
                                           "LANG=en_GB.UTF-8",
                                           "DBINSTALL_TEST_PAUSE_AT=" + point };
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    return std::make_unique<Child>(std::vector<std::string> { DBI_DBINSTALL }, environment, m_log);
  }

  // Enter on the welcome page (Next) and, once the target page is drawn, on
  // that page (Install, the default). False when a page never showed.
  static bool StartTheInstallation(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    const Window wizard = WaitForViewableWindow(display, std::chrono::seconds(60));
    bool started = wizard != 0;
    std::vector<uint32_t> page;
    if (started) {
      XSetInputFocus(display, wizard, RevertToParent, CurrentTime);
      for (int press = 0; press < 2 && started; ++press) {
        page = SettledPage(display, wizard, page, std::chrono::seconds(60));
        started = !page.empty();
        if (started) PressEnter(display);
      }
    }
    // Closed before the server may go: a broken connection would end the test.
    XCloseDisplay(display);
    return started;
  }

  static void PressEnter(Display* display) {
    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, enter, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, False, CurrentTime);
    XSync(display, False);
  }

  // Asks the wizard to close as the window manager's close button does; while
  // the run is paused the request waits in the connection for its next look.
  static bool AskToClose(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    const Window wizard = WaitForViewableWindow(display, std::chrono::seconds(10));
    if (wizard) {
      XEvent event {};
      event.xclient.type = ClientMessage;
      event.xclient.window = wizard;
      event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, wizard, False, NoEventMask, &event);
      XSync(display, False);
    }
    XCloseDisplay(display);
    return wizard != 0;
  }

  // Whether a second top-level window (the exit question) shows within the time.
  static bool QuestionShows(const std::string& displayName, std::chrono::seconds limit) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    bool shown = false;
    for (const auto end = Clock::now() + limit; !shown && Clock::now() < end;) {
      shown = ViewableWindows(display) >= 2;
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    return shown;
  }

  // Waits until the run stopped itself at its pause point, then holds it
  // there for longer than the program's timers wait: when it goes on, they
  // are due at its first look at its messages, as when a stop comes during a
  // long step.
  static bool HeldAtItsPause(Child& installer) {
    if (!installer.WaitUntilStopped(std::chrono::seconds(60))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
  }

  std::string Output() const { return archive_fixtures::ReadFile(m_folder.Path() / "output.txt"); }

  testing_support::TempFolder m_folder;
  int m_log { -1 };
};

TEST_F(WizardOnX, AStopOnceTheFilesMovedEndsWithTwoAfterTheMoveAndTheFixups) {
  const TFileSet complete = CompleteInstallation();
  ASSERT_FALSE(complete.contains("Plytki/plytki_Fendrell.mdb"));
  PrivateServer server(m_log);
  ASSERT_FALSE(server.Name().empty()) << Output();
  const std::unique_ptr<Child> installer = StartInstaller(server.Name(), "moved");
  ASSERT_TRUE(StartTheInstallation(server.Name())) << Output();
  ASSERT_TRUE(HeldAtItsPause(*installer)) << Output();
  installer->Signal(SIGTERM);
  installer->Signal(SIGCONT);
  EXPECT_EQ(installer->WaitForExit(std::chrono::seconds(60)), 2) << Output();
  const TFileSet left = Target();
  EXPECT_TRUE(left == complete) << "the .mdb " << (left.contains("Plytki/plytki_Fendrell.mdb") ? "left" : "gone");
}

TEST_F(WizardOnX, AStopOnTheFinalPageAfterAnInstallationEndsWithTwo) {
  PrivateServer server(m_log);
  ASSERT_FALSE(server.Name().empty()) << Output();
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
    // A target without the catalogue: Install asks no question.
    MakePrefix(Prefix());
    const std::unique_ptr<Child> installer = StartInstaller(server.Name(), "final-page");
    ASSERT_TRUE(StartTheInstallation(server.Name())) << Output();
    ASSERT_TRUE(HeldAtItsPause(*installer)) << Output();
    installer->Signal(signal);
    installer->Signal(SIGCONT);
    EXPECT_EQ(installer->WaitForExit(std::chrono::seconds(30)), 2) << strsignal(signal) << "\n" << Output();
    EXPECT_TRUE(fs::is_regular_file(Prefix() / kCadFolder / "Plytki/plytki_Fendrell.fdb")) << strsignal(signal);
  }
}

TEST_F(WizardOnX, WhenTheDisplayGoesAwayOnceTheFilesMovedItFinishesThemAndEndsWithFive) {
  const TFileSet complete = CompleteInstallation();
  PrivateServer server(m_log);
  ASSERT_FALSE(server.Name().empty()) << Output();
  const std::unique_ptr<Child> installer = StartInstaller(server.Name(), "moved");
  ASSERT_TRUE(StartTheInstallation(server.Name())) << Output();
  ASSERT_TRUE(HeldAtItsPause(*installer)) << Output();
  server.End();
  installer->Signal(SIGCONT);
  EXPECT_EQ(installer->WaitForExit(std::chrono::seconds(60)), 5) << Output();
  const TFileSet left = Target();
  EXPECT_TRUE(left == complete) << "the .mdb " << (left.contains("Plytki/plytki_Fendrell.mdb") ? "left" : "gone");
}

// Cancel during the installation, and before the exit question is answered a
// stop signal comes or the display goes: the question closes unanswered and
// the run takes the stop's road. Before the files move the target stays as it
// was; once they move, they move whole and are fixed up.
TEST_F(WizardOnX, AStopOrALostDisplayClosesAnOpenExitQuestion) {
  const TFileSet complete = CompleteInstallation();
  struct Case {
    const char* point;  // the question opens at the first look at the messages after it
    bool moved;
    bool displayLost;  // else SIGTERM
    int exitCode;
  } cases[] = { { "install", false, false, 2 },
                { "install", false, true, 5 },
                { "moved", true, false, 2 },
                { "moved", true, true, 5 } };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + (c.displayLost ? ", the display gone" : ", SIGTERM"));
    MakePrefix(Prefix());
    const TFileSet before = Target();
    PrivateServer server(m_log);
    ASSERT_FALSE(server.Name().empty()) << Output();
    const std::unique_ptr<Child> installer = StartInstaller(server.Name(), c.point);
    ASSERT_TRUE(StartTheInstallation(server.Name())) << Output();
    ASSERT_TRUE(installer->WaitUntilStopped(std::chrono::seconds(60))) << Output();
    ASSERT_TRUE(AskToClose(server.Name())) << Output();
    installer->Signal(SIGCONT);
    ASSERT_TRUE(QuestionShows(server.Name(), std::chrono::seconds(30))) << Output();
    if (c.displayLost) server.End();
    else installer->Signal(SIGTERM);
    EXPECT_EQ(installer->WaitForExit(std::chrono::seconds(30)), c.exitCode) << Output();
    EXPECT_TRUE(Target() == (c.moved ? complete : before));
  }
}

}  // namespace
