#include "installer/wizard/DbInstallMain.h"

#include <cstdio>
#include <memory>

#include "installer/engine/InstallerRuntime.h"
#include "installer/services/TGeneralMod.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "installer/wizard/MessageForm.h"
#include "installer/wizard/Pictures.h"
#include "installer/wizard/ToolkitFolderChooser.h"
#include "installer/wizard/WizardClasses.h"
#include "platform/base/Environment.h"
#include "platform/base/HeapPages.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/Machine.h"
#include "platform/machine/StopSignals.h"
#include "platform/machine/TestPausePoints.h"
#include "scene/drawing/TvgFontLibrary.h"
#include "scene/forms/SystemMessageBox.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgImage.h"

namespace installer {

namespace {

using platform::UnicodeString;

std::span<const uint8_t> LayoutResource(const FileOpHost& resources, std::u16string_view name) {
  const std::span<const uint8_t> bytes = resources.Resource(name);
  if (bytes.empty()) throw platform::Exception("the program has no window layout " + platform::Utf16ToUtf8(name));
  return bytes;
}

// How often the loop looks at the run's stop, which a signal handler can only
// record; each look also gives an open question's loop a turn to close at a stop.
constexpr uint32_t kStopCheckMs = 100;
// The look may come this much sooner, on a wake-up the loop makes anyway (a
// caret's step): an idle page then wakes once for both.
constexpr uint32_t kStopCheckEarlyMs = kStopCheckMs / 2;
// The heap the start-up builds up to the first frame, with room to spare, in large pages.
constexpr size_t kStartHeapBytes = size_t(8) << 20;

// The fonts of the first frame, as the layout and its style sheet name them.
// A font missing here is only loaded later, when its first text is drawn.
std::vector<scene::TvgTextFont> WelcomePageFonts() {
  return { { "DejaVu Sans", 10, scene::vgFontRegular },
           { "Verdana", 11, scene::vgFontRegular },
           { "Verdana", 12, scene::vgFontBold },
           { "Verdana", 13, scene::vgFontBold },
           { "Verdana", 14, scene::vgFontBold } };
}

UnicodeString NoticeCaption() { return GeneralMod ? GeneralMod->TextById(20) : UnicodeString(u"Notice"); }

// An exception that left an event handler: the user sees its message.
void ShowHandlerException(const std::exception& error) {
  const UnicodeString text = platform::Utf8ToUtf16Lenient(error.what());
  if (FormMessage && !FormMessage->IsModal()) FormMessage->Inform(text);
  else scene::ShowSystemMessageBox(NoticeCaption(), text);
}

void RunProgram(scene::TApplication& application, DbInstallSession& session) {
  const platform::Environment& environment = platform::Environment::AtStartUp();
  platform::ReadTestPoints(environment);
  const std::unique_ptr<platform::Machine> machine = platform::Machine::Open(environment);
  InstallerRuntime runtime(environment, *machine,
                           { session.arguments, session.resources, [&application] { application.ProcessMessages(); } });
  if (!session.language.empty()) runtime.Module().LoadTexts(session.language);
  if (!session.cadExecutable.empty()) runtime.Module().cadExeName = session.cadExecutable;
  runtime.ReadProcessesInBackground();
  const FileOpHost& resources = runtime.Engine().FileOp().Host();
  // An open question ends at a stop, so that the engine step it sits in goes
  // on to its stop point: a stop signal, or the display gone under it.
  application.SetStopQuery([&resources] { return resources.StopRequested(); });
  // The pictures are decoded while the layout is read.
  DecodedPictures wizardPictures(resources, WizardPictures());

  application.SetIcon(ReadWindowIcon(resources));
  auto wizard = std::make_unique<TFormMainDbInstall>(nullptr);
  FormMainDbInstall = wizard.get();
  application.SetMainForm(wizard.get());
  wizard->ReadLayout(LayoutResource(resources, u"TFORMMAINDBINSTALL"));
  ToolkitFolderChooser folderChooser(runtime.Engine().FileOp());
  wizard->FormCreate(runtime, folderChooser, wizardPictures);

  auto message = std::make_unique<TFormMessage>(nullptr);
  message->ReadLayout(LayoutResource(resources, u"TFORMMESSAGE"));
  LoadWindowStyleSheet(resources, *message);
  for (const PictureSlot& slot : MessagePictures())
    if (auto* image = dynamic_cast<scene::TvgImage*>(message->FindComponent(slot.object)))
      LoadPicture(resources, *image, slot.resource);
  message->FormCreate();
  FormMessage = message.get();
  wizard->ShareMessageImages();

  const StopWatch stopWatch(application, resources);
  // The first frame draws text, which waits for the fonts anyway: their
  // thread is joined here, since every way out of the loop ends the process
  // through the exit routine without running the session's destructor.
  if (session.fonts.joinable()) session.fonts.join();
  platform::PauseAtTestPoint("wizard-shown");
  application.Run();
  // The windows and the engine are never torn down: the archive library may still hold threads.
  platform::ExitProcess(kExitInstalled);
}

}  // namespace

std::jthread BeginStartUp() {
  // Before any thread starts: the step applies to the heaps that threads make
  // too, which would otherwise grow a few pages at a time. Why and until when:
  // CONTRIBUTING.md, "How the first frame is made fast".
  platform::GrowHeapInLargePages(kStartHeapBytes);
  // Settings and test seams are read from the environment the program was
  // started with, taken here before any thread runs.
  platform::Environment::AtStartUp();
  return scene::TvgFontLibrary::BuildInBackground(WelcomePageFonts());
}

StopWatch::StopWatch(scene::TApplication& application, const FileOpHost& host)
    : m_windows(application.System()),
      m_timer(m_windows.SetLenientTimer(kStopCheckMs, kStopCheckEarlyMs, [&host](platform::TimerId) {
        if (host.StopRequested() && !(FormMainDbInstall && FormMainDbInstall->EngineWorking()))
          platform::ExitProcess(kExitQuit);
      })) {}

StopWatch::~StopWatch() { m_windows.KillTimer(m_timer); }

void OnDisplayLost() {
  if (!(FormMainDbInstall && FormMainDbInstall->EngineWorking())) platform::ExitProcess(kExitDisplayLost);
  FormMainDbInstall->StopForLostDisplay();
}

void DbInstallMain(DbInstallSession& session) {
  platform::InstallStopSignalHandlers();
  if (!session.windows) {
    std::fprintf(stderr, "dbinstall: no display to show the installer on (DISPLAY is not set or cannot be opened)\n");
    platform::ExitProcess(kExitNotStarted);
  }
  RegisterInstallerForms();
  scene::TApplication application(*session.windows);
  application.SetOnException(&ShowHandlerException);
  if (session.onApplication) session.onApplication(application);
  try {
    RunProgram(application, session);
  } catch (const std::exception& error) {
    // A failure before the loop ran: the user learns why, and the exit code says so.
    FormMessage = nullptr;
    FormMainDbInstall = nullptr;
    // The run's host went with it: the notice closes at a stop signal.
    application.SetStopQuery(&platform::StopRequested);
    scene::ShowSystemMessageBox(NoticeCaption(), platform::Utf8ToUtf16Lenient(error.what()));
    platform::ExitProcess(kExitNotStarted);
  }
  platform::ExitProcess(kExitInstalled);
}

}  // namespace installer
