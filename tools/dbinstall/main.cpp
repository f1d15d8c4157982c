// dbinstall: the installer wizard on the X11 display of DISPLAY.
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "installer/wizard/DbInstallMain.h"
#include "platform/base/Environment.h"
#include "platform/base/ProgramOutput.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/HoldStopSignalsFromStart.h"
#include "platform/window/x11/X11WindowSystem.h"

namespace {

int Main(int argc, char** argv) {
  installer::DbInstallSession session;
  // Begun before the display is opened: the fonts are read meanwhile.
  session.fonts = installer::BeginStartUp();
  for (int i = 1; i < argc; ++i) session.arguments.push_back(platform::Utf8ToUtf16Lenient(argv[i]));
  std::unique_ptr<platform::X11WindowSystem> display;
  try {
    const std::optional<std::string> name = platform::Environment::AtStartUp().Get("DISPLAY");
    display = std::make_unique<platform::X11WindowSystem>(name ? name->c_str() : nullptr, &installer::OnDisplayLost);
  } catch (const std::exception&) {
    // No display: the main function says so on standard error and ends with kExitNotStarted.
  }
  session.windows = display.get();
  installer::DbInstallMain(session);
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("dbinstall", installer::kExitNotStarted, [&] { return Main(argc, argv); });
}
