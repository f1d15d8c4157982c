// The timers, the slideshow, the top bar that stands in for the window frame,
// the maker's web address and the licence page.
#include "installer/engine/InstallerRuntime.h"
#include "installer/licence/LicencePrinting.h"
#include "installer/services/DatabaseTypes.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/wizard/FolderChooser.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "installer/wizard/MessageForm.h"
#include "platform/machine/PrivateFolders.h"
#include "platform/machine/ProgramRunner.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCheckBox.h"
#include "scene/core/MessagePump.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgText.h"

namespace installer {

void TFormMainDbInstall::TimerCheckRunningStuffTimer(TObject*) {
  // The guard belongs to the welcome page; a tick that comes later finds nothing to do.
  if (state != 0) return;
  const bool running = engine->IsCadRunning();
  auto* warning = Part<scene::TvgText>(u"TextWelcomeFoot02");
  warning->SetVisible(running);
  warning->GetFill()->SetSolidColor(running ? 0xFFC04040 : 0xFF000000);
  warning->GetFont()->SetStyle(running ? scene::vgFontBold : scene::vgFontRegular);
  Part<scene::TvgButton>(u"ButtonMkay")->SetEnabled(!running);
}

void TFormMainDbInstall::ImageMainTimerTimer(TObject* sender) {
  const int n = int(slideImages.size());
  if (sender) slideIndex = slideIndex < n - 1 ? slideIndex + 1 : 0;
  if (slideIndex >= 0 && slideIndex < n)
    Part<scene::TvgImage>(u"ImageInstallation")->GetBitmap()->Assign(slideImages[size_t(slideIndex)]->GetBitmap());
}

void TFormMainDbInstall::TimerDiskSpaceInfoTimer(TObject*) {
  const TCadAppInstalled target = m_installTarget ? *m_installTarget : ChosenTarget();
  const platform::UnicodeString drive = platform::AsciiUpperCase(ExtractFileDrive(target.folder));
  // A target without a drive letter has no disk to ask about.
  if (drive.size() != 2 || drive[1] != u':') return;
  const int64_t free = engine->FileOp().DiskFreeOfLetter(drive);
  const platform::UnicodeString format = GeneralMod->TextById(125) + u" " + GeneralMod->TextById(126);
  Part<scene::TvgText>(u"TextInstallDiskSpaceInfo")
      ->SetText(FormatText(format, { drive.substr(0, 1), FormatMegabytes(free) }));
}

void TFormMainDbInstall::RequestExitDuringInstallation() {
  // The stop signal's road, not a cut copy: a copy broken off in the middle
  // of a move or a fix-up would leave the target half old, half new.
  engine->FileOp().Host().RequestStop();
}

void TFormMainDbInstall::ImageCloseClick(TObject*) { Close(); }

void TFormMainDbInstall::ImageMinimalizeClick(TObject*) { Minimize(); }

void TFormMainDbInstall::OpenMakersAddress() {
  // Only ever an http or https address, handed to the browser without a shell.
  const platform::UnicodeString address = Trim(GeneralMod->TextById(286));
  if (platform::OpenWebAddress(platform::Utf16ToUtf8(address))) return;
  // Without a program to open it, the user can still copy the address, kept
  // whole on a line of its own below the sentence that ends with it.
  if (FormMessage && !FormMessage->IsModal()) FormMessage->InformWithAddress(Trim(UserText(318, { u"" })), address);
}

void TFormMainDbInstall::Image1Click(TObject*) { OpenMakersAddress(); }

void TFormMainDbInstall::LogoFinalImageClick(TObject*) { OpenMakersAddress(); }

void TFormMainDbInstall::SiteTextClick(TObject*) { OpenMakersAddress(); }

// Prints the licence with lp; without lp the user picks a folder for its PDF.
void TFormMainDbInstall::Image2Click(TObject*) {
  const platform::UnicodeString title = GeneralMod->TextById(86);
  const std::optional<std::filesystem::path> work = platform::PrivateTempFolder(m_runtime->Environment());
  const LicencePrintResult result =
      PrintLicence(m_licence, platform::Utf16ToUtf8(title), work.value_or("/tmp"), [] { scene::ProcessMessages(); });
  if (result != LicencePrintResult::NoPrintCommand) return;
  const std::optional<platform::UnicodeString> folder = m_folderChooser->Choose(title, {});
  if (!folder) return;
  if (const auto host = engine->FileOp().OnHost(ParsedWindowsPath(*folder)))
    SaveLicencePdf(m_licence, host->Path() / (platform::Utf16ToUtf8(title) + ".pdf"));
}

void TFormMainDbInstall::CheckBoxLicenseAcceptChange(TObject*) {
  if (state == 1)
    Part<scene::TvgButton>(u"ButtonMkay")
        ->SetEnabled(Part<scene::TvgCheckBox>(u"CheckBoxLicenseAccept")->GetIsChecked());
}

}  // namespace installer
