/*
 * Checks how the drives of a Wine prefix map between Windows paths and host paths. WinePrefix
 * finds the prefix root and reads its drive links. A DriveMap built from those drives turns a
 * Windows path into a host path by matching each name against the folder's entries without regard
 * to case. It also turns a host path back into a path under the drive that covers it most closely.
 * WinPath and HostPath are the parsed forms passed in each direction, and ListFolder gives the
 * listing order that matching of case twins relies on. Expected host paths are made canonical
 * because the drives hold resolved targets.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/machine/DriveMap.h"
#include "platform/machine/FolderListing.h"
#include "platform/machine/WindowsPath.h"
#include "platform/machine/WinePrefix.h"
#include "tests/support/ListingOrder.h"
#include "tests/support/TestPrefix.h"

using namespace platform;
using testing_support::MakePrefix;
namespace fs = std::filesystem;

TEST(WinePrefix, ComesFromWineprefixElseHome) {
  // WINEPREFIX wins when it is set. With only HOME, the root is HOME/.wine.
  EXPECT_EQ(WinePrefix::Locate(Environment::FromValues({ { "WINEPREFIX", "/p" }, { "HOME", "/h" } })).Root(), "/p");
  EXPECT_EQ(WinePrefix::Locate(Environment::FromValues({ { "HOME", "/h" } })).Root(), "/h/.wine");
}

TEST(WinePrefix, NoPrefixMeansZIsTheHostRoot) {
  // A prefix folder that does not exist still gives a map, with a single drive Z at the host root.
  const auto drives = WinePrefix("/nonexistent/prefix").Drives();
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives.at('Z'), "/");
}

TEST(WinePrefix, DrivesAreTheResolvingDosdevicesLinks) {
  // D points at a target that does not exist, so its link does not resolve and D is left out. That
  // gives two drives, not three.
  auto prefix = MakePrefix().WithDrive('C').WithDriveAt('Z', "/").WithDriveAt('D', "/nonexistent/target");
  const auto drives = prefix.Prefix().Drives();
  EXPECT_EQ(drives.size(), 2u);
  // Drive targets are stored resolved, so the comparison needs the canonical form of the drive
  // folder.
  EXPECT_EQ(drives.at('C'), fs::canonical(prefix.DriveFolder('C')));
  EXPECT_EQ(drives.at('Z'), "/");
  EXPECT_FALSE(drives.count('D'));
}

TEST(DriveMap, WindowsPathsBecomeHostPathsWithoutRegardToCase) {
  auto prefix = MakePrefix().WithDrive('C').WithFile('C', "Program Files/Talvora/V3_I6x86/Mireth.DLL", "x");
  const DriveMap map = prefix.Drives();
  const fs::path c = fs::canonical(prefix.DriveFolder('C'));
  struct Case {
    const char* name;
    const char16_t* windows;
    std::optional<HostPath> host;
  };
  // Each name found on disk takes the disk's spelling, and names with no entry keep the typed
  // spelling. Slashes of both kinds count as separators, and doubled or trailing ones are dropped.
  // The ".." steps are applied before matching, which is why the path can climb out of Talvora. An
  // unknown drive, a relative path or a UNC path gives nothing.
  const Case cases[] = {
    { "exact", u"C:\\Program Files\\Talvora", HostPath(c / "Program Files/Talvora") },
    { "other case", u"c:\\PROGRAM FILES\\talvora\\v3_i6x86\\mireth.dll",
      HostPath(c / "Program Files/Talvora/V3_I6x86/Mireth.DLL") },
    { "forward slashes, doubled", u"C:/program files//TALVORA/", HostPath(c / "Program Files/Talvora") },
    { "dot-dot", u"C:\\Program Files\\Talvora\\..\\..\\program files", HostPath(c / "Program Files") },
    { "missing tail kept as written", u"C:\\program files\\New\\Sub", HostPath(c / "Program Files/New/Sub") },
    { "drive root", u"C:\\", HostPath(c) },
    { "unknown drive", u"Q:\\x", std::nullopt },
    { "relative", u"Program Files", std::nullopt },
    { "UNC", u"\\\\server\\share\\x", std::nullopt },
  };
  for (const Case& c : cases) EXPECT_EQ(map.ToHost(c.windows), c.host) << c.name;
}

TEST(DriveMap, NamesInEveryScriptFindTheFolderThatDiffersOnlyInCase) {
  // The Romanian, Greek, Vietnamese and digraph folder names show that case folding here reaches
  // beyond ASCII, unlike SameText.
  auto prefix = MakePrefix().WithDrive('C').WithFolder('C', "Școală/Έργα CAD").WithFolder('C', "Tiếng Việt/Ǆ");
  const DriveMap map = prefix.Drives();
  const fs::path c = fs::canonical(prefix.DriveFolder('C'));
  // Plytki has no entry, so it is added as typed below the folders that matched.
  EXPECT_EQ(map.ToHost(u"C:\\școală\\έργα cad\\Plytki"), HostPath(c / "Școală/Έργα CAD/Plytki"));
  EXPECT_EQ(map.ToHost(u"C:\\TIẾNG VIỆT\\ǆ"), HostPath(c / "Tiếng Việt/Ǆ"));
}

// Letters whose capital lowers to another letter match only themselves.
TEST(DriveMap, NamesFindTheFolderWineWouldOpen) {
  // Both spellings of the Greek name exist side by side, and Kısa uses the dotless i.
  auto prefix = MakePrefix()
                    .WithDrive('C')
                    .WithFolder('C', "CAD/ΛΟΓΟΣ")
                    .WithFolder('C', "CAD/λογος")
                    .WithFolder('C', "Kısa/İş CAD");
  const DriveMap map = prefix.Drives();
  const fs::path c = fs::canonical(prefix.DriveFolder('C'));
  struct Case {
    const char16_t* windows;
    fs::path host;
  };
  // λογοσ ends in σ, so it matches ΛΟΓΟΣ but not λογος, whose final ς matches only itself. The
  // letters ı and İ also match only themselves, so KISA and iş find no folder and stay as typed.
  const Case cases[] = {
    { u"C:\\CAD\\Λογος", c / "CAD/λογος" },     { u"C:\\cad\\λογοσ", c / "CAD/ΛΟΓΟΣ" },
    { u"C:\\KıSA\\İŞ CAD", c / "Kısa/İş CAD" }, { u"C:\\KISA\\İŞ CAD", c / "KISA/İŞ CAD" },
    { u"C:\\Kısa\\iş cad", c / "Kısa/iş cad" },
  };
  for (const Case& k : cases) EXPECT_EQ(map.ToHost(k.windows), HostPath(k.host)) << Utf16ToUtf8(k.windows);
}

namespace {

using testing_support::CaseTwins;

// Each set lists spellings that differ only in case, plus a typed name that matches all of them
// but equals none. This forces the choice between twins.
const CaseTwins kCaseTwins[] = {
  { { "Abc", "ABC", "aBC" }, u"abc" },
  { { "Ёлка", "ЁЛКА", "ёлкА" }, u"ёлка" },
  { { "ლექსი", "ᲚᲔᲥᲡᲘ", "Ლექსი" }, u"ლეᲥსი" },
  { { "Έργα", "ΈΡΓΑ", "έργΑ" }, u"έργα" },
  { { "Școală", "ȘCOALĂ", "școalĂ" }, u"ȘcoalĂ" },
};

// Makes each set's twins as folders of a fresh drive C.
testing_support::TestPrefix PrefixWithTwins() {
  // Twins are created in the order MakingOrderOfTwins returns, so the folder's listing need not
  // follow the order written here.
  auto prefix = MakePrefix().WithDrive('C');
  for (const CaseTwins& set : kCaseTwins)
    for (const std::string& twin : testing_support::MakingOrderOfTwins(set.twins))
      fs::create_directory(prefix.DriveFolder('C') / twin);
  return prefix;
}

}  // namespace

// With no entry of the name typed, Wine opens the first twin the folder lists.
TEST(DriveMap, ExactNameWinsAndAmbiguousCaseTakesTheFirstListed) {
  const auto prefix = PrefixWithTwins();
  const DriveMap map = prefix.Drives();
  const fs::path c = fs::canonical(prefix.DriveFolder('C'));
  for (const CaseTwins& set : kCaseTwins) {
    // The expected twin is whichever comes first in the folder's own listing, so the test holds
    // whatever order the file system returns.
    const std::vector<std::string> listed = testing_support::InListingOrder(c, set.twins);
    ASSERT_EQ(listed.size(), set.twins.size());
    // "new" has no entry, so only the typed set's name is matched to a twin, and the tail is
    // appended as written.
    EXPECT_EQ(map.ToHost(u"C:\\" + UnicodeString(set.typed) + u"\\new"), HostPath(c / listed.front() / "new"))
        << Utf16ToUtf8(set.typed);
    // A name spelled exactly like one twin must reach that twin, not the first one listed.
    for (const std::string& twin : set.twins)
      EXPECT_EQ(map.ToHost(u"C:\\" + Utf8ToUtf16(twin)), HostPath(c / twin)) << twin;
  }
}

TEST(DriveMap, HostPathsGetTheDriveThatCoversThemMostClosely) {
  // Z covers the whole host and C is a folder inside it. A path in C is therefore covered by both
  // drives, and the closer cover, C, must win.
  auto prefix = MakePrefix().WithDrive('C').WithDriveAt('Z', "/").WithFolder('C', "Prog/X");
  const DriveMap map = prefix.Drives();
  struct Case {
    const char* name;
    fs::path host;
    std::optional<UnicodeString> windows;
  };
  // Paths that go through the dosdevices link or contain ".." are resolved before a drive is
  // chosen. A host name holding a backslash cannot be written as a Windows path, so it gives
  // nothing.
  const Case cases[] = {
    { "inside C", prefix.DriveFolder('C') / "Prog/X", u"C:\\Prog\\X" },
    { "through the dosdevices link", prefix.Root() / "dosdevices/c:/Prog/../Prog/X/new.txt", u"C:\\Prog\\X\\new.txt" },
    { "drive root", prefix.DriveFolder('C'), u"C:\\" },
    { "elsewhere on Z", "/usr/lib", u"Z:\\usr\\lib" },
    { "host root", "/", u"Z:\\" },
    { "backslash in a name", "/tmp/a\\b", std::nullopt },
  };
  for (const Case& c : cases) {
    const auto windows = map.ToWindows(HostPath(c.host));
    EXPECT_EQ(windows ? std::optional(windows->Text()) : std::nullopt, c.windows) << c.name;
  }
  // With only C in the map, a host path outside C has no drive.
  EXPECT_EQ(DriveMap({ { 'C', prefix.DriveFolder('C') } }).ToWindows(HostPath("/usr")), std::nullopt);
}

TEST(WinPath, TakesOneFormAndRefusesWhatIsNoAbsolutePath) {
  struct Case {
    const char16_t* text;
    std::optional<UnicodeString> form;
  };
  const Case cases[] = {
    { u"c:/Prog//X\\", u"C:\\Prog\\X" },    { u"C:", u"C:\\" },
    { u"\\\\?\\d:\\a\\..\\b", u"D:\\b" },   { u"Prog\\X", std::nullopt },
    { u"\\\\server\\share", std::nullopt }, { u"C:x", std::nullopt },
  };
  for (const Case& c : cases) {
    const auto path = WinPath::Parse(c.text);
    EXPECT_EQ(path ? std::optional(path->Text()) : std::nullopt, c.form) << Utf16ToUtf8(c.text);
  }
}

TEST(DriveMap, TypedPathsCrossToTheHostAndBackAsTheDiskSpellsThem) {
  auto prefix = MakePrefix().WithDrive('C').WithFolder('C', "Prog/X");
  const DriveMap map = prefix.Drives();
  const HostPath c(fs::canonical(prefix.DriveFolder('C')));
  // Existing names in the host path take the disk's spelling, while New keeps the spelling it was
  // typed with.
  const auto host = map.ToHost(*WinPath::Parse(u"c:\\PROG\\x\\New"));
  ASSERT_TRUE(host);
  EXPECT_EQ(host->Path(), c.Path() / "Prog/X/New");
  // Going back from the parent gives the disk's spelling, C:\Prog\X, not the typed one.
  EXPECT_EQ(map.ToWindows(host->Parent()), WinPath::Parse(u"C:\\Prog\\X"));
  // ResolveBelow needs no drive letter. It works below a host folder and applies ".." before
  // matching.
  EXPECT_EQ(DriveMap::ResolveBelow(c, u"prog\\X\\..\\x\\New"), HostPath(c.Path() / "Prog/X/New"));
  EXPECT_EQ(map.ToHost(*WinPath::Parse(u"Q:\\x")), std::nullopt);
  EXPECT_EQ(map.ToWindows(HostPath("/usr")), std::nullopt);
}

// A relative path below a host folder: one name is matched as a name, and a
// path of several, "." and ".." are taken apart first.
TEST(DriveMap, RelativePathsResolveBelowAFolderNameByName) {
  auto prefix = MakePrefix().WithDrive('C').WithFile('C', "Prog/X/File.Dll", "x");
  const HostPath prog(fs::canonical(prefix.DriveFolder('C') / "Prog"));
  // ".", ".." and the empty path all give the base folder itself, so ".." never climbs above it. A
  // name holding a NUL gives nothing.
  struct Case {
    std::u16string text;
    std::optional<HostPath> host;
  } cases[] = {
    { u"x", HostPath(prog.Path() / "X") },
    { u"New", HostPath(prog.Path() / "New") },
    { u"x\\FILE.dll", HostPath(prog.Path() / "X/File.Dll") },
    { u"x/file.dll", HostPath(prog.Path() / "X/File.Dll") },
    { u".", prog },
    { u"..", prog },
    { u"", prog },
    { std::u16string(u"a\0b", 3), std::nullopt },
  };
  for (const Case& c : cases) EXPECT_EQ(DriveMap::ResolveBelow(prog, c.text), c.host) << Utf16ToUtf8(c.text);
}

// A path found on the host below one folder finds its place below another
// name by name, as a Windows path would; a name Windows cannot hold is no place.
TEST(DriveMap, HostNamesBelowAFolderMatchAsWindowsNamesDo) {
  auto prefix = MakePrefix().WithDrive('C').WithFile('C', "Old/Sub/File.PDF", "x");
  const HostPath old(fs::canonical(prefix.DriveFolder('C') / "Old"));
  // MatchBelow refuses, rather than resolves, the following: ".." and "." steps, backslashes,
  // bytes that are not valid UTF-8, a leading slash and an empty path. Names that are found take
  // the disk's spelling, and the rest keep theirs.
  struct Case {
    const char* relative;
    std::optional<HostPath> host;
  } cases[] = {
    { "sub/file.pdf", HostPath(old.Path() / "Sub/File.PDF") },
    { "SUB/new/x.pdf", HostPath(old.Path() / "Sub/new/x.pdf") },
    { "a\\b.pdf", std::nullopt },
    { "sub/../file.pdf", std::nullopt },
    { "./file.pdf", std::nullopt },
    { "\xff.pdf", std::nullopt },
    { "/sub", std::nullopt },
    { "", std::nullopt },
  };
  for (const Case& c : cases) EXPECT_EQ(DriveMap::MatchBelow(old, c.relative), c.host) << c.relative;
}

TEST(DriveMap, DriveRootsAreRecognisedByAnyPath) {
  auto prefix = MakePrefix().WithDrive('C').WithDriveAt('Z', "/").WithFolder('C', "Prog");
  const DriveMap map = prefix.Drives();
  // A drive root is recognised through the dosdevices link and through "..", and the host root
  // counts as Z's root. A missing path is never a root.
  EXPECT_TRUE(map.IsDriveRootOnHost(prefix.Root() / "dosdevices/c:"));
  EXPECT_TRUE(map.IsDriveRootOnHost(prefix.DriveFolder('C') / "Prog/.."));
  EXPECT_TRUE(map.IsDriveRootOnHost("/"));
  EXPECT_FALSE(map.IsDriveRootOnHost(prefix.DriveFolder('C') / "Prog"));
  EXPECT_FALSE(map.IsDriveRootOnHost(prefix.DriveFolder('C') / "missing"));
}

TEST(DriveMap, BothDirectionsAgreeWithNoPrefix) {
  // With no prefix on disk, Z still maps the host root both ways, but C is unknown.
  const DriveMap map = DriveMap::FromPrefix(WinePrefix("/nonexistent/prefix"));
  EXPECT_EQ(map.ToHost(u"z:\\USR\\LIB"), HostPath("/usr/lib"));
  EXPECT_EQ(map.ToWindows(HostPath("/usr/lib")), WinPath::Parse(u"Z:\\usr\\lib"));
  EXPECT_EQ(map.ToHost(u"C:\\Windows"), std::nullopt);
}

// A host path and a plain path never pass for each other unsaid: each
// construction names what it holds, and each use asks for the bytes.
TEST(HostPath, ConvertsNeitherWayImplicitly) {
  // These asserts stop compiling if an implicit conversion is added in either direction.
  static_assert(!std::is_convertible_v<fs::path, HostPath>);
  static_assert(!std::is_convertible_v<const HostPath&, fs::path>);
  static_assert(!std::is_convertible_v<const HostPath&, const fs::path&>);
  const HostPath folder(fs::path("/usr/lib"));
  EXPECT_EQ(folder.Path(), fs::path("/usr/lib"));
  EXPECT_EQ(folder.Parent(), HostPath("/usr"));
}

TEST(FolderListing, SortsByFoldedNameAndReportsLinksAsLinks) {
  auto prefix = MakePrefix().WithDrive('C').WithFile('C', "b.txt", "12345").WithFile('C', "A.txt").WithFolder('C', "c");
  // The link is relative and points at the sibling folder c.
  fs::create_directory_symlink("c", prefix.DriveFolder('C') / "D-link");
  // Names sort with case folded, so A.txt comes before b.txt. The link is reported as a Link with
  // linkToFolder set, not as a folder. A missing folder lists as empty.
  const auto entries = ListFolder(prefix.DriveFolder('C'));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, u"A.txt");
  EXPECT_EQ(entries[1].name, u"b.txt");
  EXPECT_EQ(entries[1].size, 5);
  EXPECT_EQ(entries[2].kind, FolderEntryKind::Folder);
  EXPECT_EQ(entries[3].kind, FolderEntryKind::Link);
  EXPECT_TRUE(entries[3].linkToFolder);
  EXPECT_TRUE(ListFolder(prefix.DriveFolder('C') / "missing").empty());
}

TEST(FolderListing, NamesThatDifferOnlyInCaseStayInTheFoldersOwnOrder) {
  const auto prefix = PrefixWithTwins();
  const auto entries = ListFolder(prefix.DriveFolder('C'));
  for (const CaseTwins& set : kCaseTwins) {
    std::vector<std::string> twins;
    for (const FolderEntry& entry : entries)
      if (SameFileName(entry.name, set.typed)) twins.push_back(entry.hostName);
    EXPECT_EQ(twins, testing_support::InListingOrder(prefix.DriveFolder('C'), set.twins)) << Utf16ToUtf8(set.typed);
  }
}
