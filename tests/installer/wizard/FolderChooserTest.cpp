// The folder browser on a headless window system: its tree of the prefix's
// drives, lazy listing, the start folder, new folders and its answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/services/MyFileOp.h"
#include "installer/services/ShellOps.h"
#include "installer/wizard/ToolkitFolderChooser.h"
#include "installer/wizard/WizardClasses.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/WindowsPath.h"
#include "platform/window/InputTypes.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgCustomButton.h"
#include "scene/controls/TvgTreeView.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgScene.h"
#include "tests/installer/support/TestFileOpHost.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ListingOrder.h"
#include "tests/support/PrivateFonts.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
using platform::UnicodeString;

// names (sorted by folded name) with each run of names alike but for case
// in the order the host folder lists them.
std::vector<UnicodeString> WithTwinsAsListed(const fs::path& folder, const std::vector<UnicodeString>& names) {
  std::vector<UnicodeString> ordered;
  for (auto run = names.begin(); run != names.end();) {
    const auto end =
        std::find_if(run, names.end(), [&](const UnicodeString& name) { return !platform::SameFileName(name, *run); });
    std::vector<std::string> twins;
    for (auto it = run; it != end; ++it) twins.push_back(platform::Utf16ToUtf8(*it));
    for (const std::string& twin : testing_support::InListingOrder(folder, twins))
      ordered.push_back(platform::Utf8ToUtf16(twin));
    run = end;
  }
  return ordered;
}

class FolderChooserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::UsePrivateFonts();
    RegisterInstallerForms();
  }

  fs::path DriveC() { return m_host.Prefix().DriveFolder('C'); }
  void Folder(const fs::path& relative) { fs::create_directories(DriveC() / relative); }

  // Opens the chooser and plays act once it is shown; a chooser that act
  // left open is cancelled at the next rest, so that no test hangs.
  std::optional<UnicodeString> Choose(const UnicodeString& start, const std::function<void()>& act) {
    int rests = 0;
    m_system.SetOnIdle([&] {
      if (++rests == 1) act();
      else if (ToolkitFolderChooser* open = ToolkitFolderChooser::Open()) open->Answer({});
    });
    std::optional<UnicodeString> chosen = m_chooser.Choose(u"Pick a folder", start);
    m_system.SetOnIdle({});
    return chosen;
  }

  template <class T>
  T& Part(std::u16string_view name) {
    auto* part = dynamic_cast<T*>(m_chooser.Window()->FindComponent(name));
    if (!part) throw std::runtime_error("no part " + platform::Utf16ToUtf8(name));
    return *part;
  }
  scene::TvgTreeView& Tree() { return Part<scene::TvgTreeView>(u"TreeFolders"); }
  UnicodeString Shown(std::u16string_view name) { return Part<scene::TvgText>(name).GetText(); }

  // The captions of the rows under parent (nullptr: the top rows).
  std::vector<UnicodeString> Rows(scene::TvgTreeViewItem* parent) {
    std::vector<UnicodeString> rows;
    const int count = parent ? parent->GetCount() : Tree().GetCount();
    for (int i = 0; i < count; ++i)
      rows.push_back(parent ? parent->ItemByIndex(i)->GetText() : Tree().ItemByIndex(i)->GetText());
    return rows;
  }

  // One click, or two quick ones that make a double click.
  void ClickAt(scene::TvgVisualObject& object, int clicks = 1) {
    const scene::TvgRect rect = object.GetAbsoluteRect();
    const scene::TvgScene& scene = *m_chooser.Window()->GetScene();
    const platform::IntPoint point { scene.GetLeft() + int(std::lround((rect.Left + rect.Right) / 2)),
                                     scene.GetTop() + int(std::lround((rect.Top + rect.Bottom) / 2)) };
    m_system.Advance(1000);
    m_system.MoveMouse(point);
    for (int i = 0; i < clicks; ++i) {
      m_system.PressMouse(platform::mbLeft, point);
      m_system.ReleaseMouse(platform::mbLeft, point);
    }
    m_system.ProcessMessages();
  }
  void Click(std::u16string_view name) { ClickAt(Part<scene::TvgVisualObject>(name)); }
  void Key(uint16_t key) {
    m_system.PressKey(key);
    m_system.ReleaseKey(key);
    m_system.ProcessMessages();
  }
  // C:\\Many holds f000 to f199, each with a file and none but f001 and f199 with a subfolder.
  void MakeManyFolders() {
    for (int i = 0; i < 200; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d", i);
      Folder(std::string("Many/") + name);
      std::ofstream(DriveC() / "Many" / name / "file.txt") << "a file is no subfolder";
    }
    Folder("Many/f001/inner");
    Folder("Many/f199/inner");
  }
  // Lets the expander's and the scroll bar's animations end.
  void Settle() {
    m_system.Advance(1000);
    m_system.ProcessMessages();
    m_chooser.Window()->GetScene()->Draw();
  }

  testing::TestFileOpHost m_host { testing_support::MakePrefix().WithDrive('C').WithDrive('E') };
  MyFileOp m_fileOp { true, m_host, nullptr, std::make_unique<ShellOps>(m_host) };
  platform::HeadlessWindowSystem m_system;
  scene::TApplication m_application { m_system };
  ToolkitFolderChooser m_chooser { m_fileOp };
};

