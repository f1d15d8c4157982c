// The folder the user picks by hand, and its validation.
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/wizard/FolderChooser.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgRadioButton.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/shapes/TvgText.h"

namespace installer {

namespace {

using platform::UnicodeString;

constexpr EProductLine kValidationOrder[] = { 5, 4, 1, 2, 6, 3, 7 };

}  // namespace

// Finds the folder the browser opens at: the typed path, or its nearest ancestor that exists on
// the host. For "C:\A\B\" where only C:\A exists, one pass of the loop strips B and the result is
// "C:\A\". Refused text, or a drive root that is missing too, gives an empty string.
UnicodeString TFormMainDbInstall::BrowseStartFolder() const {
  UnicodeString start =
      IncludeTrailingPathDelimiter(Trim(Part<scene::TvgTextBox>(u"TextBoxPathChooseManuallyPath")->GetText()));
  if (TargetRefusal(start).size()) return {};
  MyFileOp& fileOp = engine->FileOp();
  auto exists = [&](const UnicodeString& folder) {
    const auto host = fileOp.OnHost(ParsedWindowsPath(folder));
    std::error_code error;
    return host && std::filesystem::is_directory(host->Path(), error);
  };
  // The loop ends at the drive root, because the file name of "C:" is empty.
  while (!ExtractFileName(ExcludeTrailingPathDelimiter(start)).empty() && !exists(start))
    start = ExtractFilePath(ExcludeTrailingPathDelimiter(start));
  return exists(start) ? start : UnicodeString();
}

void TFormMainDbInstall::ButtonChoosePathChooseManuallyBrowseClick(TObject*) {
  if (InstallBegun()) return;
  // The caption has one text for a single embedded database and another for two or more.
  const UnicodeString caption = GeneralMod->TextById(engine->EmbeddedDatabaseCount() < 2 ? 233 : 234);
  // A cancelled choice leaves the box unchanged, but the lines below still validate and update the
  // button.
  if (const std::optional<UnicodeString> chosen = m_folderChooser->Choose(caption, BrowseStartFolder()))
    Part<scene::TvgTextBox>(u"TextBoxPathChooseManuallyPath")->SetText(IncludeTrailingPathDelimiter(*chosen));
  ValidateManualFolder();
  UpdateInstallButton();
}

void TFormMainDbInstall::TextBoxPathChooseManuallyPathChangeTracking(TObject*) {
  if (InstallBegun()) return;
  // A validation holds for the folder it saw; any edit drops it, and a
  // refusal is decided again for the new text.
  manualTarget = {};
  auto* warning = Part<scene::TvgText>(u"TextChoosePathChooseManuallyWarning");
  if (warning->GetVisible() && IsTargetRefusalText(warning->GetText())) warning->SetVisible(false);
  UpdateInstallButton();
}

// Radio buttons take no keys: typing a folder of one's own chooses it, as a
// click on its radio button does, and is the keyboard's way to that choice.
void TFormMainDbInstall::TextBoxPathChooseManuallyPathTyping(TObject*) {
  if (InstallBegun()) return;
  auto* manual = Part<scene::TvgRadioButton>(u"RadioButtonChoosePathChooseManually");
  if (!manual->GetIsChecked()) manual->SetIsChecked(true);
}

// Sets manualTarget only on success and never clears it; a failed check only shows the warning.
// The text change handler is what drops an earlier validation.
void TFormMainDbInstall::ValidateManualFolder() {
  const UnicodeString text = Trim(Part<scene::TvgTextBox>(u"TextBoxPathChooseManuallyPath")->GetText());
  const UnicodeString folder = CutProgramSubfolder(IncludeTrailingPathDelimiter(text));
  const bool needVersions = engine->HasFormatFdbDatabase();
  bool valid = false;
  const UnicodeString drive = ExtractFileDrive(folder);
  // Empty text, a refused folder or a drive letter missing from drivesByLetter skips every check,
  // so valid stays false and the warning is shown.
  const bool knownDrive = !text.empty() && TargetRefusal(folder).empty() && !drive.empty() &&
                          drivesByLetter.contains(platform::AsciiUpperCase(drive.substr(0, 1)));
  for (EProductLine line : kValidationOrder) {
    if (valid || !knownDrive) break;
    bool filesOk = false;
    bool versionOk = false;
    // When the engine reports a database of the fdb format, the version check must pass as well as
    // the file check.
    if (engine->CheckInstallationDir(folder, line, filesOk, versionOk) && filesOk && (!needVersions || versionOk)) {
      valid = true;
      manualTarget = { line, folder };
    }
  }
  auto* warning = Part<scene::TvgText>(u"TextChoosePathChooseManuallyWarning");
  // The warning text is chosen again on every call, replacing any refusal text left by
  // UpdateInstallButton.
  warning->SetText(GeneralMod->TextById(needVersions ? 232 : 231));
  warning->GetFill()->SetSolidColor(0xFFC04040);
  warning->SetVisible(!valid);
}

}  // namespace installer
