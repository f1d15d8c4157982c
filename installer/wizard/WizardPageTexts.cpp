// The pages' texts, the tree of detected programs and the target the page
// stands for.

#include "installer/services/ProductLines.h"
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "platform/machine/WindowsPath.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgPanel.h"
#include "scene/controls/TvgRadioButton.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/controls/TvgTreeViewItem.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgLayout.h"

namespace installer {

namespace {

using platform::UnicodeString;

// FillWelcomeTexts indexes welcomeLabels up to this count, and uses back() as the overflow line.
constexpr size_t kWelcomeLabels = 6;
// The manual box while the listed choice holds: dimmed as the toolkit dims a disabled control.
constexpr float kUnchosenBoxOpacity = 0.8f;

// Writes an item's check mark without the tree's change handler hearing it.
class QuietTree {
 public:
  // Keeps the tree's change-check handler and clears it; the destructor puts it back. Copying is
  // deleted, so the handler is restored exactly once, at the end of the scope.
  explicit QuietTree(scene::TvgTreeView& tree) : m_tree(tree), m_handler(tree.GetOnChangeCheck()) {
    m_tree.SetOnChangeCheck({});
  }
  ~QuietTree() { m_tree.SetOnChangeCheck(m_handler); }
  QuietTree(const QuietTree&) = delete;
  QuietTree& operator=(const QuietTree&) = delete;

