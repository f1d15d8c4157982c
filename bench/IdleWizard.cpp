// The installer as dbinstall starts it, left alone on one page: it waits a
// second for the page to settle, then measures its own processor time and
// wake-ups (voluntary context switches) over the given seconds, prints
// "PERCENT_OF_A_CORE WAKEUPS_PER_SECOND" and ends. The program the idle
// benchmark runs: idle_wizard welcome|target|manual SECONDS (manual: the
// target page with the typed folder's box focused, its caret blinking)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "installer/wizard/DbInstallMain.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/window/x11/X11WindowSystem.h"
#include "scene/controls/TvgRadioButton.h"
#include "scene/forms/TApplication.h"
#include "scene/visual/TvgScene.h"

namespace {

constexpr uint32_t kSettleMs = 1000;

struct Usage {
  double cpuSeconds { 0 };
  long wakeups { 0 };
};

Usage Now() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return { seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw };
}

// The idle page's life: shown, settled, measured.
struct IdleRun {
  platform::X11WindowSystem* system { nullptr };
  bool toTarget { false };
  bool focusTypedFolder { false };
  uint32_t measureMs { 0 };
  bool started { false };
  Usage begin;

  void FirstFrame() {
    installer::TFormMainDbInstall* wizard = installer::FormMainDbInstall;
    if (started || !wizard || !wizard->GetScene() || wizard->GetScene()->GetDrawCount() == 0) return;
    started = true;
    // Forward as the user goes: the welcome page's button to the target page.
    if (toTarget) wizard->ButtonMkayClick(nullptr);
    if (focusTypedFolder) FocusTypedFolder(*wizard);
    system->SetTimer(kSettleMs, [this](platform::TimerId id) {
      system->KillTimer(id);
      begin = Now();
      system->SetTimer(measureMs, [this](platform::TimerId) { Report(); });
    });
  }

  // The user's choice of a folder by hand: the box takes the focus, and its caret blinks.
  static void FocusTypedFolder(installer::TFormMainDbInstall& wizard) {
    if (auto* manual =
            dynamic_cast<scene::TvgRadioButton*>(wizard.FindComponent(u"RadioButtonChoosePathChooseManually")))
      manual->SetIsChecked(true);
    if (auto* box = dynamic_cast<scene::TvgVisualObject*>(wizard.FindComponent(u"TextBoxPathChooseManuallyPath")))
      box->SetFocus();
  }

  void Report() const {
    const Usage end = Now();
    const double seconds = measureMs / 1000.0;
    const installer::TFormMainDbInstall* wizard = installer::FormMainDbInstall;
    const bool onPage = wizard && wizard->State() == (toTarget ? 2 : 0);
    std::printf("%.3f %.1f\n", 100 * (end.cpuSeconds - begin.cpuSeconds) / seconds,
                double(end.wakeups - begin.wakeups) / seconds);
    std::fflush(stdout);
    platform::ExitProcess(onPage ? 0 : 1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view page = argc == 3 ? std::string_view(argv[1]) : std::string_view();
  if (page != "welcome" && page != "target" && page != "manual") {
    std::fprintf(stderr, "usage: idle_wizard welcome|target|manual SECONDS\n");
    return 2;
  }
  static IdleRun run;
  run.toTarget = page != "welcome";
  run.focusTypedFolder = page == "manual";
  run.measureMs = uint32_t(std::max(0.1, std::atof(argv[2])) * 1000);
  installer::DbInstallSession session;
  session.fonts = installer::BeginStartUp();
  auto display = std::make_unique<platform::X11WindowSystem>();
  run.system = display.get();
  session.windows = run.system;
  session.onApplication = [](scene::TApplication&) { run.system->SetOnIdle([] { run.FirstFrame(); }); };
  installer::DbInstallMain(session);
}
