// The wizard's states and navigation, the installation road, the exit
// question and the fatal notice.

#include "installer/engine/InstallerRuntime.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/wizard/DbInstallMain.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "installer/wizard/MessageForm.h"
#include "installer/wizard/Pictures.h"
#include "installer/wizard/WizardAdapters.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/TestPausePoints.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgProgressBar.h"
#include "scene/controls/TvgRadioButton.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgObject.h"
#include "scene/drawing/TvgGradient.h"
#include "scene/forms/SystemMessageBox.h"
#include "scene/forms/TTimer.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgScene.h"

namespace installer {

namespace {

// Diagnostic strings of the page changes, for whoever reads the debug output.
void Debug(const char* line) {
  if (GeneralMod) GeneralMod->DebugOutput(line);
}

constexpr float kFailureMessageHeight = 90;

// Marks the engine's steps for as long as they run; once they return, however
// they end, the installation is finished.
class EngineStepMark {
 public:
  // Holds the stage by reference, so it is the form's own field that changes; the mark must not
  // outlive that field.
  explicit EngineStepMark(InstallStage& stage) : m_stage(stage) { m_stage = InstallStage::EngineWorking; }
  // Runs on a normal return and on an exception alike, so the stage is Finished however the
  // engine's steps end.
  ~EngineStepMark() { m_stage = InstallStage::Finished; }
  // A copy would set Finished a second time, when either of the two objects dies.
  EngineStepMark(const EngineStepMark&) = delete;
  EngineStepMark& operator=(const EngineStepMark&) = delete;