TEST_F(FolderChooserTest, TheTreeListsEachFolderWhenItOpensInCaseInsensitiveOrder) {
  for (const char* name : { "beta/sub", "Alpha", "gamma/inner", ".hidden" }) Folder(name);
  std::ofstream(DriveC() / "a-file.txt") << "x";
  fs::create_directory_symlink("loop", DriveC() / "loop");  // cannot be examined: left out
  const std::optional<UnicodeString> chosen = Choose({}, [&] {
    EXPECT_EQ(Rows(nullptr), (std::vector<UnicodeString> { u"C:", u"E:" }));
    EXPECT_EQ(Tree().GetSelected(), nullptr);
    EXPECT_FALSE(Part<scene::TvgButton>(u"ButtonOk").GetEnabled());
    EXPECT_FALSE(Part<scene::TvgButton>(u"ButtonNewFolder").GetEnabled());
    Key(platform::vk::Return);  // OK is disabled: nothing happens
    EXPECT_NE(ToolkitFolderChooser::Open(), nullptr);
    // Read when opened, not before: a folder made now is listed.
    Folder("Delta");
    scene::TvgTreeViewItem* driveC = Tree().ItemByIndex(0);
    Settle();
    // Not listed yet: no rows below, but the expander shows.
    ASSERT_NE(driveC->GetButtonPart(), nullptr);
    EXPECT_TRUE(driveC->GetButtonPart()->GetVisible());
    EXPECT_EQ(driveC->GetCount(), 0);
    ClickAt(*driveC->GetButtonPart());
    EXPECT_TRUE(driveC->GetIsExpanded());
    EXPECT_EQ(Rows(driveC), (std::vector<UnicodeString> { u"Alpha", u"beta", u"Delta", u"gamma" }));
    scene::TvgTreeViewItem* gamma = driveC->ItemByIndex(3);
    Folder("gamma/later");
    gamma->SetIsExpanded(true);
    EXPECT_EQ(Rows(gamma), (std::vector<UnicodeString> { u"inner", u"later" }));
    // A folder with nothing below shows no rows once opened, and has no
    // expander; one not opened yet that has a subfolder keeps it.
    driveC->ItemByIndex(0)->SetIsExpanded(true);
    EXPECT_EQ(driveC->ItemByIndex(0)->GetCount(), 0);
    Settle();
    ASSERT_NE(driveC->ItemByIndex(0)->GetButtonPart(), nullptr);
    EXPECT_FALSE(driveC->ItemByIndex(0)->GetButtonPart()->GetVisible());
    ASSERT_NE(driveC->ItemByIndex(1)->GetButtonPart(), nullptr);
    EXPECT_TRUE(driveC->ItemByIndex(1)->GetButtonPart()->GetVisible());
    // A double click on a row opens or closes its branch.
    Settle();
    ClickAt(*driveC->ItemByIndex(2), 2);
    EXPECT_TRUE(driveC->ItemByIndex(2)->GetIsExpanded());
    ClickAt(*driveC->ItemByIndex(2), 2);
    EXPECT_FALSE(driveC->ItemByIndex(2)->GetIsExpanded());
    // A click on a row selects it; OK answers its folder.
    ClickAt(*gamma->ItemByIndex(1));
    EXPECT_EQ(Shown(u"FolderText"), u"C:\\gamma\\later\\");
    Click(u"ButtonOk");
  });
  EXPECT_EQ(chosen, UnicodeString(u"C:\\gamma\\later\\"));
}

