// The installer end to end: dbinstall-drive plays scripts against the real
// program on a small Wine prefix with one CAD Talvora PRO installation.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "installer/services/MyFileOp.h"
#include "tests/installer/services/archive/ArchiveFixtures.h"
#include "tests/installer/support/TestFileOpHost.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Quoted;
using testing_support::TempFolder;

const fs::path kProgramFolder = "drive_c/Program Files/Pelvorin/CAD Talvora PRO";
const fs::path kInstalledDatabase = kProgramFolder / "Plytki/plytki_Fendrell.fdb";

struct DriveResult {
  int exitCode { -1 };
  std::string errors;
};

// A stand-in CAD program: /bin/sleep under the name given, running until the object goes.
class StandInProgram {
 public:
  StandInProgram(const fs::path& folder, const std::string& name) {
    const fs::path program = folder / name;
    fs::copy_file("/bin/sleep", program);
    std::string path = program.string();
    std::string seconds = "60";
    char* argv[] = { path.data(), seconds.data(), nullptr };
    if (posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) m_pid = 0;
  }
  ~StandInProgram() {
    if (m_pid == 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  StandInProgram(const StandInProgram&) = delete;
  StandInProgram& operator=(const StandInProgram&) = delete;
  bool Running() const { return m_pid != 0; }

 private:
  pid_t m_pid { 0 };
};

// The width and height in a PNG file's header; {0, 0} for a file too short.
std::pair<int, int> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24] {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return { 0, 0 };
  const auto bigEndian = [&](size_t at) {
    return int(header[at]) << 24 | int(header[at + 1]) << 16 | int(header[at + 2]) << 8 | int(header[at + 3]);
  };
  return { bigEndian(16), bigEndian(20) };
}

// A prefix of its own, private folders of its own, and the driver.
class WizardDrive : public ::testing::Test {
 protected:
  void SetUp() override { MakePrefix(); }

  void MakePrefix() {
    const std::string command = Quoted(DBI_MAKE_DEMO_PREFIX) + " " + Quoted(Prefix().string()) + " " +
                                Quoted(DBI_PEFIXTURE) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // A CAD program that no process on the machine runs, so that another
  // program's tests never hold the guard; a test's own option comes later and wins.
  static std::string NoCadProgram() { return "--cad-executable icad-absent-" + std::to_string(getpid()) + ".exe"; }

  fs::path Prefix() const { return m_folder.Path() / "prefix"; }
  fs::path Temporary() const { return m_folder.Path() / "tmp"; }
  fs::path DataHome() const { return m_folder.Path() / "data"; }

  // `environment` holds NAME=VALUE settings of the run's own; `seconds` bounds the run.
  DriveResult Drive(const std::string& script, const std::string& options = "", const std::string& dataHome = "",
                    const std::string& environment = "", int seconds = 300) {
    fs::create_directories(Temporary());
    const fs::path scriptFile = m_folder.WriteFile("script-" + std::to_string(++m_runs) + ".txt", script);
    const fs::path errorsFile = m_folder.Path() / "errors.txt";
    const std::string command =
        m_shellPrefix + " timeout " + std::to_string(seconds) + " env -u XDG_RUNTIME_DIR -u DISPLAY " + environment +
        " WINEPREFIX=" + Quoted(Prefix().string()) + " TMPDIR=" + Quoted(Temporary().string()) +
        " XDG_DATA_HOME=" + Quoted(dataHome.empty() ? DataHome().string() : dataHome) +
        " LANG=en_GB.UTF-8 LC_ALL= LC_MESSAGES= " + Quoted(DBI_DBINSTALL_DRIVE) + " " + Quoted(scriptFile.string()) +
        " " + NoCadProgram() + " " + options + " >/dev/null 2>" + Quoted(errorsFile.string());
    const int status = std::system(command.c_str());
    DriveResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(errorsFile);
    result.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    return result;
  }

  // A shell prefix under which the system's 7-Zip library is missing, so that
  // only the private copy can serve.
  static std::string HidingTheSystemsArchiveLibrary() {
    return testing_support::InPrivateMounts("mount -t tmpfs none " +
                                            Quoted(fs::path(DBI_LIB7Z).parent_path().string()));
  }

  // The catalogue's archive cut to a third: it cannot be unpacked.
  fs::path DamagedArchive() {
    std::ifstream archive(DBI_DB01FULL, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(archive), {});
    bytes.resize(bytes.size() / 3);
    return m_folder.WriteFile("damaged.7z", bytes);
  }

  // Files the installation left in the program's folder, besides the program's own.
  std::vector<fs::path> DatabaseFiles() const {
    std::vector<fs::path> files;
    const fs::path folder = Prefix() / kProgramFolder / "Plytki";
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->is_regular_file()) files.push_back(it->path());
    return files;
  }

  // What is left of the runs' private temporary folders.
  size_t TemporaryEntries() const {
    size_t count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(Temporary(), error), end; !error && it != end; it.increment(error))
      ++count;
    return count;
  }

  // Staging folders and entries moved aside, which a finished run never leaves.
  std::vector<fs::path> HiddenEntriesOfTheProgram() const {
    std::vector<fs::path> hidden;
    for (const auto& entry : fs::recursive_directory_iterator(Prefix() / kProgramFolder))
      if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path());
    return hidden;
  }

  // The run stops itself at `point`; it is signalled there, then goes on.
  int DriveSignalled(const std::string& script, const char* point, int signal, const std::string& options = "") {
    fs::create_directories(Temporary());
    const fs::path scriptFile = m_folder.WriteFile("signalled-" + std::to_string(++m_runs) + ".txt", script);
    const std::string run =
        "exec env -u XDG_RUNTIME_DIR -u DISPLAY WINEPREFIX=" + Quoted(Prefix().string()) +
        " TMPDIR=" + Quoted(Temporary().string()) + " XDG_DATA_HOME=" + Quoted(DataHome().string()) +
        " LANG=en_GB.UTF-8 LC_ALL= LC_MESSAGES= DBINSTALL_TEST_PAUSE_AT=" + point + " " + Quoted(DBI_DBINSTALL_DRIVE) +
        " " + Quoted(scriptFile.string()) + " " + NoCadProgram() + " " + options + " >/dev/null 2>&1";
    const char* argv[] = { "sh", "-c", run.c_str(), nullptr };
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (StateOf(pid) != 'T') {
        usleep(10'000);
        continue;
      }
      // To the main thread, which the pause stopped: a signal to the process
      // may be taken by any thread as it continues, and the main thread could
      // read the script's end before the stop, which a person's signal at
      // rest never meets.
      syscall(SYS_tgkill, pid, pid, signal);
      kill(pid, SIGCONT);
      waitpid(pid, &status, 0);
      break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The state letter of /proc/PID/stat ('T' stopped), or 0 when it cannot be read.
  static char StateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : 0;
  }

  TempFolder m_folder;
  int m_runs { 0 };
  std::string m_shellPrefix;  // comes before the driver's command, as RunTool's does
};

