// The wizard window: construction, the one-time set-up of its scene, and the
// pictures it hands to the message window.
#include "installer/wizard/MainDbInstallForm.h"

#include "installer/engine/InstallerRuntime.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/wizard/MessageForm.h"
#include "installer/wizard/Pictures.h"
#include "platform/base/Streams.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgPanel.h"
#include "scene/controls/TvgTabControl.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/richtext/TvgRichTextView.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgText.h"
#include "scene/styles/TvgResources.h"
#include "scene/visual/TvgLayout.h"
#include "scene/visual/TvgScene.h"

namespace installer {

// Set by the program's start once the wizard exists and null before then; the stop timer and
// OnDisplayLost read it to learn whether the engine is working.
TFormMainDbInstall* FormMainDbInstall = nullptr;

namespace {

// The tab items in the tab control's order.
constexpr const char16_t* kTabItems[] = { u"TabItem01Welcome",    u"TabItem02ChoosePath", u"TabItem03VerifyPath",
                                          u"TabItem04InstallDbs", u"TabItem05Final",      u"TabItem02License" };

}  // namespace

TFormMainDbInstall::TFormMainDbInstall(scene::TComponent* owner) : TForm(owner) {}

TFormMainDbInstall::~TFormMainDbInstall() = default;

// Every list and map is emptied first, so a second call starts from nothing rather than adding to
// the first call's parts.
void TFormMainDbInstall::FormCreate(InstallerRuntime& runtime, FolderChooser& folderChooser,
                                    DecodedPictures& pictures) {
  m_runtime = &runtime;
  m_folderChooser = &folderChooser;
  slideImages.clear();
  welcomeLabels.clear();
  overwriteLabels.clear();
  treeTargets.clear();
  drivesByLetter.clear();
  manualTarget = {};
  engine = &runtime.Engine();
  // FatalNotice never returns, so with no embedded database, or runtime libraries the machine
  // refused, nothing below runs and the window is never shown.
  if (engine->EmbeddedDatabaseCount() < 1) FatalNotice(engine->FileOp().Host(), UiText(224));
  // The libraries have a notice of their own: the installer is whole, the machine refused.
  if (!engine->InstallRuntimeLibraries()) FatalNotice(engine->FileOp().Host(), UiText(291));
  LoadStyleSheets();
  ShowPictures(pictures);
  LoadLicence();
  SetupUi();
  FillPageTexts();
  // Each drive is keyed by its first letter in upper case, so "c:\" is stored under "C". Drives
  // with an empty letter are skipped. A later drive with the same letter replaces an earlier one.
  const TLogicalDriveFoundVec drives = engine->FileOp().FindLogicalDrives();
  Show();
  for (const TLogicalDriveFound& drive : drives) {
    if (drive.driveLetter.empty()) continue;
    drivesByLetter[platform::AsciiUpperCase(drive.driveLetter.substr(0, 1))] = drive;
  }
  slideIndex = 0;
  Part<scene::TvgText>(u"ThankYouText")->SetText(UiText(285));
  Part<scene::TvgText>(u"SiteText")->SetText(UiText(286));
  for (const char16_t* logoLine : { u"TextLogoCatalogue", u"TextLogoFinalCatalogue" })
    Part<scene::TvgText>(logoLine)->SetText(UiText(317));
  Part<scene::TvgGroupBox>(u"licenceGroupBox")->SetText(UiText(86));
}

void TFormMainDbInstall::LoadStyleSheets() { LoadWindowStyleSheet(engine->FileOp().Host(), *this); }

void TFormMainDbInstall::LoadPictures(std::span<const PictureSlot> slots) {
  for (const PictureSlot& slot : slots)
    LoadPicture(engine->FileOp().Host(), *Part<scene::TvgImage>(slot.object), slot.resource);
}

void TFormMainDbInstall::ShowPictures(DecodedPictures& pictures) {
  // The decoded images are matched to the slots by position: image i goes to the object named in
  // Slots()[i].
  std::vector<scene::TvgRawImage> decoded = pictures.Take();
  for (size_t i = 0; i < decoded.size(); ++i)
    ShowPicture(*Part<scene::TvgImage>(pictures.Slots()[i].object), std::move(decoded[i]));
}

// The RTF bytes are kept in m_licence after the view has loaded them, for printing.
void TFormMainDbInstall::LoadLicence() {
  m_licence.clear();
  engine->LoadLicenseText(m_licence);
  Part<scene::TvgRichTextView>(u"LicenseText")->LoadRtf(m_licence);
}

void TFormMainDbInstall::SetupUi() {
  state = 0;
  indicatorColor = 0xFF77797D;
  shineColor = 0x55D0D1D2;
  for (const char16_t* name : { u"TextWelcomeDb01", u"TextWelcomeDb02", u"TextWelcomeDb03", u"TextWelcomeDb04",
                                u"TextWelcomeDb05", u"TextWelcomeDb06" })
    welcomeLabels.push_back(Part<scene::TvgText>(name));
  // For i from 1 to 4 the suffix is "0" plus the number, so i = 1 pairs "TextVerifyPathDbname01"
  // with "TextVerifyPathDbdates01".
  for (int i = 1; i <= 4; ++i) {
    const platform::UnicodeString number = u"0" + IntToStr(i);
    overwriteLabels.emplace_back(Part<scene::TvgText>(u"TextVerifyPathDbname" + number),
                                 Part<scene::TvgText>(u"TextVerifyPathDbdates" + number));
  }
  // The tab strip shrinks to an almost invisible line that takes no clicks:
  // only the wizard's state chooses the page.
  for (const char16_t* name : kTabItems) {
    auto* tab = Part<scene::TvgTabItem>(name);
    tab->SetOpacity(0.01f);
    tab->SetHeight(2.0f);
    tab->SetHitTest(false);
  }
  // These names carry no leading zero: the loop gives "MainBaseImage1" to "MainBaseImage6".
  for (int i = 1; i <= 6; ++i) slideImages.push_back(Part<scene::TvgImage>(u"MainBaseImage" + IntToStr(i)));
  Part<scene::TvgTextBox>(u"TextBoxPathChooseManuallyPath")
      ->SetOnTyping(scene::TNotifyEvent::Bind<&TFormMainDbInstall::TextBoxPathChooseManuallyPathTyping>(this));
  // This runs last, after the labels, tabs and slides are gathered, because entering a state
  // selects its page and fills it.
  GoToState(0);
}

void TFormMainDbInstall::SelectPage(std::u16string_view tabItem) {
  // The index follows kTabItems, not the state numbers: "TabItem02License" is last, at index 5,
  // although the licence is state 1.
  int index = 0;
  for (const char16_t* name : kTabItems) {
    // Comparing with the u16string_view compares the text, not the pointer, so any equal string
    // finds its tab.
    if (name == tabItem) break;
    ++index;
  }
  Part<scene::TvgTabControl>(u"TabControlMain")->SetItemIndex(index);
}

void TFormMainDbInstall::ShareMessageImages() {
  // Without a message window nothing is shared. A missing image in that window is skipped, unlike
  // Part, which throws.
  if (!FormMessage) return;
  auto* logo = dynamic_cast<scene::TvgImage*>(FormMessage->FindComponent(u"Image1"));
  auto* question = dynamic_cast<scene::TvgImage*>(FormMessage->FindComponent(u"ImageSpecimenQuestion"));
  // The message window's logo and question images get the bitmaps of the wizard's Image3 and
  // Image4.
  if (logo) logo->GetBitmap()->Assign(Part<scene::TvgImage>(u"Image3")->GetBitmap());
  if (question) question->GetBitmap()->Assign(Part<scene::TvgImage>(u"Image4")->GetBitmap());
}

}  // namespace installer