TEST_F(FolderChooserTest, TheStartFolderIsOpenedSelectedAndScrolledIntoView) {
  for (int i = 0; i < 40; ++i) Folder("f" + std::to_string(10 + i));
  Folder("f45/Deep");
  const std::optional<UnicodeString> chosen = Choose(u"c:\\F45\\deep\\", [&] {
    Settle();
    scene::TvgTreeViewItem* selected = Tree().GetSelected();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetText(), u"Deep");
    EXPECT_EQ(Shown(u"FolderText"), u"C:\\f45\\Deep\\");
    EXPECT_TRUE(Tree().ItemByIndex(0)->GetIsExpanded());
    const scene::TvgRect row = selected->GetAbsoluteRect();
    const scene::TvgRect shown = Tree().GetContentLayout()->GetAbsoluteRect();
    EXPECT_GE(row.Top, shown.Top);
    EXPECT_LE(row.Bottom, shown.Bottom);
    // The keys of folder trees: Left steps out, Left closes, Right opens.
    Key(platform::vk::Left);
    EXPECT_EQ(Shown(u"FolderText"), u"C:\\f45\\");
    Key(platform::vk::Left);
    EXPECT_FALSE(Tree().GetSelected()->GetIsExpanded());
    Key(platform::vk::Right);
    EXPECT_TRUE(Tree().GetSelected()->GetIsExpanded());
    Key(platform::vk::Right);
    Key(platform::vk::Return);
  });
  EXPECT_EQ(chosen, UnicodeString(u"C:\\f45\\Deep\\"));
}

// The start folder's row is found among sorted rows without regard to case,
// however many there are; a folder missing on the way stops at the row before.
struct StartCase {
  const char* Name;
  std::vector<std::string> Folders;
  const char16_t* Start;
  const char16_t* Selected;
};

const StartCase kStartCases[] = {
  { "another case", { "a", "B", "c", "D" }, u"C:\\b\\", u"C:\\B\\" },
  { "names that begin alike", { "A", "A (2)", "AB", "a b" }, u"C:\\a (2)\\", u"C:\\A (2)\\" },
  { "the shortest of names that begin alike", { "AB", "A (2)", "A" }, u"C:\\a\\", u"C:\\A\\" },
  { "letters beyond ASCII",
    { "\xC3\x84pfel", "Zebra", "apfel", "\xC3\xA4rger" },
    u"C:\\\u00C4RGER\\",
    u"C:\\\u00E4rger\\" },
  { "the first of many", {}, u"C:\\F000\\", u"C:\\f000\\" },
  { "the middle of many", {}, u"C:\\F150\\", u"C:\\f150\\" },
  { "the last of many", {}, u"C:\\F299\\", u"C:\\f299\\" },
  { "a missing folder", { "a", "c" }, u"C:\\b\\", u"C:\\" },
  { "the very name among names alike", { "DATA", "Data", "data" }, u"C:\\Data\\", u"C:\\Data\\" },
  { "final sigma", { "ΛΟΓΟΣ", "λογος" }, u"C:\\Λογος\\", u"C:\\λογος\\" },
  { "sigma", { "ΛΟΓΟΣ", "λογος" }, u"C:\\λογοσ\\", u"C:\\ΛΟΓΟΣ\\" },
  { "dotless i", { "Kısa" }, u"C:\\KISA\\", u"C:\\" },
};