constexpr const char* kHappyPath = R"(expect-page 0
expect-enabled ButtonMkay 1
click ButtonMkay
expect-page 2
expect-text ButtonMkay Install
click ButtonMkay
expect-page 5
expect-text TextFinalMessage Installation successfully completed
click ButtonMkay
)";

TEST_F(WizardDrive, HappyPathInstallsTheCatalogueAndExitsWithZero) {
  const DriveResult result = Drive(kHappyPath);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(fs::is_regular_file(Prefix() / kInstalledDatabase));
  // The exit routine took the run's extraction folder with it; at most the empty parent stays.
  EXPECT_LE(TemporaryEntries(), 1u);
}

TEST_F(WizardDrive, DatabasesPresentAskFirstCancelStaysAndOkInstalls) {
  ASSERT_EQ(Drive(kHappyPath).exitCode, 0);
  const DriveResult result = Drive(R"(click ButtonMkay
click ButtonMkay
expect-text SecondText If you continue, it will be overwritten.
expect-text ButtonYes OK
expect-text ButtonNo Cancel
click ButtonExit
expect-text ButtonNo Cancel
answer cancel
expect-page 2
expect-enabled ButtonMkay 1
click ButtonMkay
answer ok
expect-page 5
click ButtonMkay
)");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
}

// Cancel on the overwrite question gives the keys back to the control that
// had them when Install was pressed.
TEST_F(WizardDrive, CancelOnTheOverwriteQuestionGivesTheKeysBack) {
  ASSERT_EQ(Drive(kHappyPath).exitCode, 0);
  const DriveResult result = Drive(R"(key Enter
expect-page 2
expect-focused TreeViewPaths
key Enter
expect-focused ButtonNo
key Enter
expect-page 2
expect-focused TreeViewPaths
key Shift+Tab
key Shift+Tab
expect-focused ButtonMkay
key Enter
answer cancel
expect-page 2
expect-focused ButtonMkay
key Enter
answer ok
expect-page 5
key Enter
)");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
}

// A database name of 255 letters in one word: the overwrite question grows
// to hold it, wrapped, with its dates and the warning below; the next
// question has the layout's size again.
TEST_F(WizardDrive, TheOverwriteQuestionGrowsToHoldALongDatabaseName) {
  ASSERT_EQ(Drive(kHappyPath).exitCode, 0);
  const fs::path description =
      m_folder.WriteFile("long.ini", installer::testing::TestFileOpHost::Utf16Ini(
                                         "[info]\r\nBAZA=" + std::string(255, 'w') +
                                         "\r\nDATA=2018-11-27\r\nIDBAZY=27\r\n[INSTALL]\r\nTYPE=TILES\r\n"
                                         "TARGETNAME=plytki_Fendrell\r\nTARGETSIZE=105699\r\nFORMATFDB=1\r\n"));
  const fs::path shots = fs::path(DBI_SCREENSHOTS);
  fs::create_directories(shots);
  const DriveResult result = Drive(
      "click ButtonMkay\nclick ButtonMkay\n"
      "expect-text SecondText If you continue, it will be overwritten.\n"
      "check-fit\nscreenshot " +
          (shots / "long-name-question.png").string() + "\nanswer cancel\nclick ButtonExit\ncheck-fit\nscreenshot " +
          (shots / "exit-question-after-a-long-one.png").string() + "\nanswer yes\n",
      "--resource DB01INI=" + Quoted(description.string()));
  EXPECT_EQ(result.exitCode, 2) << result.errors;
  const auto [width, height] = PngSize(shots / "long-name-question.png");
  EXPECT_GT(height, 222) << "taller than the layout";
  EXPECT_LE(height, 768) << "within the screen";
  EXPECT_LE(width, 1024) << "within the screen";
  EXPECT_EQ(PngSize(shots / "exit-question-after-a-long-one.png"), std::pair(390, 222));
}

TEST_F(WizardDrive, CancelDuringTheInstallationAndYesExitsWithTwoLeavingNoFiles) {
  const DriveResult result = Drive(R"(click ButtonMkay
click ButtonMkay
click ButtonExit
answer yes
)");
  EXPECT_EQ(result.exitCode, 2) << result.errors;
  EXPECT_TRUE(DatabaseFiles().empty());
  EXPECT_LE(TemporaryEntries(), 1u);
}

TEST_F(WizardDrive, ExitQuestionAnsweredNoKeepsThePage) {
  const DriveResult result = Drive(R"(click ButtonMkay
click ImageClose
expect-text TextMessage Are you sure you want to exit The Database Installer?
expect-text ButtonYes Yes
answer no
expect-page 2
click ButtonExit
answer yes
)");
  EXPECT_EQ(result.exitCode, 2) << result.errors;
  EXPECT_TRUE(DatabaseFiles().empty());
}

TEST_F(WizardDrive, AnInstallerWithoutDatabasesGivesTheNoticeAndExitsWithThree) {
  const DriveResult result =
      Drive(R"(expect-text MessageText The installer does not contain any databases (it may be damaged).
answer ok
)",
            "--resource DB01INI=");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
}

TEST_F(WizardDrive, AFailureWhileStartingIsShownAndExitsWithThree) {
  const DriveResult result = Drive(R"(expect-text MessageText the program has no window layout TFORMMAINDBINSTALL
answer ok
)",
                                   "--resource TFORMMAINDBINSTALL=");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
}

TEST_F(WizardDrive, AFullSharedMemoryIsShownAndExitsWithThree) {
  if (!testing_support::CanMountPrivately()) GTEST_SKIP() << "no mount namespace for a full /dev/shm";
  m_shellPrefix = testing_support::InPrivateMounts(testing_support::MountFullDisk("/dev/shm"));
  const DriveResult result = Drive(
      R"(expect-text MessageText The shared memory (/dev/shm) has no room for the progress block CAD_UpdateProgress: No space left on device
answer ok
)");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
  EXPECT_EQ(TemporaryEntries(), 0u);
}

