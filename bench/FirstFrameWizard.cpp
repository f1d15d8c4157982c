// The installer as dbinstall starts it, ending the moment the wizard's first
// frame is on the X server: the program the startup benchmark times.
#include <memory>

#include "bench/FirstFrameSignal.h"
#include "installer/wizard/DbInstallMain.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/window/x11/X11WindowSystem.h"
#include "scene/forms/TApplication.h"
#include "scene/visual/TvgScene.h"

// Xlib's round trip, declared here: its header's macros clash with the toolkit's names.
extern "C" int XSync(_XDisplay* display, int discard);

int main(int argc, char** argv) {
  installer::DbInstallSession session;
  session.fonts = installer::BeginStartUp();
  for (int i = 1; i < argc; ++i) session.arguments.push_back(platform::Utf8ToUtf16Lenient(argv[i]));
  auto display = std::make_unique<platform::X11WindowSystem>();
  platform::X11WindowSystem* system = display.get();
  session.windows = system;
  session.onApplication = [system](scene::TApplication&) {
    system->SetOnIdle([system] {
      installer::TFormMainDbInstall* wizard = installer::FormMainDbInstall;
      if (!wizard || !wizard->GetScene() || wizard->GetScene()->GetDrawCount() == 0) return;
      // The frame has been put; the server has it once it answers.
      XSync(system->NativeDisplay(), 0);
      bench::TellFirstFrameIsShown();
      platform::ExitProcess(0);
    });
  };
  installer::DbInstallMain(session);
}