class FolderChooserStart : public FolderChooserTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FolderChooserStart, SelectsTheStartFolderAmongSortedRows) {
  const StartCase& c = GetParam();
  std::vector<std::string> folders = c.Folders;
  if (folders.empty())
    for (int i = 0; i < 300; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "f%03d", i);
      folders.push_back(name);
    }
  for (const std::string& name : folders) Folder(name);
  const std::optional<UnicodeString> chosen = Choose(c.Start, [&] { Key(platform::vk::Return); });
  EXPECT_EQ(chosen, UnicodeString(c.Selected));
}

INSTANTIATE_TEST_SUITE_P(Chooser, FolderChooserStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

// Each entry is taken by what it is: a link counts as what it points to.
struct EntryCase {
  const char* Name;
  std::function<void(const fs::path& entry)> Make;
  bool Listed;
};

const EntryCase kEntryCases[] = {
  { "a folder", [](const fs::path& e) { fs::create_directory(e); }, true },
  { "a file", [](const fs::path& e) { std::ofstream(e) << "x"; }, false },
  { "a link to a folder", [](const fs::path& e) { fs::create_directory_symlink("target", e); }, true },
  { "a link to a file",
    [](const fs::path& e) {
      std::ofstream(e.parent_path() / "file") << "x";
      fs::create_symlink("file", e);
    },
    false },
  { "a dangling link", [](const fs::path& e) { fs::create_symlink("nowhere", e); }, false },
  { "a link to itself", [](const fs::path& e) { fs::create_symlink(e.filename(), e); }, false },
  { "a fifo", [](const fs::path& e) { ASSERT_EQ(mkfifo(e.c_str(), 0600), 0); }, false },
};

class FolderChooserEntry : public FolderChooserTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(FolderChooserEntry, ListsAnEntryOnlyWhenItIsAFolder) {
  const EntryCase& c = GetParam();
  Folder("target");
  c.Make(DriveC() / "entry");
  const std::vector<UnicodeString> expected =
      c.Listed ? std::vector<UnicodeString> { u"entry", u"target" } : std::vector<UnicodeString> { u"target" };
  EXPECT_EQ(m_chooser.SubfolderNames(u"C:\\"), expected);
}

INSTANTIATE_TEST_SUITE_P(Chooser, FolderChooserEntry, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

// A folder is shown under its name read as UTF-8, unless the name is hidden
// or no Windows path could hold it.
struct NameCase {
  const char* Name;
  std::string OnDisk;
  std::optional<UnicodeString> Shown;
};

const NameCase kNameCases[] = {
  { "plain ASCII", "Program Files (x86)", u"Program Files (x86)" },
  { "a dot name", ".config", std::nullopt },
  { "a backslash", "a\\b", std::nullopt },
  { "a colon", "a:b", std::nullopt },
  { "a star", "a*b", std::nullopt },
  { "a question mark", "a?b", std::nullopt },
  { "a double quote", "a\"b", std::nullopt },
  { "a less-than sign", "a<b", std::nullopt },
  { "a greater-than sign", "a>b", std::nullopt },
  { "a bar", "a|b", std::nullopt },
  { "two-byte UTF-8", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9" },
  { "four-byte UTF-8", "\xF0\x9F\x93\x81", u"\U0001F4C1" },
  { "a colon after UTF-8", "\xC3\xA9:", std::nullopt },
  { "a stray continuation byte", "a\x80", std::nullopt },
  { "a cut sequence", "a\xC3", std::nullopt },
  { "an overlong slash", "\xC0\xAF", std::nullopt },
  { "an encoded surrogate", "\xED\xA0\x80", std::nullopt },
  { "Latin-1", "caf\xE9", std::nullopt },
  { "a control character", "a\tb", std::nullopt },
  { "a device name", "CON", std::nullopt },
  { "a device name with an extension", "lpt1.txt", std::nullopt },
  { "a name that only begins like a device", "CONSOLE", u"CONSOLE" },
  { "a dot at the end", "dir.", std::nullopt },
  { "a blank at the end", "dir ", std::nullopt },
};

class FolderChooserName : public FolderChooserTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FolderChooserName, ShowsAFolderOnlyUnderANameWindowsCanHold) {
  const NameCase& c = GetParam();
  ASSERT_TRUE(fs::create_directory(DriveC() / c.OnDisk));
  const std::vector<UnicodeString> expected =
      c.Shown ? std::vector<UnicodeString> { *c.Shown } : std::vector<UnicodeString> {};
  EXPECT_EQ(m_chooser.SubfolderNames(u"C:\\"), expected);
}

INSTANTIATE_TEST_SUITE_P(Chooser, FolderChooserName, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return testing_support::CaseName(info.param.Name); });

// Folded names compare by code units, wherever the units differ (the high
// byte as well as the low one, a surrogate against a unit above it), the
// shorter name first; names equal when folded keep the folder's listing
// order. The second folder's names share a beginning, one of them is nothing
// more, and four differ only past their ninth character.
TEST_F(FolderChooserTest, SubfoldersAreListedInTheOrderOfCompareFileNames) {
  const std::vector<std::vector<UnicodeString>> folders {
    { u"A", u"a", u"AB", u"Ab", u"aB", u"ab", u"B", u"\u00FE", u"\u0100", u"\U00010000", u"\uFFFD" },
    { u"Folder", u"folder 1", u"Folder 10", u"folder 2", u"folder 20000000 a", u"FOLDER 20000000 B",
      u"folder 20000000 c", u"Folder 20000000 D" },
  };
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::vector<UnicodeString>& expected = folders[i];
    const std::string parent = "list " + std::to_string(i);
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) Folder(parent + "/" + platform::Utf16ToUtf8(*it));
    const std::vector<UnicodeString> listed = m_chooser.SubfolderNames(u"C:\\" + platform::Utf8ToUtf16(parent));
    EXPECT_EQ(listed, WithTwinsAsListed(DriveC() / parent, expected));
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const UnicodeString& a, const UnicodeString& b) {
      return platform::CompareFileNames(a, b) < 0;
    }));
  }
}