TEST_F(WizardDrive, LibrariesThatCannotBePlacedHaveTheirOwnNotice) {
  if (!testing_support::CanMountPrivately()) GTEST_SKIP() << "no mount namespace to hide the system's library";
  m_shellPrefix = HidingTheSystemsArchiveLibrary();
  // A data folder that is a file: no library folder can be made there; nor in
  // the prefix's temporary folder of the user, since the users' folder is a file.
  const fs::path blocked = m_folder.WriteFile("blocked", "not a folder");
  ASSERT_FALSE(fs::exists(Prefix() / "drive_c" / "users"));
  m_folder.WriteFile("prefix/drive_c/users", "not a folder");
  const DriveResult result = Drive(
      R"(expect-text MessageText The installer could not place its libraries in its library folder; it cannot continue.
answer ok
)",
      "", (blocked / "inside").string());
  EXPECT_EQ(result.exitCode, 3) << result.errors;
}

TEST_F(WizardDrive, ALibraryThatDoesNotLoadHasTheLibrariesNoticeAtStart) {
  if (!testing_support::CanMountPrivately()) GTEST_SKIP() << "no mount namespace to hide the system's library";
  m_shellPrefix = HidingTheSystemsArchiveLibrary();
  // The folder is there but holds no library, and the one the program carries does not load.
  const fs::path unusable = m_folder.WriteFile("unusable-7z.dll", "not a library");
  const DriveResult result = Drive(
      R"(expect-text MessageText The installer could not place its libraries in its library folder; it cannot continue.
answer ok
)",
      "--resource LIB7Z=" + Quoted(unusable.string()));
  EXPECT_EQ(result.exitCode, 3) << result.errors;
}

TEST_F(WizardDrive, ADamagedArchiveShowsTheFailurePageAndExitsWithFour) {
  const fs::path damaged = DamagedArchive();
  const DriveResult result = Drive(R"(click ButtonMkay
click ButtonMkay
expect-page 5
expect-text ButtonMkay Finish
expect-text TextFinalMessage The installation failed: The Fendrell database could not be unpacked into C:\Program Files\Pelvorin\CAD Talvora PRO\Plytki. The archive is damaged.
click ButtonMkay
)",
                                   "--resource DB01FULL=" + Quoted(damaged.string()));
  EXPECT_EQ(result.exitCode, 4) << result.errors;
  // The reason speaks the user's language, as the page around it does.
  const DriveResult russian = Drive(R"(click ButtonMkay
click ButtonMkay
expect-page 5
expect-text TextFinalMessage Установка не удалась: Не удалось распаковать базу Fendrell в папку C:\Program Files\Pelvorin\CAD Talvora PRO\Plytki. Архив повреждён.
expect-text TextLogoFinalCatalogue Каталог Fendrell
click ButtonMkay
)",
                                    "--language lang5 --resource DB01FULL=" + Quoted(damaged.string()));
  EXPECT_EQ(russian.exitCode, 4) << russian.errors;
}

// The target's folder is a small disk of the test's own: the archive does not fit.
TEST_F(WizardDrive, AFullTargetDiskIsToldAsAFullDiskInTheUsersLanguage) {
  if (!testing_support::CanMountPrivately()) GTEST_SKIP() << "no mount namespace for a small disk";
  const fs::path tiles = Prefix() / kProgramFolder / "Plytki";
  fs::create_directories(tiles);
  m_shellPrefix = testing_support::InPrivateMounts("mount -t tmpfs -o size=64k none " + Quoted(tiles.string()));
  const std::string folder = R"(C:\Program Files\Pelvorin\CAD Talvora PRO\Plytki)";
  struct Case {
    const char* language;
    std::string message;
  } cases[] = {
    { "lang1",
      "The installation failed: The Fendrell database could not be unpacked into " + folder + ". The disk is full." },
    { "lang5", "Установка не удалась: Не удалось распаковать базу Fendrell в папку " + folder + ". Диск заполнен." },
  };
  for (const Case& c : cases) {
    const DriveResult result =
        Drive("click ButtonMkay\nclick ButtonMkay\nexpect-page 5\nexpect-text TextFinalMessage " + c.message +
                  "\nclick ButtonMkay\n",
              std::string("--language ") + c.language);
    EXPECT_EQ(result.exitCode, 4) << c.language << "\n" << result.errors;
  }
  EXPECT_TRUE(fs::is_empty(tiles)) << "nothing half-installed";
}

TEST_F(WizardDrive, AManualTargetInsideTheProgramSubfolderInstallsIntoTheProgram) {
  const DriveResult result = Drive(R"(click ButtonMkay
click RadioButtonChoosePathChooseManually
click ButtonChoosePathChooseManuallyBrowse
choose-folder C:\Program Files\Pelvorin\CAD Talvora PRO\V3_I6x86\
expect-text TextBoxPathChooseManuallyPath C:\Program Files\Pelvorin\CAD Talvora PRO\V3_I6x86\
expect-enabled ButtonMkay 1
click ButtonMkay
expect-page 5
click ButtonMkay
)");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(fs::is_regular_file(Prefix() / kInstalledDatabase));
  EXPECT_FALSE(fs::exists(Prefix() / kProgramFolder / "V3_I6x86/Plytki"));
}

// Radio buttons take no keys, so the keyboard reaches the manual folder
// through its box: Tab stops there while the listed choice holds, passing
// through chooses nothing, and typing there chooses the manual folder.
TEST_F(WizardDrive, TheKeyboardChoosesAFolderOfItsOwnByTypingInTheManualBox) {
  const DriveResult result = Drive(R"(key Enter
expect-page 2
expect-focused TreeViewPaths
key Tab
key Tab
key Tab
expect-focused TextBoxPathChooseManuallyPath
key Tab
expect-enabled TreeViewPaths 1
expect-enabled ButtonChoosePathChooseManuallyBrowse 0
key Shift+Tab
expect-focused TextBoxPathChooseManuallyPath
type TextBoxPathChooseManuallyPath C:\Program Files
expect-enabled TreeViewPaths 0
expect-enabled ButtonChoosePathChooseManuallyBrowse 1
key Tab
expect-focused ButtonChoosePathChooseManuallyBrowse
key Enter
choose-folder C:\Program Files\Pelvorin\CAD Talvora PRO\V3_I6x86\
expect-visible TextChoosePathChooseManuallyWarning 0
expect-focused ButtonChoosePathChooseManuallyBrowse
key Shift+Tab
key Enter
expect-page 5
key Enter
)");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(fs::is_regular_file(Prefix() / kInstalledDatabase));
}

