#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/base/UnicodeText.h"
#include "platform/window/WindowSystem.h"

namespace scene {
class TApplication;
}

namespace installer {

class FileOpHost;

// What the program runs on: the window system (nullptr without a display) and
// its command line. A driver may attach to the application object before the
// windows are made.
struct DbInstallSession {
  platform::WindowSystem* windows { nullptr };
  std::vector<platform::UnicodeString> arguments;
  std::function<void(scene::TApplication&)> onApplication;
  // A text section (such as lang8) shown instead of the one the machine's
  // language picks; empty for the machine's choice.
  platform::UnicodeString language;
  // The executable name of the CAD program that must not run during the
  // installation, in place of the configuration's; empty for the configuration's.
  platform::UnicodeString cadExecutable;
  // Resources served in place of the program's own; null for its own.
  const platform::IResources* resources { nullptr };
  // The first frame's fonts being read (BeginStartUp). Without them the
  // first text that needs a font reads them, on the GUI thread.
  std::jthread fonts;
};

// The start's first steps, taken before the program opens its display: the
// heap is readied for the megabytes the start builds up, then the fonts are
// read, and the ones the first frame shows loaded, on a thread of their own.
// The fonts are the longest part of the start and need nothing else.
std::jthread BeginStartUp();

// The program's exit codes, as users and scripts see them.
// Installed, and the wizard closed on its final page (also an ordinary end of the loop).
constexpr int kExitInstalled = 0;
// The user quit, or SIGTERM, SIGINT or SIGHUP asked to stop.
constexpr int kExitQuit = 2;
// A fatal notice, no display, or a failure before the wizard could run.
constexpr int kExitNotStarted = 3;
// The installation failed; the final page named the reason.
constexpr int kExitInstallFailed = 4;
// The display went away under the program (the X server ended or the connection broke).
constexpr int kExitDisplayLost = 5;

// The program: the configuration module, the wizard, the message window and
// the message loop. It never returns: every way out goes through one exit
// routine that unlinks the shared memory and removes the private temporary
// folder, with one of the exit codes above.
[[noreturn]] void DbInstallMain(DbInstallSession& session);

// Watches the run's stop, as host answers it, on a timer of the application's
// window system, for as long as the object lives: a stop while the engine
// does not work ends the program with kExitQuit; while it works, the
// installation ends the program once the engine has stopped.
class StopWatch {
 public:
  StopWatch(scene::TApplication& application, const FileOpHost& host);
  ~StopWatch();
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

 private:
  platform::WindowSystem& m_windows;
  platform::TimerId m_timer;
};

// The display went away: the program ends with kExitDisplayLost at once, or,
// while the engine works on an installation, once it has stopped as for a
// stop signal (a database whose files began to move is moved in whole and
// fixed up first). It returns only in the second case.
void OnDisplayLost();

}  // namespace installer