// Names alike but for case ("twins") are shown in the order their folder
// lists them, and a name typed as none of them is opens the first listed,
// the folder Wine and the drive map open for it; a twin typed exactly opens
// itself. A new folder beside them leaves their order.
const testing_support::CaseTwins kTwinSets[] = {
  { { "abc", "ABC", "Abc" }, u"aBc" },
  { { "data", "Data", "DATA" }, u"dAtA" },
  { { "ёлка", "Ёлка", "ЁЛКА" }, u"ёЛка" },
  { { "ლექსი", "ᲚᲔᲥᲡᲘ", "Ლექსი" }, u"ლეᲥსი" },
};

TEST_F(FolderChooserTest, TwinsAreShownAndFoundInTheirFoldersListingOrder) {
  for (size_t i = 0; i < std::size(kTwinSets); ++i) {
    const testing_support::CaseTwins& set = kTwinSets[i];
    const std::string parent = "twins " + std::to_string(i);
    for (const std::string& twin : testing_support::MakingOrderOfTwins(set.twins)) Folder(parent + "/" + twin);
    const std::vector<std::string> listed = testing_support::InListingOrder(DriveC() / parent, set.twins);
    ASSERT_EQ(listed.size(), set.twins.size());
    std::vector<UnicodeString> shown;
    for (const std::string& twin : listed) shown.push_back(platform::Utf8ToUtf16(twin));
    const UnicodeString folder = u"C:\\" + platform::Utf8ToUtf16(parent) + u"\\";
    EXPECT_EQ(m_chooser.SubfolderNames(folder), shown) << listed.front();

    const UnicodeString typed = folder + set.typed + u"\\";
    Choose(typed, [&] {
      EXPECT_EQ(Shown(u"FolderText"), folder + shown.front() + u"\\");
      EXPECT_EQ(m_fileOp.OnHost(ParsedWindowsPath(typed)), m_fileOp.OnHost(ParsedWindowsPath(Shown(u"FolderText"))))
          << listed.front();
      Key(platform::vk::Left);  // to the twins' folder, which takes the new one
      Click(u"ButtonNewFolder");
      scene::TvgTreeViewItem* row = scene::AsTreeItem(Tree().GetSelected()->GetParent());
      ASSERT_NE(row, nullptr);
      std::vector<UnicodeString> withNew = shown;
      const bool newFirst = platform::CompareFileNames(u"New folder", shown.front()) < 0;
      withNew.insert(newFirst ? withNew.begin() : withNew.end(), u"New folder");
      EXPECT_EQ(Rows(row), withNew) << listed.front();
      Click(u"ButtonCancel");
    });
    for (const UnicodeString& twin : shown) {
      const UnicodeString exact = folder + twin + u"\\";
      EXPECT_EQ(Choose(exact, [&] { Key(platform::vk::Return); }), exact);
    }
  }
}