TEST_F(WizardDrive, AnEditOfAValidatedManualFolderIsDecidedAgainAndInstallsWhereTyped) {
  const DriveResult result = Drive(R"(click ButtonMkay
click RadioButtonChoosePathChooseManually
click ButtonChoosePathChooseManuallyBrowse
choose-folder C:\Program Files\Pelvorin\CAD Talvora PRO\
expect-enabled ButtonMkay 1
type TextBoxPathChooseManuallyPath relative
expect-enabled ButtonMkay 0
expect-text TextChoosePathChooseManuallyWarning Choose a full folder path with a drive letter, for example C:\Programs\CAD\.
type TextBoxPathChooseManuallyPath C:\Program Files\Pelvorin\CAD Talvora PRO\V3_I6x86
expect-text TextBoxPathChooseManuallyPath C:\Program Files\Pelvorin\CAD Talvora PRO\V3_I6x86
expect-enabled ButtonMkay 1
click ButtonMkay
expect-page 5
click ButtonMkay
)");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(fs::is_regular_file(Prefix() / kInstalledDatabase));
}

// The drive scan leaves out a small drive and one whose root takes no new
// file: a program folder there never validates. The warning shows, and the
// install button stays usable as for any folder that fails validation.
TEST_F(WizardDrive, AProgramFolderOnADriveTheScanLeftOutDoesNotValidate) {
  if (!testing_support::CanMountPrivately()) GTEST_SKIP() << "no mount namespace for drives of the test's own";
  const std::string program = Quoted((Prefix() / kProgramFolder).string());
  // D: a drive of 4 MB; E: one of 20 GB (a size a tmpfs only promises) whose
  // root is read-only. Each holds a copy of the program folder of C:.
  std::string setup = "true";
  for (const auto& [letter, size, readOnly] : { std::tuple('d', "4m", false), std::tuple('e', "20g", true) }) {
    const fs::path root = m_folder.Path() / (std::string("drive-") + letter);
    fs::create_directories(root);
    fs::create_directory_symlink(root, Prefix() / "dosdevices" / (std::string(1, letter) + ":"));
    setup += " && mount -t tmpfs -o size=" + std::string(size) + " none " + Quoted(root.string()) + " && cp -r " +
             program + " " + Quoted((root / "Cad").string());
    if (readOnly) setup += " && mount -o remount,ro " + Quoted(root.string());
  }
  m_shellPrefix = testing_support::InPrivateMounts(setup);
  const DriveResult result = Drive(R"(click ButtonMkay
click RadioButtonChoosePathChooseManually
click ButtonChoosePathChooseManuallyBrowse
choose-folder D:\Cad\
expect-visible TextChoosePathChooseManuallyWarning 1
expect-enabled ButtonMkay 1
click ButtonChoosePathChooseManuallyBrowse
choose-folder E:\Cad\
expect-visible TextChoosePathChooseManuallyWarning 1
expect-enabled ButtonMkay 1
click ButtonChoosePathChooseManuallyBrowse
choose-folder C:\Program Files\Pelvorin\CAD Talvora PRO\
expect-visible TextChoosePathChooseManuallyWarning 0
click ButtonExit
answer yes
)");
  EXPECT_EQ(result.exitCode, 2) << result.errors;
}

TEST_F(WizardDrive, TheFolderChooserOpensAtTheTypedFolderAndMakesNewFolders) {
  const DriveResult result = Drive(R"(click ButtonMkay
click RadioButtonChoosePathChooseManually
type TextBoxPathChooseManuallyPath C:\Program Files\Pelvorin\Missing\Deeper\
click ButtonChoosePathChooseManuallyBrowse
expect-text FolderText C:\Program Files\Pelvorin\
expect-enabled ButtonOk 1
click ButtonNewFolder
expect-text FolderText C:\Program Files\Pelvorin\New folder\
click ButtonNewFolder
expect-text FolderText C:\Program Files\Pelvorin\New folder\New folder\
click ButtonOk
expect-text TextBoxPathChooseManuallyPath C:\Program Files\Pelvorin\New folder\New folder\
click ButtonChoosePathChooseManuallyBrowse
expect-text FolderText C:\Program Files\Pelvorin\New folder\New folder\
click ButtonCancel
expect-text TextBoxPathChooseManuallyPath C:\Program Files\Pelvorin\New folder\New folder\
click ButtonExit
answer yes
)");
  EXPECT_EQ(result.exitCode, 2) << result.errors;
  EXPECT_TRUE(fs::is_directory(Prefix() / kProgramFolder.parent_path() / "New folder/New folder"));
}

TEST_F(WizardDrive, TypedTargetsWindowsCannotUseAreRefusedBeforeTheEngine) {
  const std::string notAbsolute = "Choose a full folder path with a drive letter, for example C:\\Programs\\CAD\\.";
  const std::string forbidden =
      "Folder names may not contain the characters < > : \" | ? * or be device names such as "
      "CON, PRN, AUX, NUL, COM1 or LPT1.";
  struct Case {
    const char* typed;
    const std::string& warning;
  };
  const Case cases[] = {
    { "", notAbsolute },
    { "relative\\folder", notAbsolute },
    { "\\\\server\\share\\CAD", notAbsolute },
    { "C:\\a<b>c|d?e*f\"g", forbidden },
    { "C:\\Program Files\\a:b", forbidden },
    { "C:\\Program Files\\CON", forbidden },
    { "C:\\Data\\nul.txt\\Deeper", forbidden },
    { "C:\\Data\\Lpt1 .db", forbidden },
    { "C:\\dir.", forbidden },
    { "C:\\dir.\\Plytki", forbidden },
    { "C:\\dir \\Plytki", forbidden },
  };
  const auto entries = [this] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(Prefix() / "drive_c")) found.push_back(entry.path());
    return found;
  };
  const std::vector<fs::path> before = entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const DriveResult result = Drive(std::string(R"(click ButtonMkay
click RadioButtonChoosePathChooseManually
type TextBoxPathChooseManuallyPath )") +
                                     c.typed + R"(
click ButtonMkay
expect-page 2
expect-enabled ButtonMkay 0
expect-text TextChoosePathChooseManuallyWarning )" +
                                     c.warning + R"(
click ButtonExit
answer yes
)");
    EXPECT_EQ(result.exitCode, 2) << result.errors;
  }
  EXPECT_TRUE(DatabaseFiles().empty());
  EXPECT_EQ(entries(), before) << "no folder was made";
}

