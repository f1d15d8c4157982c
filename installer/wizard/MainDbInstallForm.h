#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "installer/engine/TDoDbInstallThings.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/TCadAppInstalled.h"
#include "platform/base/Exceptions.h"
#include "scene/forms/TForm.h"

namespace scene {
class TvgButton;
class TvgTreeView;
class TvgTreeViewItem;
class TvgImage;
class TvgLabel;
class TvgLayout;
class TvgProgressBar;
class TvgRadioButton;
class TvgText;
class TvgVisualObject;
class TTimer;
}  // namespace scene

namespace installer {

class InstallerRuntime;
struct PictureSlot;
class DecodedPictures;
class FolderChooser;

// How far the installation has come. The Install click's checks and its
// question are Confirming; the engine's steps EngineWorking; Finished once the
// engine has returned, however it ended.
enum class InstallStage { NotBegun, Confirming, EngineWorking, Finished };

// How an installation ended, for the final page and the exit code.
struct InstallOutcome {
  bool succeeded { false };
  platform::UnicodeString reason;
};

// The wizard window: welcome, choice of the target, installation with
// progress and slideshow, final page. Its scene is read from the layout
// TFORMMAINDBINSTALL; the pages are a small state machine (0 welcome, 1
// licence, 2 target, 3 overwrite, 4 installation, 5 final).
class TFormMainDbInstall : public scene::TForm {
 public:
  using UnicodeString = platform::UnicodeString;
  using TObject = scene::TObject;

  explicit TFormMainDbInstall(scene::TComponent* owner);
  ~TFormMainDbInstall() override;

  // The constructor's work once the layout is read: the engine, the fatal
  // checks, pictures and styles, the pages and their texts, then Show.
  void FormCreate(InstallerRuntime& runtime, FolderChooser& folderChooser, DecodedPictures& pictures);
  void ShareMessageImages();

  int State() const { return state; }
  // The Install click has begun: nothing may start it again, go back or change the target.
  bool InstallBegun() const { return m_installStage != InstallStage::NotBegun; }
  // The engine works on the installation: a stop, a lost display and a Yes to
  // the exit question wait until it has stopped; at any other time they end the process.
  bool EngineWorking() const { return m_installStage == InstallStage::EngineWorking; }
  const InstallOutcome& Outcome() const { return m_outcome; }
  TCadAppInstalled ChosenTarget();
  // Yes to the exit question while the installation runs: the engine stops as
  // for a stop signal (between two entries, or once a database whose files
  // began to move is in place and fixed up), and the process ends with
  // kExitQuit once it has.
  void RequestExitDuringInstallation();
  // The display went away while the engine works: it stops as for a stop
  // signal, and the process ends with kExitDisplayLost once it has.
  void StopForLostDisplay();

  // ---- handlers bound in the layout ----
  void ButtonMkayClick(TObject* sender);
  void ButtonExitClick(TObject* sender);
  void ButtonPrevClick(TObject* sender);
  void FormCloseQuery(TObject* sender, bool& canClose);
  void FormActivate(TObject* sender) {}
  void RadioButtonChoosePathChange(TObject* sender);
  void TreeViewPathsClick(TObject* sender);
  void TreeViewPathsChangeCheck(TObject* sender);
  void ButtonChoosePathChooseManuallyBrowseClick(TObject* sender);
  void TextBoxPathChooseManuallyPathChangeTracking(TObject* sender);
  void TextBoxPathChooseManuallyPathTyping(TObject* sender);
  void TimerCheckRunningStuffTimer(TObject* sender);
  void ImageMainTimerTimer(TObject* sender);
  void TimerDiskSpaceInfoTimer(TObject* sender);
  void ImageCloseClick(TObject* sender);
  void ImageMinimalizeClick(TObject* sender);
  void Image1Click(TObject* sender);
  void LogoFinalImageClick(TObject* sender);
  void SiteTextClick(TObject* sender);
  void Image2Click(TObject* sender);
  void CheckBoxLicenseAcceptChange(TObject* sender);

