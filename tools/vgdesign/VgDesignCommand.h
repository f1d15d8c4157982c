#pragma once

#include <string>
#include <vector>

namespace platform {
class WindowSystem;
}

namespace vgdesign {

// vgdesign SCENE: the scene file in design mode in a window of the display
// (windows may be null when there is none). vgdesign --script FILE SCENE:
// the same on the headless window system with a virtual clock, driven by the
// script's commands (see DesignScript.h). The toolkit must have started.
// Returns the exit code: 0, 1 for an
// error named in err, 2 for wrong arguments, 90 for a failed expectation.
int Run(const std::vector<std::string>& args, platform::WindowSystem* windows, std::string& err);

}  // namespace vgdesign