TEST_F(FolderChooserTest, CancelAndEscapeAnswerNothing) {
  Folder("Start");
  EXPECT_EQ(Choose(u"C:\\Start\\", [&] { Click(u"ButtonCancel"); }), std::nullopt);
  EXPECT_EQ(Choose(u"C:\\Start\\", [&] { Key(platform::vk::Escape); }), std::nullopt);
  EXPECT_EQ(Choose(u"C:\\Start\\", [&] { Click(u"ButtonOk"); }), UnicodeString(u"C:\\Start\\"));
}

// Tab follows the buttons as they stand: New folder on the left, then OK, then Cancel.
TEST_F(FolderChooserTest, TabGoesFromTheTreeThroughTheButtonsInTheirOrderOnScreen) {
  Folder("Start");
  Choose(u"C:\\Start\\", [&] {
    Settle();
    scene::TvgScene& scene = *m_chooser.Window()->GetScene();
    const auto focused = [&] { return scene.GetFocused() ? scene.GetFocused()->GetName() : UnicodeString(); };
    EXPECT_EQ(focused(), u"TreeFolders");
    const UnicodeString order[] = { u"ButtonNewFolder", u"ButtonOk", u"ButtonCancel", u"TreeFolders" };
    for (const UnicodeString& next : order) {
      Key(platform::vk::Tab);
      EXPECT_EQ(focused(), next);
    }
    EXPECT_LT(Part<scene::TvgVisualObject>(u"ButtonNewFolder").GetAbsoluteRect().Left,
              Part<scene::TvgVisualObject>(u"ButtonOk").GetAbsoluteRect().Left);
    EXPECT_LT(Part<scene::TvgVisualObject>(u"ButtonOk").GetAbsoluteRect().Left,
              Part<scene::TvgVisualObject>(u"ButtonCancel").GetAbsoluteRect().Left);
    Click(u"ButtonCancel");
  });
}

// The bar names the window; the folder's path under the tree keeps to its
// one line, cut with "…" when it is longer.
TEST_F(FolderChooserTest, TheBarHasTheTitleAndALongPathStaysOnOneLine) {
  const std::string name(40, 'x');
  Folder(name + "/" + name + "/" + name);
  const UnicodeString deep = u"C:\\" + platform::FromAscii(name + "\\" + name + "\\" + name) + u"\\";
  Choose(deep, [&] {
    Settle();
    EXPECT_EQ(Shown(u"TitleText"), u"Select the target directory");
    auto& path = Part<scene::TvgText>(u"FolderText");
    EXPECT_EQ(path.GetText(), deep);
    scene::TvgCanvas& canvas = *m_chooser.Window()->GetScene()->GetCanvas();
    const UnicodeString shown = path.ShownText(canvas);
    EXPECT_TRUE(shown.ends_with(u"\u2026")) << platform::Utf16ToUtf8(shown);
    EXPECT_TRUE(deep.starts_with(shown.substr(0, shown.size() - 1)));
    // Drawn as the box draws it, the text takes one line of the box's height.
    const scene::TvgRect box = path.GetLocalRect();
    scene::TvgRect measured = box;
    canvas.GetFont()->Assign(path.GetFont());
    canvas.MeasureText(measured, box, shown, path.GetWordWrap(), scene::vgTextAlignNear, scene::vgTextAlignNear);
    EXPECT_LE(measured.Bottom - measured.Top, box.Bottom - box.Top);
    EXPECT_LE(measured.Right - measured.Left, box.Right - box.Left + 1);
    Click(u"ButtonCancel");
  });
}