 private:
  InstallStage& m_stage;
};

// A failure the engine gave no reason for: the last line of its log names it.
platform::UnicodeString LastLine(const platform::TStringList& log) {
  // An empty log gives an empty string rather than an out-of-range index; a log of three lines
  // gives log[2].
  return log.Count() > 0 ? log[log.Count() - 1] : platform::UnicodeString();
}

}  // namespace

// Maps the current page to the one Next leads to, writing a trace line for each case.
int TFormMainDbInstall::GetNextState() {
  Debug("GetNextState");
  static const char* const kLines[] = { "GetNextState1", "GetNextState2", "GetNextState3",
                                        "GetNextState4", "GetNextState5", "GetNextState6" };
  // Next of each state by index: the welcome page goes to the path choice (0 -> 2), the licence
  // page to 2, the path choice and the verify page to the installation (4), and the installation
  // and the final page to 5.
  static const int kNext[] = { 2, 2, 4, 4, 5, 5 };
  // A state outside 0..5 sends the wizard back to the welcome page.
  if (state < 0 || state > 5) {
    Debug("GetNextState7");
    return 0;
  }
  Debug(kLines[state]);
  return kNext[state];
}

// Only three answers: the welcome page goes back to the licence page (0 -> 1), the final page
// stays, and every other state goes to the welcome page.
int TFormMainDbInstall::GetPrevState() const {
  if (state == 0) return 1;
  if (state == 5) return 5;
  return 0;
}

// Any state outside 0..4, negative ones too, names the final page.
std::u16string_view TFormMainDbInstall::PageOfState() const {
  switch (state) {
    case 0: return u"TabItem01Welcome";
    case 1: return u"TabItem02License";
    case 2: return u"TabItem02ChoosePath";
    case 3: return u"TabItem03VerifyPath";
    case 4: return u"TabItem04InstallDbs";
    default: return u"TabItem05Final";
  }
}

// Both parts are looked up by resource name in the bar's style; a part the style lacks is skipped.
// The shine colour goes to gradient point 1, and only when there are at least two points.
void TFormMainDbInstall::RecolourProgressBar() {
  auto* bar = Part<scene::TvgProgressBar>(u"ProgressBarInstallMainProcess");
  if (auto* indicator = dynamic_cast<scene::TvgRectangle*>(bar->FindResource(u"hindicator"))) {
    indicator->GetFill()->SetStyle(scene::vgBrushSolid);
    indicator->GetFill()->SetSolidColor(indicatorColor);
  }
  if (auto* shine = dynamic_cast<scene::TvgRectangle*>(bar->FindResource(u"rectopac"))) {
    scene::TvgGradientPoints* points = shine->GetFill()->GetGradient()->GetPoints();
    if (points->GetCount() > 1) points->GetPoint(1)->ColorValue = shineColor;
    shine->Repaint();
  }
}

// The state is stored first, because GetNextState in case 3 reads it. A value outside 0..5 is
// stored, but nothing on screen changes.
void TFormMainDbInstall::GoToState(int s) {
  state = s;
  auto* next = Part<scene::TvgButton>(u"ButtonMkay");
  auto* exit = Part<scene::TvgButton>(u"ButtonExit");
  auto* back = Part<scene::TvgButton>(u"ButtonPrev");
  switch (s) {
    case 0:
      next->SetText(UiText(23));
      exit->SetText(UiText(22));
      back->SetText(UiText(24));
      // One call at once, so the warning and Next are right before the first tick 250 ms later.
      TimerCheckRunningStuffTimer(nullptr);
      Part<scene::TTimer>(u"TimerCheckRunningStuff")->SetInterval(250);
      Part<scene::TTimer>(u"TimerCheckRunningStuff")->SetEnabled(true);
      SelectPage(u"TabItem01Welcome");
      back->SetVisible(false);
      break;
    case 1:
      next->SetEnabled(false);
      next->SetText(UiText(23));
      exit->SetText(UiText(22));
      SelectPage(u"TabItem02License");
      back->SetVisible(true);
      break;
    case 2:
      Part<scene::TTimer>(u"TimerCheckRunningStuff")->SetEnabled(false);
      RecheckFirstTreeItem();
      next->SetText(UiText(226));
      exit->SetText(UiText(22));
      SelectPage(u"TabItem02ChoosePath");
      RecolourProgressBar();
      back->SetVisible(true);
      UpdateInstallButton();
      break;
    case 3:
      Part<scene::TvgButton>(u"ButtonChoosePathChooseManuallyBrowse")->SetEnabled(false);
      // With nothing to overwrite the verify page is skipped: GetNextState gives 4, and the
      // installation starts.
      if (CheckOverwrite()) {
        GoToState(GetNextState());
        return;
      }
      SelectPage(u"TabItem03VerifyPath");
      next->SetText(UiText(226));
      exit->SetText(UiText(22));
      break;
    // RunInstallation ends in FinishInstallation, which moves on to state 5.
    case 4: RunInstallation(); break;
    case 5:
      back->SetVisible(false);
      Part<scene::TTimer>(u"ImageMainTimer")->SetEnabled(false);
      SelectPage(u"TabItem05Final");
      next->SetVisible(true);
      next->SetEnabled(true);
      // On this page Next closes the window, as ButtonMkayClick does for state 5.
      next->SetText(UiText(25));
      exit->SetVisible(false);
      platform::PauseAtTestPoint("final-page");
      break;
    default: break;
  }
}

void TFormMainDbInstall::GoBack() {
  // A state that GetPrevState maps to 5 falls to default and changes nothing on screen.
  state = GetPrevState();
  auto* next = Part<scene::TvgButton>(u"ButtonMkay");
  auto* exit = Part<scene::TvgButton>(u"ButtonExit");
  auto* back = Part<scene::TvgButton>(u"ButtonPrev");
  switch (state) {
    case 0:
      next->SetText(UiText(23));
      exit->SetText(UiText(22));
      SelectPage(u"TabItem01Welcome");
      back->SetVisible(false);
      // The running-program guard starts again, so Next is never enabled while a CAD program runs.
      TimerCheckRunningStuffTimer(nullptr);
      Part<scene::TTimer>(u"TimerCheckRunningStuff")->SetEnabled(true);
      break;
    case 1:
      back->SetVisible(true);
      next->SetText(UiText(23));
      exit->SetText(UiText(22));
      SelectPage(u"TabItem02License");
      break;
    case 2:
      back->SetVisible(true);
      Part<scene::TTimer>(u"TimerCheckRunningStuff")->SetEnabled(false);
      RecheckFirstTreeItem();
      next->SetText(UiText(226));
      exit->SetText(UiText(22));
      SelectPage(u"TabItem02ChoosePath");
      UpdateInstallButton();
      break;
    case 3: GoToState(3); break;
    default: break;
  }
}

// ---- the installation road ----

void TFormMainDbInstall::SetInstallControlsEnabled(bool enabled) {
  // The seven controls a click or an edit could use to change the target or start a second run.
  for (const char16_t* name :
       { u"ButtonMkay", u"ButtonPrev", u"ButtonChoosePathChooseManuallyBrowse", u"RadioButtonChoosePathRemainingOnes",
         u"RadioButtonChoosePathChooseManually", u"TreeViewPaths", u"TextBoxPathChooseManuallyPath" })
    Part<scene::TvgVisualObject>(name)->SetEnabled(enabled);
}

void TFormMainDbInstall::LeaveIfExitRequested() {
  // The user's quit and a stop signal end the run alike, once the engine has stopped.
  if (m_displayLost) platform::ExitProcess(kExitDisplayLost);
  if (engine->FileOp().Host().StopRequested()) platform::ExitProcess(kExitQuit);
}

void TFormMainDbInstall::StopForLostDisplay() {
  // The flag is set before the stop is requested, so LeaveIfExitRequested exits with
  // kExitDisplayLost rather than kExitQuit.
  m_displayLost = true;
  engine->FileOp().Host().RequestStop();
}

InstallOutcome TFormMainDbInstall::InstallSteps(const TCadAppInstalled& target) {
  // A quit asked for before the steps begin ends the process before any page changes.
  LeaveIfExitRequested();
  TimerDiskSpaceInfoTimer(nullptr);
  auto* diskTimer = Part<scene::TTimer>(u"TimerDiskSpaceInfo");
  diskTimer->SetInterval(1000);
  // The handler is bound again on each run because stopDiskTimer clears it.
  diskTimer->SetOnTimer(scene::TNotifyEvent::Bind<&TFormMainDbInstall::TimerDiskSpaceInfoTimer>(this));
  diskTimer->SetEnabled(true);
  SelectPage(u"TabItem04InstallDbs");
  Part<scene::TvgButton>(u"ButtonMkay")->SetVisible(false);
  Part<scene::TvgButton>(u"ButtonExit")->SetText(UiText(22));

  VgProgressBar mainBar(*Part<scene::TvgProgressBar>(u"ProgressBarInstallMainProcess"));
  VgProgressBar subBar(*Part<scene::TvgProgressBar>(u"ProgressBarInstallSubProcess"));
  VgTextDisplay activity(*Part<scene::TvgText>(u"TextInstallSubActivity"));
  const auto stopDiskTimer = [diskTimer] {
    diskTimer->SetEnabled(false);
    diskTimer->SetOnTimer({});
  };
  InstallOutcome outcome;
  outcome.succeeded = engine->InstallInto(target, &mainBar, &subBar, &activity, stopDiskTimer);
  stopDiskTimer();
  // A quit or a stop is honoured once the engine has stopped: after the
  // extraction, or once the databases that reached the target are fixed up.
  LeaveIfExitRequested();
  if (!outcome.succeeded) {
    outcome.reason = engine->FailureReason();
    // An engine that names no reason gets text 316 filled with the last log line; an empty log
    // fills it with an empty string.
    if (outcome.reason.empty()) outcome.reason = UserText(316, { LastLine(m_runtime->Module().installLog) });
  }
  return outcome;
}

void TFormMainDbInstall::RunInstallation() {
  Part<scene::TvgButton>(u"ButtonPrev")->SetVisible(false);
  LoadPictures(SlideshowPictures());
  // A null sender shows the current picture without advancing the index.
  ImageMainTimerTimer(nullptr);
  Part<scene::TTimer>(u"ImageMainTimer")->SetEnabled(true);
  InstallOutcome outcome;
  {
    // The mark's scope ends before FinishInstallation, so the final page is shown with the stage
    // Finished.
    const EngineStepMark mark(m_installStage);
    try {
      outcome = InstallSteps(*m_installTarget);
    } catch (const std::exception& error) {
      // The failure page instead of a dead window; the timers stop with it.
      Part<scene::TTimer>(u"TimerDiskSpaceInfo")->SetEnabled(false);
      // The exception's text is converted leniently, so bytes that are not valid UTF-8 do not fail
      // a second time here.
      outcome = { false, UserText(316, { platform::Utf8ToUtf16Lenient(error.what()) }) };
    }
    // Still inside the mark, while EngineWorking holds, so a quit asked for during the steps ends
    // the process before the final page.
    LeaveIfExitRequested();
  }
  FinishInstallation(outcome);
}

void TFormMainDbInstall::FinishInstallation(const InstallOutcome& outcome) {
  // Kept for FormCloseQuery, which picks the exit code from it.
  m_outcome = outcome;
  Part<scene::TTimer>(u"TimerDiskSpaceInfo")->SetEnabled(false);
  Part<scene::TTimer>(u"ImageMainTimer")->SetEnabled(false);
  auto* message = Part<scene::TvgText>(u"TextFinalMessage");
  // The picture of a finished installation belongs to the success only.
  Part<scene::TvgImage>(u"FinalImage")->SetVisible(outcome.succeeded);
  if (outcome.succeeded) {
    message->SetText(UiText(77));
    message->GetFill()->SetSolidColor(0xFF1E2530);
  } else {
    // A reason names folders: it takes the room down to the thank-you line,
    // which the picture of a finished installation leaves free.
    message->SetVertTextAlign(scene::vgTextAlignNear);
    message->SetHeight(kFailureMessageHeight);
    message->SetText(FormatText(UiText(290), { outcome.reason }));
    message->GetFill()->SetSolidColor(0xFFC04040);
  }
  // From state 4 this leads to the final page (5).
  GoToState(GetNextState());
}

bool TFormMainDbInstall::ConfirmOverwrite() {
  // With nothing to overwrite the answer is yes without a question.
  if (CheckOverwrite()) return true;
  platform::UnicodeString message = Part<scene::TvgText>(u"TextVerifyPathHeader")->GetText() + u" ";
  for (const auto& [name, dates] : overwriteLabels) {
    if (!name->GetVisible()) continue;
    // Each visible name adds its name, a blank line, its dates when they are visible, and a
    // newline, e.g. "Header Name\n\nDates\n".
    message += name->GetText() + u"\n\n" + (dates->GetVisible() ? dates->GetText() : platform::UnicodeString()) + u"\n";
  }
  FormMessage->AskOkCancelWithDetail(message, Part<scene::TvgText>(u"TextVerifyPathFoota")->GetText(), false);
  return FormMessage->answeredYes;
}

void TFormMainDbInstall::ButtonMkayClick(TObject*) {
  if (state == 5) {
    Close();
    return;
  }
  // Once the installation has begun, Next does nothing.
  if (InstallBegun()) return;
  // With a CAD program running, the click only refreshes the warning and keeps Next disabled.
  if (state == 0 && engine->IsCadRunning()) {
    TimerCheckRunningStuffTimer(nullptr);
    return;
  }
  if (state == 2) {
    // The first act of the click: no second click, edit or choice may slip in.
    m_installStage = InstallStage::Confirming;
    // A weak reference, because the focused control may be destroyed while the question is open.
    const scene::TWeakRef<scene::TvgVisualObject> hadTheKeys(GetScene()->GetFocused());
    SetInstallControlsEnabled(false);
    GetScene()->SetFocused(nullptr);
    const TCadAppInstalled target = ChosenTarget();
    const platform::UnicodeString refusal = TargetRefusal(target.folder);
    // Evaluated in order: a refused folder or a running CAD program ends it before any question is
    // asked.
    const bool accepted = refusal.empty() && !engine->IsCadRunning() && ConfirmOverwrite();
    if (!accepted) {
      m_installStage = InstallStage::NotBegun;
      SetInstallControlsEnabled(true);
      // The blanket enable is narrowed again by the radio choice, so controls that belong to the
      // unchosen option go back to their proper state.
      RadioButtonChoosePathChange(Part<scene::TvgRadioButton>(u"RadioButtonChoosePathRemainingOnes")->GetIsChecked()
                                      ? Part<scene::TvgRadioButton>(u"RadioButtonChoosePathRemainingOnes")
                                      : Part<scene::TvgRadioButton>(u"RadioButtonChoosePathChooseManually"));
      UpdateInstallButton();
      // The question gave the keys back to no one: they go where they were.
      if (scene::TvgVisualObject* control = hadTheKeys.Get(); control && control->GetAbsoluteEnabled())
        control->SetFocus();
      return;
    }
    // Stored before the page change, because InstallSteps reads *m_installTarget.
    m_installTarget = target;
  }
  GoToState(GetNextState());
}

void TFormMainDbInstall::ButtonExitClick(TObject*) { Close(); }

void TFormMainDbInstall::ButtonPrevClick(TObject*) {
  // Back works only on the path page and only before the installation has begun.
  if (InstallBegun() || state != 2) return;
  GoBack();
}

void TFormMainDbInstall::FormCloseQuery(TObject*, bool& canClose) {
  // On the final page the process ends with no question, its exit code taken from the stored
  // outcome.
  if (state == 5) platform::ExitProcess(m_outcome.succeeded ? kExitInstalled : kExitInstallFailed);
  canClose = ConfirmExit();
}

bool ConfirmExit() {
  // A question already open, or the folder chooser, answers for itself.
  if (!FormMessage || FormMessage->IsModal()) return false;
  FormMessage->AskYesNo(UiText(242), false);
  if (!FormMessage->answeredYes) return false;
  if (FormMainDbInstall && FormMainDbInstall->EngineWorking()) {
    // The window stays while the engine stops; LeaveIfExitRequested then ends the process after
    // the steps.
    FormMainDbInstall->RequestExitDuringInstallation();
    return false;
  }
  platform::ExitProcess(kExitQuit);
}

void FatalNotice(const FileOpHost& host, const platform::UnicodeString& message) {
  // A start cut short by a stop signal is the user's quit, not a damaged installer.
  if (host.StopRequested()) platform::ExitProcess(kExitQuit);
  if (FormMessage) FormMessage->Inform(message);
  else scene::ShowSystemMessageBox(GeneralMod ? UiText(20) : platform::UnicodeString(u"Notice"), message);
  // Every path through here ends the process, whichever way the notice was shown.
  platform::ExitProcess(kExitNotStarted);
}

}  // namespace installer