// Enter presses the focused push button (Back, Cancel, No of the question),
// and the default (Next, Install, Finish) when the focus is elsewhere.
TEST_F(WizardDrive, EnterPressesTheFocusedButtonElseTheDefault) {
  const DriveResult result = Drive(R"(click ButtonMkay
expect-page 2
expect-focused TreeViewPaths
key Shift+Tab
key Shift+Tab
key Shift+Tab
expect-focused ButtonPrev
key Enter
expect-page 0
key Enter
expect-page 2
click RadioButtonChoosePathRemainingOnes
key Shift+Tab
key Shift+Tab
key Shift+Tab
expect-focused ButtonExit
key Enter
expect-text TextMessage Are you sure you want to exit The Database Installer?
expect-focused ButtonNo
key Enter
expect-page 2
click RadioButtonChoosePathRemainingOnes
expect-focused RadioButtonChoosePathRemainingOnes
key Enter
expect-page 5
key Enter
)");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(fs::is_regular_file(Prefix() / kInstalledDatabase));
}

TEST_F(WizardDrive, AWebLinkWithoutAProgramToOpenItSaysSo) {
  const fs::path noPrograms = m_folder.Path() / "no-programs";
  fs::create_directories(noPrograms);
  const DriveResult result = Drive(R"(click Image1
expect-text TextMessage No program to open web pages was found. Open this address in your browser:
expect-text AddressBox https://www.example.com/
expect-visible AddressBox 1
check-fit
answer ok
click ButtonExit
expect-visible AddressBox 0
answer no
click Image1
expect-visible AddressBox 1
answer ok
expect-page 0
click ButtonExit
answer yes
)",
                                   "", "", "PATH=" + Quoted(noPrograms.string()));
  EXPECT_EQ(result.exitCode, 2) << result.errors;
}

TEST_F(WizardDrive, TheMessageWindowIsTitledAsTheWizardAndBothNameTheCatalogue) {
  const DriveResult result = Drive(R"(expect-title The installation of the database
expect-text TextLogoCatalogue Fendrell catalogue
click ButtonExit
expect-text TextMessage Are you sure you want to exit The Database Installer?
expect-title The installation of the database
expect-text TextLogoCatalogue Fendrell catalogue
answer yes
)");
  EXPECT_EQ(result.exitCode, 2) << result.errors;
}

// A program in a folder whose name is longer than the tree is wide: its item
// keeps one line in its row, cut with "…".
TEST_F(WizardDrive, ALongTreeItemStaysOnOneLine) {
  const std::string longName =
      "CAD Talvora PRO of the design office on the second floor, kept for the Fendrell catalogue";
  fs::rename(Prefix() / kProgramFolder, Prefix() / kProgramFolder.parent_path() / longName);
  {
    std::ifstream in(Prefix() / "system.reg");
    std::string registry(std::istreambuf_iterator<char>(in), {});
    const std::string old = "Pelvorin\\\\CAD Talvora PRO\"";
    ASSERT_NE(registry.find(old), std::string::npos);
    registry.replace(registry.find(old), old.size(), "Pelvorin\\\\" + longName + "\"");
    std::ofstream(Prefix() / "system.reg") << registry;
  }
  const fs::path shot = fs::path(DBI_SCREENSHOTS) / "long-tree-item.png";
  fs::create_directories(shot.parent_path());
  const DriveResult result = Drive("click ButtonMkay\nexpect-page 2\nwait 300\ncheck-fit\nscreenshot " + shot.string() +
                                   "\nclick ButtonExit\nanswer yes\n");
  EXPECT_EQ(result.exitCode, 2) << result.errors;
}

TEST_F(WizardDrive, ARunningCadProgramKeepsNextDisabled) {
  // A stand-in CAD program under a name of this test's own, so that no other
  // run on the machine takes it for a running CAD program.
  const std::string name = "icad-" + std::to_string(getpid()) + ".exe";
  const StandInProgram cad(m_folder.Path(), name);
  ASSERT_TRUE(cad.Running());
  const DriveResult result = Drive(R"(wait 300
expect-enabled ButtonMkay 0
expect-text TextWelcomeFoot02 Before launching the installation it is necessary to close CAD Talvora PRO, CAD Brisenko, CAD Talvora and CAD Talvora Morvane programs.
click ButtonMkay
expect-page 0
click ButtonExit
answer yes
)",
                                   "--cad-executable " + name);
  EXPECT_EQ(result.exitCode, 2) << result.errors;
}

TEST_F(WizardDrive, WithoutADisplayTheProgramSaysSoAndExitsWithThree) {
  const fs::path errors = m_folder.Path() / "no-display.txt";
  const std::string command = "env -u DISPLAY WINEPREFIX=" + Quoted(Prefix().string()) + " " + Quoted(DBI_DBINSTALL) +
                              " 2>" + Quoted(errors.string());
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3);
  std::ifstream text(errors);
  const std::string message(std::istreambuf_iterator<char>(text), {});
  EXPECT_NE(message.find("no display"), std::string::npos) << message;
}

TEST_F(WizardDrive, TheRunningProgramGuardHoldsOnInstallAndOnBack) {
  const std::string name = "icad-late-" + std::to_string(getpid()) + ".exe";
  const StandInProgram cad(m_folder.Path(), name);
  ASSERT_TRUE(cad.Running());
  // The program "starts" once the target page is shown.
  const DriveResult result = Drive(R"(click ButtonMkay
expect-page 2
cad-executable )" + name + R"(
click ButtonMkay
expect-page 2
click ButtonPrev
expect-page 0
expect-enabled ButtonMkay 0
click ButtonExit
answer yes
)");
  EXPECT_EQ(result.exitCode, 2) << result.errors;
  EXPECT_TRUE(DatabaseFiles().empty());
}

