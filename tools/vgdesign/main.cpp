// vgdesign: edits a scene file in design mode (see VgDesignCommand.h).
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ProgramOutput.h"
#include "platform/window/x11/X11WindowSystem.h"
#include "scene/toolkit/Toolkit.h"
#include "tools/vgdesign/VgDesignCommand.h"

namespace {

int Main(int argc, char** argv) {
  // The toolkit stays started for the whole of Run, which needs it.
  const scene::TToolkitScope toolkit;
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::unique_ptr<platform::X11WindowSystem> display;
  // Only a window run opens the X11 display. If opening it throws, display stays null.
  if (!args.empty() && args[0] != "--script") {
    try {
      display = std::make_unique<platform::X11WindowSystem>();
    } catch (const std::exception&) {
      // Run says that there is no display.
    }
  }
  std::string err;
  const int code = vgdesign::Run(args, display.get(), err);
  // The error text is written to standard error whatever the exit code; an empty text writes
  // nothing.
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunToolMain("vgdesign", 1, [&] { return Main(argc, argv); });
}