// A folder row shows its expander only when the folder has a subfolder; that
// is looked up for the rows on screen, not for the thousands below them.
TEST_F(FolderChooserTest, OnlyFoldersWithSubfoldersShowAnExpanderLookedUpForTheRowsOnScreen) {
  MakeManyFolders();
  Choose(u"C:\\Many\\f000\\", [&] {
    Settle();
    scene::TvgTreeViewItem* many = Tree().ItemByIndex(0)->ItemByIndex(0);
    ASSERT_EQ(many->GetText(), u"Many");
    ASSERT_EQ(many->GetCount(), 200);
    const auto expander = [&](int row) {
      scene::TvgTreeViewItem* item = many->ItemByIndex(row);
      return item->GetShowExpander() || item->HasItems();
    };
    EXPECT_FALSE(expander(0)) << "no subfolder";
    EXPECT_TRUE(expander(1)) << "a subfolder";
    EXPECT_FALSE(expander(2));
    ASSERT_NE(many->ItemByIndex(2)->GetButtonPart(), nullptr);
    EXPECT_FALSE(many->ItemByIndex(2)->GetButtonPart()->GetVisible());
    EXPECT_TRUE(many->ItemByIndex(198)->GetShowExpander()) << "far below the screen: not looked into yet";
    Key(platform::vk::End);
    Settle();
    EXPECT_FALSE(expander(198)) << "on screen now";
    EXPECT_TRUE(expander(199));
    EXPECT_TRUE(many->ItemByIndex(100)->GetShowExpander()) << "scrolled past, never shown";
    Click(u"ButtonCancel");
  });
}

// The branches opened and the scroll on the way to the start folder look
// into no folder: only the rows shown once it is selected are looked into.
TEST_F(FolderChooserTest, TheWayToTheStartFolderLooksIntoNoFolder) {
  MakeManyFolders();
  Choose(u"C:\\Many\\f150\\", [&] {
    Settle();
    scene::TvgTreeViewItem* many = Tree().ItemByIndex(0)->ItemByIndex(0);
    ASSERT_EQ(many->GetCount(), 200);
    EXPECT_TRUE(many->ItemByIndex(0)->GetShowExpander()) << "on screen only while Many was opened";
    EXPECT_FALSE(many->ItemByIndex(150)->GetShowExpander()) << "on screen at the end, no subfolder";
    Click(u"ButtonCancel");
  });
}

// A host whose drives cannot be read while a chooser is open.
class DrivesFailWhileChoosing : public testing::TestFileOpHost {
 public:
  using TestFileOpHost::TestFileOpHost;
  const platform::DriveMap& Drives() const override {
    if (ToolkitFolderChooser::Open()) throw platform::Exception("the drives cannot be read");
    return TestFileOpHost::Drives();
  }
};

// The way to the start folder fails half-way (the failure leaves Choose):
// the chooser opens again, and the window the failure left still looks into
// the rows it shows.
TEST_F(FolderChooserTest, AFailureOnTheWayToTheStartFolderLeavesTheRowsShownLookedInto) {
  DrivesFailWhileChoosing host(testing_support::MakePrefix().WithDrive('C').WithDrive('E').WithFolder('E', "Leaf"));
  MyFileOp fileOp(true, host, nullptr, std::make_unique<ShellOps>(host));
  ToolkitFolderChooser chooser(fileOp);
  EXPECT_THROW(chooser.Choose(u"Pick a folder", u"C:\\Any\\"), platform::Exception);
  EXPECT_EQ(ToolkitFolderChooser::Open(), nullptr);
  ASSERT_NE(chooser.Window(), nullptr);
  auto* tree = dynamic_cast<scene::TvgTreeView*>(chooser.Window()->FindComponent(u"TreeFolders"));
  ASSERT_NE(tree, nullptr);
  scene::TvgTreeViewItem* driveE = tree->ItemByIndex(1);
  ASSERT_EQ(driveE->GetText(), u"E:");
  driveE->SetIsExpanded(true);
  m_system.Advance(1000);
  m_system.ProcessMessages();
  ASSERT_EQ(driveE->GetCount(), 1);
  EXPECT_FALSE(driveE->ItemByIndex(0)->GetShowExpander()) << "Leaf has no subfolder";
}