TEST_F(WizardDrive, ScriptAndOptionErrorsAreNamedWithTheirLine) {
  const fs::path fifo = m_folder.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path blocker = m_folder.WriteFile("blocker", "a file where a folder should be");
  const std::string waits = "the wait is a whole number of milliseconds from 0 to 60000";
  // Rows whose refusal, once lost, would spin or block: they fail within a
  // few seconds, where a refusal takes a fraction of one.
  constexpr int kShort = 5;
  struct Case {
    const char* name;
    std::string script;
    std::string options;
    int exitCode;
    std::string message;
    int seconds { 300 };
  } cases[] = {
    { "a wait that is no number", "expect-page 0\nwait abc\n", "", 2, ":2: wait: " + waits },
    { "a negative wait", "wait -5\n", "", 2, ":1: wait: " + waits },
    { "a wait beyond any clock", "wait 9223372036854775807\n", "", 2, ":1: wait: " + waits, kShort },
    { "a page that is no number", "expect-page x\n", "", 2, ":1: expect-page: the page is a state from 0 to 5" },
    { "a state that is no 0 or 1", "expect-enabled ButtonMkay yes\n", "", 2,
      ":1: expect-enabled: the expected state is 0 or 1" },
    { "an answer of no kind", "answer maybe\n", "", 2, ":1: answer: the answer is yes, no, ok or cancel" },
    { "a key of no name, before anything runs", "click ButtonMkay\nkey Banana\n", "", 2,
      ":2: key: the keys are Enter, Tab, Shift+Tab, Space and Escape" },
    { "too few arguments", "\n# a comment\nclick\n", "", 2, ":3: click: too few arguments" },
    { "a screenshot that cannot be written", "expect-page 0\nscreenshot " + (blocker / "shot.png").string() + "\n", "",
      90, ":2: screenshot: " },
    { "a screenshot into a folder that is not there",
      "expect-page 0\nscreenshot " + (m_folder.Path() / "missing/dir/shot.png").string() + "\n", "", 90,
      ":2: screenshot: there is no folder " + (m_folder.Path() / "missing/dir").string() },
    { "an option the driver does not know", "expect-page 0\n", "--update", 2,
      "unknown option --update (the installer's arguments follow --)" },
    { "an option without its value", "expect-page 0\n", "--language", 2, "--language needs a value" },
    { "an option whose value is another option", "expect-page 0\n", "--resource --language lang5", 2,
      "--resource needs a value" },
    { "a folder as a resource", "expect-page 0\n", "--resource DB01FULL=" + Quoted(m_folder.Path().string()), 2,
      "It is not a regular file" },
    { "a FIFO as a resource", "expect-page 0\n", "--resource DB01FULL=" + Quoted(fifo.string()), 2,
      "It is not a regular file", kShort },
    { "a resource the program does not carry", "expect-page 0\n", "--resource NOSUCH=" + Quoted(blocker.string()), 2,
      "--resource NOSUCH: the program has no such resource" },
    { "a language the text table lacks", "expect-page 0\n", "--language lang99", 2,
      "--language lang99: the text table has no such section" },
    { "a point no program passes", "expect-page 0\nawait-point nosuch\n", "", 2,
      ":2: await-point: no such point; the points are wizard-shown, extraction-start, extraction, install, rename, "
      "moved, discarding, fixups, fixed-up, final-page" },
    // A byte-order mark before the first command is no part of it: the script runs.
    { "a script with a byte-order mark",
      "\xEF\xBB\xBF"
      "expect-page 0\n",
      "", 91, "" },
  };
  for (const Case& c : cases) {
    const DriveResult result = Drive(c.script, c.options, "", "", c.seconds);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.errors;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << c.name << "\n" << result.errors;
  }
  EXPECT_FALSE(fs::exists(m_folder.Path() / "missing")) << "no folder is made for a screenshot";
  // A FIFO as the script is refused without waiting for a writer.
  const int status =
      std::system(("timeout " + std::to_string(kShort) + " " + Quoted(DBI_DBINSTALL_DRIVE) + " " +
                   Quoted(fifo.string()) + " 2>" + Quoted((m_folder.Path() / "fifo-errors.txt").string()))
                      .c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  std::ifstream errors(m_folder.Path() / "fifo-errors.txt");
  const std::string text(std::istreambuf_iterator<char>(errors), {});
  EXPECT_NE(text.find("cannot read the script: "), std::string::npos) << text;
  EXPECT_TRUE(DatabaseFiles().empty());
}

TEST_F(WizardDrive, AFailedExpectationNamesItsLineAndExitsWithNinety) {
  const DriveResult failed = Drive("expect-page 0\nexpect-page 4\n");
  EXPECT_EQ(failed.exitCode, 90);
  EXPECT_NE(failed.errors.find(":2: expect-page"), std::string::npos) << failed.errors;
  EXPECT_EQ(Drive("expect-page 0\n").exitCode, 91);
  // A point the program at rest never passes (here: no installation runs) holds nothing back forever.
  const DriveResult neverPassed = Drive("await-point fixups\nexpect-page 0\nclick ButtonExit\nanswer yes\n");
  EXPECT_EQ(neverPassed.exitCode, 90);
  EXPECT_NE(neverPassed.errors.find(":1: await-point: the program came to rest before it passed the point"),
            std::string::npos)
      << neverPassed.errors;
}

// Every page and the message window in each language of the text table, drawn
// into the build folder; every text object must fit its box.
class WizardLanguages : public WizardDrive, public ::testing::WithParamInterface<const char*> {};

TEST_P(WizardLanguages, EveryPageFitsItsTextsAndIsDrawn) {
  const fs::path shots = fs::path(DBI_SCREENSHOTS) / GetParam();
  const std::string options = std::string("--language ") + GetParam();
  fs::create_directories(shots);
  auto shot = [&](const char* name) { return "screenshot " + (shots / name).string() + "\ncheck-fit\n"; };
  const DriveResult install =
      Drive("wait 300\n" + shot("1-welcome.png") + "click ButtonMkay\nwait 300\n" + shot("2-target.png") +
                "click ButtonExit\n" + shot("3-exit-question.png") +
                "answer no\nclick RadioButtonChoosePathChooseManually\n"
                "type TextBoxPathChooseManuallyPath relative\nclick ButtonMkay\nwait 300\n" +
                shot("4-target-refused.png") +
                "click RadioButtonChoosePathRemainingOnes\n"
                "click ButtonMkay\n" +
                shot("5-installation.png") + "expect-page 5\n" + shot("6-final.png") + "click ButtonMkay\n",
            options);
  EXPECT_EQ(install.exitCode, 0) << install.errors;
  const DriveResult overwrite = Drive("click ButtonMkay\nclick ButtonMkay\n" + shot("7-overwrite-question.png") +
                                          "answer cancel\nclick ButtonExit\nanswer yes\n",
                                      options);
  EXPECT_EQ(overwrite.exitCode, 2) << overwrite.errors;
  const DriveResult notice = Drive(shot("8-notice.png") + "answer ok\n", options + " --resource DB01INI=");
  EXPECT_EQ(notice.exitCode, 3) << notice.errors;
  const DriveResult chooser = Drive(
      "click ButtonMkay\nclick RadioButtonChoosePathChooseManually\n"
      "click ButtonChoosePathChooseManuallyBrowse\nwait 300\n" +
          shot("9-folder-chooser.png") + "click ButtonCancel\nclick ButtonExit\nanswer yes\n",
      options);
  EXPECT_EQ(chooser.exitCode, 2) << chooser.errors;
  // The failure page names its reason in the page's language (the catalogue
  // is there from the first run: the question comes first).
  const fs::path damaged = DamagedArchive();
  const DriveResult failure = Drive(
      "click ButtonMkay\nclick ButtonMkay\nanswer ok\nexpect-page 5\n" + shot("10-failure.png") + "click ButtonMkay\n",
      options + " --resource DB01FULL=" + Quoted(damaged.string()));
  EXPECT_EQ(failure.exitCode, 4) << failure.errors;
  for (const char* name : { "1-welcome.png", "5-installation.png", "7-overwrite-question.png", "8-notice.png",
                            "9-folder-chooser.png", "10-failure.png" })
    EXPECT_TRUE(fs::is_regular_file(shots / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(TextTable, WizardLanguages,
                         ::testing::Values("lang0", "lang1", "lang2", "lang3", "lang5", "lang7", "lang8", "lang9",
                                           "lang11", "lang12", "lang14"));

// A stop signal (SIGTERM, SIGINT, SIGHUP) ends the installer with the quit
// code and its folders removed: the run is stopped at a named point by its
// test hook, signalled there, then let go on.
class WizardStopSignal : public WizardDrive {};

TEST_F(WizardStopSignal, DuringTheInstallationItEndsWithTwoAndLeavesNothing) {
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
    EXPECT_EQ(DriveSignalled("click ButtonMkay\nclick ButtonMkay\nexpect-page 5\n", "install", signal), 2)
        << strsignal(signal);
    EXPECT_TRUE(DatabaseFiles().empty()) << strsignal(signal);
    EXPECT_TRUE(HiddenEntriesOfTheProgram().empty()) << strsignal(signal) << ": no staging folder";
    EXPECT_LE(TemporaryEntries(), 1u) << strsignal(signal) << ": at most the empty private folder";
  }
}

// A program of the installer's own CAD name may run on the machine of
// whoever runs the tests: a stopped run is not held by it.
TEST_F(WizardStopSignal, ACadProgramOfTheDefaultNameElsewhereDoesNotHoldTheRun) {
  const fs::path folder = m_folder.Path() / "cad";
  fs::create_directories(folder);
  const StandInProgram cad(folder, "icad.exe");
  ASSERT_TRUE(cad.Running());
  EXPECT_EQ(DriveSignalled("click ButtonMkay\nclick ButtonMkay\nexpect-page 5\n", "install", SIGTERM), 2);
}

TEST_F(WizardStopSignal, OnceTheFilesMoveTheMoveAndTheFixupsFinishFirst) {
  const std::string install = "click ButtonMkay\nclick ButtonMkay\nexpect-page 5\n";
  EXPECT_EQ(DriveSignalled(install, "rename", SIGTERM), 2);
  EXPECT_TRUE(DatabaseFiles().empty()) << "stopped before the move: the target as it was";
  EXPECT_TRUE(HiddenEntriesOfTheProgram().empty());
  for (const char* point : { "moved", "fixups" }) {
    fs::remove_all(Prefix() / kProgramFolder / "Plytki");
    EXPECT_EQ(DriveSignalled(install, point, SIGTERM), 2) << point;
    EXPECT_TRUE(fs::is_regular_file(Prefix() / kInstalledDatabase)) << point;
    EXPECT_FALSE(fs::exists(Prefix() / kProgramFolder / "Plytki/plytki_Fendrell.mdb")) << point << ": the fix-ups ran";
    EXPECT_EQ(TemporaryEntries(), 0u) << point;
  }
}

TEST_F(WizardStopSignal, WhileTheFirstRunPlacesItsLibraryItEndsWithTwo) {
  // An empty profile: the 7-Zip library is written, chunk by chunk, before the wizard shows.
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
    fs::remove_all(DataHome());
    EXPECT_EQ(DriveSignalled("expect-page 0\n", "extraction", signal), 2) << strsignal(signal);
    EXPECT_EQ(TemporaryEntries(), 0u) << strsignal(signal);
    std::error_code error;
    EXPECT_TRUE(fs::is_empty(DataHome() / "dbinstall/system", error) || error)
        << strsignal(signal) << ": no part of the library";
  }
}

// Cancel during the installation, and a stop signal before the exit question
// is answered: the question closes unanswered and the run takes the stop's
// road. Before the files move the target stays as it was; once they move,
// they move whole and are fixed up. (This catalogue's fix-ups take no pause
// for a Cancel; the dated-folder merge below does.)
TEST_F(WizardStopSignal, AnOpenExitQuestionClosesAndTheStopTakesItsRoad) {
  struct Case {
    const char* point;          // the Cancel comes at the first pause after it
    std::optional<bool> moved;  // nullopt: either, whole
  } cases[] = { { "install", false }, { "rename", std::nullopt }, { "moved", true } };
  for (const Case& c : cases) {
    fs::remove_all(Prefix() / kProgramFolder / "Plytki");
    const std::string script = std::string("click ButtonMkay\nclick ButtonMkay\nawait-point ") + c.point +
                               "\nclick ButtonExit\npass-point question\n";
    EXPECT_EQ(DriveSignalled(script, "question", SIGTERM), 2) << c.point;
    const bool installed = fs::is_regular_file(Prefix() / kInstalledDatabase);
    if (c.moved) EXPECT_EQ(installed, *c.moved) << c.point;
    if (installed)
      EXPECT_FALSE(fs::exists(Prefix() / kProgramFolder / "Plytki/plytki_Fendrell.mdb")) << c.point << ": fixed up";
    else EXPECT_TRUE(DatabaseFiles().empty()) << c.point << ": the target as it was";
    EXPECT_TRUE(HiddenEntriesOfTheProgram().empty()) << c.point << ": no staging folder";
    EXPECT_LE(TemporaryEntries(), 1u) << c.point;
  }
}

// After the overwrite question was answered, the exit question has No
// focused again, so Enter keeps the installation going.
TEST_F(WizardDrive, TheExitQuestionFocusesNoAfterTheOverwriteQuestion) {
  ASSERT_EQ(Drive(kHappyPath).exitCode, 0);
  const DriveResult result = Drive(R"(click ButtonMkay
click ButtonMkay
answer ok
click ButtonExit
expect-focused ButtonNo
key Enter
expect-page 5
click ButtonMkay
)");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
}

TEST_F(WizardStopSignal, OnAPageItEndsWithTwo) {
  EXPECT_EQ(DriveSignalled("wait 1000\nexpect-page 0\nwait 1000\nexpect-page 0\n", "wizard-shown", SIGTERM), 2);
  EXPECT_LE(TemporaryEntries(), 1u);
}

// The user's Cancel in the middle of an installation, answered Yes or left
// open while a stop signal comes: before a database's files move the target
// stays as it was; once they move, they move whole and are fixed up. The
// database is the catalogue whose 2015 folder the fix-ups copy over its 2014
// folder, block by block with the window kept alive.
TEST_F(WizardDrive, ACancelLeavesTheTargetWholeOldOrWholeNew) {
  using archive_fixtures::TFileSet;
  const std::string password = platform::Utf16ToUtf8(installer::MyFileOp::ArchivePassword());
  const std::string large(100000, 'b');  // copied in several blocks
  const fs::path archive = archive_fixtures::MakeArchive(
      m_folder.Path(), "dremmick.7z",
      { { "Dremmick/Dremmick_2015/a.pdf", "a 2015" }, { "Dremmick/Dremmick_2015/b.pdf", large } }, password,
      { "-mhe=on" });
  const fs::path description = m_folder.WriteFile(
      "dremmick.ini", installer::testing::TestFileOpHost::Utf16Ini(
                          "[info]\r\nBAZA=Dremmick\r\nDATA=2018-11-27\r\n[INSTALL]\r\nTYPE=MATERIALS\r\n"
                          "TARGETNAME=Dremmick\r\nTARGETSIZE=100006\r\nFORMATFDB=0\r\n"));
  const fs::path catalogue = Prefix() / kProgramFolder / "DB_MATERIALS/Dremmick";
  const TFileSet before = { { "a.pdf", "a 2014" }, { "b.pdf", "b 2014" }, { "c.pdf", "c 2014" }, { "n.txt", "n" } };
  const TFileSet merged = { { "a.pdf", "a 2015" }, { "b.pdf", large }, { "n.txt", "n" } };
  // A tree as a failure prints it: a long file by its size.
  const auto shown = [](TFileSet tree) {
    for (auto& [name, content] : tree)
      if (content.size() > 16) content = std::to_string(content.size()) + " bytes";
    return tree;
  };
  struct Case {
    const char* point;  // the Cancel comes at the first pause after it
    bool moved;
  } cases[] = { { "install", false }, { "moved", true }, { "fixups", true } };
  const std::string resources =
      "--resource DB01INI=" + Quoted(description.string()) + " --resource DB01FULL=" + Quoted(archive.string());
  // The exit question answered Yes, or left open while a stop signal comes.
  for (const bool answered : { true, false }) {
    for (const Case& c : cases) {
      const std::string trace = std::string(c.point) + (answered ? ", Yes" : ", a stop with the question open");
      fs::remove_all(catalogue);
      archive_fixtures::WriteFiles(catalogue / "Dremmick_2014", before);
      const std::string cancel =
          std::string("click ButtonMkay\nclick ButtonMkay\nawait-point ") + c.point + "\nclick ButtonExit\n";
      if (answered) {
        const DriveResult result = Drive(cancel + "answer yes\n", resources);
        EXPECT_EQ(result.exitCode, 2) << trace << "\n" << result.errors;
      } else {
        EXPECT_EQ(DriveSignalled(cancel + "pass-point question\n", "question", SIGTERM, resources), 2) << trace;
      }
      EXPECT_EQ(shown(archive_fixtures::ReadTree(catalogue / "Dremmick_2014")), shown(c.moved ? merged : before))
          << trace;
      EXPECT_EQ(fs::exists(catalogue / "Dremmick_2015/b.pdf"), c.moved) << trace;
      EXPECT_TRUE(HiddenEntriesOfTheProgram().empty()) << trace << ": no staging folder";
      EXPECT_LE(TemporaryEntries(), 1u) << trace;
    }
  }
}

// The X server goes away under the wizard: the program ends through its exit
// routine with its own code. In a private /dev/shm (a mount namespace of its
// own) and on an X server of the test's own, which the test ends.
TEST_F(WizardDrive, WhenTheDisplayGoesAwayItEndsWithFiveAndLeavesNothing) {
  if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace for a private /dev/shm";
  fs::create_directories(Temporary());
  const fs::path displayFile = m_folder.Path() / "display";
  const std::string script =
      "mount -t tmpfs none /dev/shm || exit 9\n"
      "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>" +
      Quoted(displayFile.string()) +
      " 2>/dev/null & server=$!\n"
      "for i in $(seq 100); do [ -s " +
      Quoted(displayFile.string()) +
      " ] && break; sleep 0.1; done\n"
      "env -u XDG_RUNTIME_DIR DISPLAY=:$(head -n 1 " +
      Quoted(displayFile.string()) + ") WINEPREFIX=" + Quoted(Prefix().string()) +
      " TMPDIR=" + Quoted(Temporary().string()) + " XDG_DATA_HOME=" + Quoted(DataHome().string()) +
      " DBINSTALL_TEST_PAUSE_AT=wizard-shown " + Quoted(DBI_DBINSTALL) +
      " >/dev/null 2>&1 & pid=$!\n"
      "while [ -d /proc/$pid ] && [ \"$(cut -d' ' -f3 /proc/$pid/stat)\" != T ]; do sleep 0.01; done\n"
      "echo paused: $(ls /dev/shm)\n"
      "kill $server; wait $server\n"
      "kill -CONT $pid; wait $pid; echo exit: $?\n"
      "echo after: $(ls /dev/shm)\n";
  const fs::path scriptFile = m_folder.WriteFile("display-lost.sh", script);
  FILE* pipe = popen(("timeout 120 unshare -Urm sh " + Quoted(scriptFile.string())).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
  pclose(pipe);
  EXPECT_EQ(output, "paused: CAD_DbInstall CAD_UpdateProgress\nexit: 5\nafter:\n");
  EXPECT_EQ(TemporaryEntries(), 0u) << "the run's private folder is removed, and the folder it was in";
}

}  // namespace
