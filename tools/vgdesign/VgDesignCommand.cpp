/*
 * Picks one of two runs from the arguments and returns the exit code. A script run parses the
 * whole script before anything opens. It then runs the session on a headless window system, with
 * the toolkit's message processing routed to that system for the session's lifetime. A window run
 * needs a display and blocks in the application's loop until that loop returns.
 */
#include "tools/vgdesign/VgDesignCommand.h"

#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/core/MessagePump.h"
#include "tools/vgdesign/DesignScript.h"
#include "tools/vgdesign/DesignSession.h"

namespace vgdesign {
namespace {

constexpr const char* kUsage = "usage: vgdesign SCENE\n       vgdesign --script FILE SCENE\n";

int RunScript(const std::string& scriptPath, const std::string& scenePath, std::string& err) {
  std::vector<ScriptLine> lines;
  try {
    lines = ParseDesignScript(scriptPath);
  } catch (const std::exception& error) {
    err = std::string(error.what()) + "\n";
    // A parse failure returns 1 before any window system exists.
    return 1;
  }
  platform::HeadlessWindowSystem system;
  scene::SetProcessMessages([&system] { system.ProcessMessages(); });
  int code = 1;
  {
    DesignSession session(system);
    if (session.Load(scenePath, err)) {
      session.Show();
      DesignScript script(system, session, scriptPath);
      code = script.Run(lines, err);
    }
  }
  scene::SetProcessMessages({});
  return code;
}

int RunWindow(const std::string& scenePath, platform::WindowSystem* windows, std::string& err) {
  if (!windows) {
    err = "vgdesign: no display (set DISPLAY, or use --script)\n";
    return 1;
  }
  DesignSession session(*windows);
  if (!session.Load(scenePath, err)) return 1;
  session.SetInteractive(true);
  session.Show();
  session.Application().Run();
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, platform::WindowSystem* windows, std::string& err) {
  // A lone "--script" is not taken as a scene path. Any other count or shape gets the usage text
  // and exit code 2.
  if (args.size() == 1 && args[0] != "--script") return RunWindow(args[0], windows, err);
  if (args.size() == 3 && args[0] == "--script") return RunScript(args[1], args[2], err);
  err = kUsage;
  return 2;
}

}  // namespace vgdesign