  // ---- steps of the pages (public for the tests) ----
  int GetNextState();
  int GetPrevState() const;
  void GoToState(int s);
  void GoBack();
  bool CheckOverwrite();
  void FillPageTexts();
  void CheckSingleTreeItem(scene::TvgTreeViewItem* item);
  void RecheckFirstTreeItem();
  scene::TvgTreeViewItem* FirstCheckedTreeItem() const;
  // Why a target folder cannot take the installation; empty when it can.
  UnicodeString TargetRefusal(const UnicodeString& folder) const;

 private:
  // A named object of the window; a layout without it is broken.
  template <class T>
  T* Part(std::u16string_view name) const {
    T* found = dynamic_cast<T*>(FindComponent(name));
    if (!found) throw platform::Exception("the wizard window has no " + platform::Utf16ToUtf8(name));
    return found;
  }
  void SetupUi();
  void LoadPictures(std::span<const PictureSlot> slots);
  void ShowPictures(DecodedPictures& pictures);
  void LoadStyleSheets();
  void LoadLicence();
  void SelectPage(std::u16string_view tabItem);
  std::u16string_view PageOfState() const;
  void FillWelcomeTexts();
  void FillTargetTree();
  void AddTreeItem(const TCadAppInstalled& candidate, size_t index);
  void ValidateManualFolder();
  void UpdateInstallButton();
  UnicodeString BrowseStartFolder() const;
  bool ConfirmOverwrite();
  void RunInstallation();
  InstallOutcome InstallSteps(const TCadAppInstalled& target);
  void FinishInstallation(const InstallOutcome& outcome);
  void SetInstallControlsEnabled(bool enabled);
  void LeaveIfExitRequested();
  void OpenMakersAddress();
  void RecolourProgressBar();

  // ---- members of the window ----
  TDoDbInstallThings* engine { nullptr };
  int state { 0 };
  int slideIndex { 0 };
  std::vector<scene::TvgImage*> slideImages;
  uint32_t indicatorColor { 0xFF77797D };
  uint32_t shineColor { 0x55D0D1D2 };
  std::vector<scene::TvgText*> welcomeLabels;
  std::vector<std::pair<scene::TvgText*, scene::TvgText*>> overwriteLabels;
  std::map<scene::TvgTreeViewItem*, TCadAppInstalled> treeTargets;
  TCadAppInstalled manualTarget;
  std::map<UnicodeString, TLogicalDriveFound> drivesByLetter;

  InstallerRuntime* m_runtime { nullptr };
  FolderChooser* m_folderChooser { nullptr };
  InstallStage m_installStage { InstallStage::NotBegun };
  bool m_displayLost { false };  // the display went away while the engine worked
  InstallOutcome m_outcome;
  std::optional<TCadAppInstalled> m_installTarget;  // the snapshot taken when Install was accepted
  std::vector<uint8_t> m_licence;                   // the licence's RTF, for printing
};

extern TFormMainDbInstall* FormMainDbInstall;

// "dd.mm.yyyy", as the overwrite question writes a database's date.
platform::UnicodeString FormatDatabaseDate(const TDatabaseDate& date);
// A program folder ending in V3_I6x86 stands for the folder above it, with a
// trailing backslash; any other folder stays as it is.
platform::UnicodeString CutProgramSubfolder(const platform::UnicodeString& folder);

// Whether a text is one of the refusals of a typed target (TargetRefusal).
bool IsTargetRefusalText(const platform::UnicodeString& text);

// The exit question: false when the user answered No. A Yes ends the process
// with kExitQuit at once, or, while an installation runs, once the engine
// has stopped between two entries.
bool ConfirmExit();
// Shows the notice and ends the process with kExitNotStarted.
// A stop that host already answers ends it with kExitQuit instead, unseen.
[[noreturn]] void FatalNotice(const FileOpHost& host, const platform::UnicodeString& message);

}  // namespace installer