TEST_F(FolderChooserTest, TheSizeGripMakesTheWindowAndItsTreeLarger) {
  Choose({}, [&] {
    const platform::IntRect before = m_chooser.Window()->Bounds();
    const float treeHeight = Tree().GetHeight();
    const scene::TvgRect grip = Part<scene::TvgVisualObject>(u"SizeGrip").GetAbsoluteRect();
    const platform::IntPoint from { before.left + int(grip.Left + grip.Right) / 2,
                                    before.top + int(grip.Top + grip.Bottom) / 2 };
    const platform::IntPoint to { from.x + 100, from.y + 80 };
    m_system.MoveMouse(from);
    m_system.PressMouse(platform::mbLeft, from);
    m_system.MoveMouse(to);
    m_system.ReleaseMouse(platform::mbLeft, to);
    m_system.ProcessMessages();
    EXPECT_EQ(m_chooser.Window()->Bounds().Width(), before.Width() + 100);
    EXPECT_EQ(m_chooser.Window()->Bounds().Height(), before.Height() + 80);
    EXPECT_FLOAT_EQ(Tree().GetHeight(), treeHeight + 80);
    Click(u"ButtonCancel");
  });
}

TEST_F(FolderChooserTest, ANewFolderTakesTheFirstFreeNameAndIsSelected) {
  Folder("Work/NEW FOLDER");
  Folder("Work/Zebra");
  const std::optional<UnicodeString> chosen = Choose(u"C:\\Work\\", [&] {
    Click(u"ButtonNewFolder");
    EXPECT_EQ(Shown(u"FolderText"), u"C:\\Work\\New folder (2)\\");
    EXPECT_FALSE(Tree().GetSelected()->ShowsExpander()) << "a new folder is empty";
    scene::TvgTreeViewItem* work = scene::AsTreeItem(Tree().GetSelected()->GetParent());
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(Rows(work), (std::vector<UnicodeString> { u"NEW FOLDER", u"New folder (2)", u"Zebra" }));
    EXPECT_FALSE(Part<scene::TvgText>(u"MessageText").GetVisible());
    Key(platform::vk::Return);
  });
  EXPECT_EQ(chosen, UnicodeString(u"C:\\Work\\New folder (2)\\"));
  EXPECT_TRUE(fs::is_directory(DriveC() / "Work/New folder (2)"));
}

// A read-only folder takes no new folder: the chooser says so and nothing
// changes. Root writes anywhere, so the chooser runs as nobody in a child.
TEST_F(FolderChooserTest, AReadOnlyFolderTakesNoNewFolderAndSaysWhy) {
  Folder("Locked");
  // The test's own folders become readable for nobody, from the drive up to the temporary folder.
  const fs::path top = m_host.Prefix().Root().parent_path();
  for (fs::path folder = DriveC(); folder != top.parent_path(); folder = folder.parent_path()) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  fs::permissions(DriveC() / "Locked", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    bool refused = false;
    const std::optional<UnicodeString> chosen = Choose(u"C:\\Locked\\", [&] {
      Click(u"ButtonNewFolder");
      auto& message = Part<scene::TvgText>(u"MessageText");
      refused = message.GetVisible() && message.GetText().starts_with(u"No folder could be made in C:\\Locked\\: ") &&
                Shown(u"FolderText") == u"C:\\Locked\\" && !Tree().GetSelected()->GetIsExpanded();
      Click(u"ButtonOk");
    });
    _exit(!refused ? 11 : chosen != UnicodeString(u"C:\\Locked\\") ? 12 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become nobody, 11: not refused, 12: wrong answer";
  EXPECT_TRUE(fs::is_empty(DriveC() / "Locked"));
}

}  // namespace
}  // namespace installer