 private:
  scene::TvgTreeView& m_tree;
  scene::TNotifyEvent m_handler;
};

// The line of one database on the welcome page, by its type.
UnicodeString WelcomeLine(const TDatabaseEmbedded& record) {
  // Types 0 to 3 fill their text with the database name. Types 4 and 5 use the target name, or a
  // fixed text when it is empty. Any other type gives an empty line, which is still shown.
  switch (record.type) {
    case 0: return FormatText(UiText(209), { record.baza });
    case 1: return FormatText(UiText(210), { record.baza });
    case 2: return FormatText(UiText(211), { record.baza });
    case 3: return FormatText(UiText(212), { record.baza });
    case 4: return record.targetName.empty() ? UiText(213) : FormatText(UiText(251), { record.targetName });
    case 5: return record.targetName.empty() ? UiText(214) : FormatText(UiText(252), { record.targetName });
    default: return {};
  }
}

// Types 0 to 5 map to texts 216 to 221, so type 2 gives 218. Any other type gets 215, the head
// also used for several databases.
int WelcomeHeadOfType(int type) {
  if (type >= 0 && type <= 5) return 216 + type;
  return 215;
}

// Only ASCII digits count; an empty version gives false.
bool StartsWithDigit(const UnicodeString& text) { return !text.empty() && text[0] >= u'0' && text[0] <= u'9'; }

}  // namespace

// Strips a trailing V3_I6x86 from the trimmed path and returns it with a delimiter.
// "C:\Prog\V3_I6x86\" gives "C:\Prog\". The comparison is case-sensitive, and a path without the
// suffix is returned exactly as given, untrimmed.
UnicodeString CutProgramSubfolder(const UnicodeString& folder) {
  const UnicodeString bare = ExcludeTrailingPathDelimiter(Trim(folder));
  constexpr std::u16string_view kSubfolder = u"V3_I6x86";
  if (bare.size() < kSubfolder.size() ||
      bare.compare(bare.size() - kSubfolder.size(), kSubfolder.size(), kSubfolder) != 0)
    return folder;
  return IncludeTrailingPathDelimiter(bare.substr(0, bare.size() - kSubfolder.size()));
}

// Order matters here: FillTargetTree decides whether the list's radio button is visible before the
// start radio is picked. manualTarget is cleared before RadioButtonChoosePathChange runs
// UpdateInstallButton.
void TFormMainDbInstall::FillPageTexts() {
  const UnicodeString title = UiText(engine->EmbeddedDatabaseCount() < 2 ? 207 : 208);
  // With no application object, the title is set on the form alone.
  if (scene::TApplication* application = scene::Application()) application->SetTitle(title);
  SetCaption(title);
  FillWelcomeTexts();
  auto* foot = Part<scene::TvgText>(u"TextWelcomeFoot02");
  foot->SetText(UiText(223));
  foot->SetVisible(false);
  Part<scene::TvgGroupBox>(u"GroupBoxChoosePath")->SetText(UiText(59));
  Part<scene::TvgButton>(u"ButtonChoosePathChooseManuallyBrowse")->SetText(UiText(74));
  Part<scene::TvgRadioButton>(u"RadioButtonChoosePathMainOne")->SetVisible(false);
  FillTargetTree();
  Part<scene::TvgRadioButton>(u"RadioButtonChoosePathChooseManually")->SetText(UiText(230));
  auto* warning = Part<scene::TvgText>(u"TextChoosePathChooseManuallyWarning");
  warning->SetText(UiText(engine->HasFormatFdbDatabase() ? 232 : 231));
  warning->SetVisible(false);
  manualTarget = {};
  auto* remaining = Part<scene::TvgRadioButton>(u"RadioButtonChoosePathRemainingOnes");
  // Starts on the list of detected installations when there are any, otherwise on the manual
  // folder.
  auto* start =
      remaining->GetVisible() ? remaining : Part<scene::TvgRadioButton>(u"RadioButtonChoosePathChooseManually");
  start->SetIsChecked(true);
  // Called directly, so the enabled and dimmed state of the controls matches the starting choice.
  RadioButtonChoosePathChange(start);
  Part<scene::TvgGroupBox>(u"GroupBoxVerifyPath")->SetText(UiText(236));
  Part<scene::TvgText>(u"TextInstallMainActivity")->SetText(UiText(246));
  Part<scene::TvgText>(u"TextFinalMessage")->SetText(UiText(77));
  for (const char16_t* group : { u"GroupBoxWelcome", u"GroupBoxInstallDbs", u"GroupBoxFinal" })
    Part<scene::TvgGroupBox>(group)->SetText(title);
}

// Hides every welcome label first, so a refill leaves no stale lines behind.
void TFormMainDbInstall::FillWelcomeTexts() {
  const int n = engine->EmbeddedDatabaseCount();
  const TDatabaseEmbeddedVecAfterTypeMap byType = engine->GetDatabasesByType();
  auto* head = Part<scene::TvgText>(u"TextWelcomeHead");
  for (scene::TvgText* label : welcomeLabels) label->SetVisible(false);
  // With a single database, the first non-empty type group gives a head by its type. One label is
  // shown only when targetName is set: the target name for types 4 and 5, the database name
  // otherwise.
  if (n == 1) {
    for (const auto& [type, records] : byType) {
      if (records.empty()) continue;
      const TDatabaseEmbedded& record = records.front();
      head->SetText(UiText(WelcomeHeadOfType(record.type)));
      if (!record.targetName.empty()) {
        welcomeLabels[0]->SetText(record.type == 4 || record.type == 5 ? record.targetName : record.baza);
        welcomeLabels[0]->SetVisible(true);
      }
      break;
    }
    return;
  }
  head->SetText(UiText(215));
  const size_t count = size_t(n);
  // Lines listed: n up to 6 shows n; more than 6 shows 5 and leaves the last label for a count.
  // With n = 9, five lines are listed and the last shows 9-6+1 = 4, the databases not listed.
  const size_t lines = count < kWelcomeLabels ? count : (count == kWelcomeLabels ? kWelcomeLabels : kWelcomeLabels - 1);
  size_t filled = 0;
  for (const auto& [type, records] : byType)
    for (const TDatabaseEmbedded& record : records) {
      // This break leaves only the inner loop; later groups break at once on their first record.
      if (filled >= lines) break;
      welcomeLabels[filled]->SetText(WelcomeLine(record));
      welcomeLabels[filled]->SetVisible(true);
      ++filled;
    }
  // With zero databases, the general head shows and no line is filled.
  if (count > kWelcomeLabels) {
    welcomeLabels.back()->SetText(FormatText(UiText(225), { IntToStr(int64_t(count - kWelcomeLabels + 1)) }));
    welcomeLabels.back()->SetVisible(true);
  }
}

void TFormMainDbInstall::FillTargetTree() {
  // With no candidates, the list choice and the tree are hidden, and FillPageTexts then starts on
  // the manual choice.
  const TCadAppInstalledVec candidates = engine->GetCandidateTargets();
  auto* remaining = Part<scene::TvgRadioButton>(u"RadioButtonChoosePathRemainingOnes");
  auto* tree = Part<scene::TvgTreeView>(u"TreeViewPaths");
  if (candidates.empty()) {
    remaining->SetVisible(false);
    tree->SetVisible(false);
    return;
  }
  remaining->SetVisible(true);
  tree->SetVisible(true);
  remaining->SetText(UiText(228));
  // The tree keeps the height of its layout and scrolls when the list is longer.
  for (size_t i = 0; i < candidates.size(); ++i) AddTreeItem(candidates[i], i);
}

// The first candidate's folder also prefills the manual box. treeTargets keeps each item's product
// line and cut folder for ChosenTarget.
void TFormMainDbInstall::AddTreeItem(const TCadAppInstalled& candidate, size_t index) {
  UnicodeString version;
  engine->GetProgramVersionText(candidate.folder, candidate.productLine, version);
  UnicodeString name = GeneralMod->ProductDisplayName(candidate.productLine);
  const UnicodeString folder = CutProgramSubfolder(candidate.folder);
  if (index == 0) Part<scene::TvgTextBox>(u"TextBoxPathChooseManuallyPath")->SetText(folder);
  // A version that does not start with a digit is not shown at all.
  if (StartsWithDigit(version)) {
    // Versions starting with 7 or 3 ask with flag 0 and all others with flag 1: "7.1" gives 0,
    // "10.2" gives 1.
    const int flag = version[0] == u'7' || version[0] == u'3' ? 0 : 1;
    if (ProductShowsVersion(candidate.productLine, flag)) name += u" " + version;
  }
  auto* tree = Part<scene::TvgTreeView>(u"TreeViewPaths");
  tree->BeginUpdate();
  auto* item = new scene::TvgTreeViewItem(this);
  item->SetText(FormatText(UiText(229), { name, folder }));
  {
    // Checking and parenting happen with the change handler detached, so adding an item does not
    // run TreeViewPathsChangeCheck.
    const QuietTree quiet(*tree);
    item->SetIsChecked(index == 1);
    item->SetParent(tree);
  }
  tree->EndUpdate();
  treeTargets[item] = { candidate.productLine, folder };
}

// Ignores radio buttons being unchecked and acts only for the one that became checked. The list
// choice enables the tree, dims the box and disables Browse; the manual choice disables the tree,
// if it is visible, and restores the box and Browse.
void TFormMainDbInstall::RadioButtonChoosePathChange(TObject* sender) {
  auto* radio = dynamic_cast<scene::TvgRadioButton*>(sender);
  if (!radio || !radio->GetIsChecked()) return;
  auto* warning = Part<scene::TvgText>(u"TextChoosePathChooseManuallyWarning");
  auto* tree = Part<scene::TvgTreeView>(u"TreeViewPaths");
  if (radio->GetName() == u"RadioButtonChoosePathRemainingOnes") {
    tree->SetEnabled(true);
    // The box stays a stop of the Tab key, looking as if disabled: typing
    // there chooses it.
    auto* box = Part<scene::TvgTextBox>(u"TextBoxPathChooseManuallyPath");
    box->SetEnabled(true);
    box->SetOpacity(kUnchosenBoxOpacity);
    Part<scene::TvgButton>(u"ButtonChoosePathChooseManuallyBrowse")->SetEnabled(false);
    // A visible warning is recoloured while the list choice holds, and set back to 0xFFC04040 by
    // the manual branch.
    if (warning->GetVisible()) warning->GetFill()->SetSolidColor(0x60000000);
  } else if (radio->GetName() == u"RadioButtonChoosePathChooseManually") {
    if (tree->GetVisible()) tree->SetEnabled(false);
    auto* box = Part<scene::TvgTextBox>(u"TextBoxPathChooseManuallyPath");
    box->SetEnabled(true);
    box->SetOpacity(1);
    Part<scene::TvgButton>(u"ButtonChoosePathChooseManuallyBrowse")->SetEnabled(true);
    if (warning->GetVisible()) warning->GetFill()->SetSolidColor(0xFFC04040);
  }
  UpdateInstallButton();
}

// Walks items in index order and returns null when none is checked; ChosenTarget's lookup of null
// then finds nothing.
scene::TvgTreeViewItem* TFormMainDbInstall::FirstCheckedTreeItem() const {
  auto* tree = Part<scene::TvgTreeView>(u"TreeViewPaths");
  for (int i = 0; i < tree->GetCount(); ++i)
    if (scene::TvgTreeViewItem* item = tree->ItemByIndex(i); item && item->GetIsChecked()) return item;
  return nullptr;
}

// The item to check is the one given, else the selected one, else the first. Every other item is
// unchecked with the handler muted, so these writes do not call TreeViewPathsClick again.
void TFormMainDbInstall::CheckSingleTreeItem(scene::TvgTreeViewItem* item) {
  auto* tree = Part<scene::TvgTreeView>(u"TreeViewPaths");
  if (tree->GetCount() == 0) return;
  if (!item) item = tree->GetSelected();
  if (!item) item = tree->ItemByIndex(0);
  const QuietTree quiet(*tree);
  tree->BeginUpdate();
  for (int i = 0; i < tree->GetCount(); ++i)
    if (scene::TvgTreeViewItem* candidate = tree->ItemByIndex(i)) candidate->SetIsChecked(candidate == item);
  tree->SetSelected(item);
  tree->EndUpdate();
}

void TFormMainDbInstall::TreeViewPathsClick(TObject* sender) {
  // A click on an item's text makes the selected item the checked one; a
  // click on a check box makes that item the only checked one, and
  // unchecking the checked item checks it again.
  CheckSingleTreeItem(dynamic_cast<scene::TvgTreeViewItem*>(sender));
  UpdateInstallButton();
}

// A check-box change runs the same path as a click, so it too leaves exactly one item checked.
void TFormMainDbInstall::TreeViewPathsChangeCheck(TObject* sender) { TreeViewPathsClick(sender); }

void TFormMainDbInstall::RecheckFirstTreeItem() {
  auto* tree = Part<scene::TvgTreeView>(u"TreeViewPaths");
  if (tree->GetCount() == 0) return;
  // Does nothing for an empty tree, since CheckSingleTreeItem would find no item.
  CheckSingleTreeItem(tree->ItemByIndex(0));
  // The page opens with the focus on the installations, so the arrows choose
  // one at once; an item drawn for the first time later must not decide it.
  tree->SetFocus();
}

// For the list choice, returns the checked item's recorded target, or an empty one. For the manual
// choice, returns the typed folder, with the validated product line or with 0 when not validated.
// With neither, returns an empty target.
TCadAppInstalled TFormMainDbInstall::ChosenTarget() {
  auto* remaining = Part<scene::TvgRadioButton>(u"RadioButtonChoosePathRemainingOnes");
  auto* manual = Part<scene::TvgRadioButton>(u"RadioButtonChoosePathChooseManually");
  if (remaining->GetVisible() && remaining->GetIsChecked()) {
    const auto found = treeTargets.find(FirstCheckedTreeItem());
    return found == treeTargets.end() ? TCadAppInstalled {} : found->second;
  }
  if (manual->GetVisible() && manual->GetIsChecked()) {
    const UnicodeString typed = Trim(Part<scene::TvgTextBox>(u"TextBoxPathChooseManuallyPath")->GetText());
    if (typed.empty()) return {};
    const UnicodeString folder = CutProgramSubfolder(IncludeTrailingPathDelimiter(typed));
    // A validation holds only for the very folder that was validated.
    const bool validated = !Part<scene::TvgText>(u"TextChoosePathChooseManuallyWarning")->GetVisible() &&
                           !manualTarget.folder.empty() && CutProgramSubfolder(manualTarget.folder) == folder;
    return validated ? TCadAppInstalled { manualTarget.productLine, folder } : TCadAppInstalled { 0, folder };
  }
  return {};
}

// Needs a letter, a colon and a backslash: "D:\x" passes that test, while "D:x" or "\\srv\s" get
// text 292. A path that fails IsValidWindowsPath gets 319.
UnicodeString TFormMainDbInstall::TargetRefusal(const UnicodeString& folder) const {
  const bool absolute = folder.size() >= 3 && platform::AsciiUpper(folder[0]) >= u'A' &&
                        platform::AsciiUpper(folder[0]) <= u'Z' && folder[1] == u':' && folder[2] == u'\\';
  if (!absolute) return UiText(292);
  // A folder that no Windows program could open would hold the database for nobody.
  if (!platform::IsValidWindowsPath(folder)) return UiText(319);
  return {};
}

// Lets the text change handler hide the warning only while it shows a refusal, not the validation
// message.
bool IsTargetRefusalText(const UnicodeString& text) { return text == UiText(292) || text == UiText(319); }

void TFormMainDbInstall::UpdateInstallButton() {
  // Acts only while state is 2 and installation has not begun.
  if (state != 2 || InstallBegun()) return;
  const UnicodeString refusal = TargetRefusal(ChosenTarget().folder);
  Part<scene::TvgButton>(u"ButtonMkay")->SetEnabled(refusal.empty());
  auto* manual = Part<scene::TvgRadioButton>(u"RadioButtonChoosePathChooseManually");
  // The refusal is written into the warning only for the manual choice; the list choice just
  // disables the button.
  if (!refusal.empty() && manual->GetIsChecked()) {
    auto* warning = Part<scene::TvgText>(u"TextChoosePathChooseManuallyWarning");
    warning->SetText(refusal);
    warning->GetFill()->SetSolidColor(0xFFC04040);
    warning->SetVisible(true);
  }
}

}  // namespace installer
