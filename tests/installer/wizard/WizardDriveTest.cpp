// The installer end to end: dbinstall-drive plays scripts against the real
// program on a small Wine prefix with one CAD Talvora PRO installation.
#include <sys/wait.h>

#include <fstream>
#include <signal.h>
#include <unistd.h>
#include <spawn.h>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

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

  DriveResult Drive(const std::string& script, const std::string& options = "", const std::string& dataHome = "") {
    fs::create_directories(Temporary());
    const fs::path scriptFile = m_folder.WriteFile("script-" + std::to_string(++m_runs) + ".txt", script);
    const fs::path errorsFile = m_folder.Path() / "errors.txt";
    const std::string command =
        m_shellPrefix + " env -u XDG_RUNTIME_DIR -u DISPLAY WINEPREFIX=" + Quoted(Prefix().string()) + " TMPDIR=" +
        Quoted(Temporary().string()) + " XDG_DATA_HOME=" + Quoted(dataHome.empty() ? DataHome().string() : dataHome) +
        " LANG=en_GB.UTF-8 LC_ALL= LC_MESSAGES= " + Quoted(DBI_DBINSTALL_DRIVE) + " " + Quoted(scriptFile.string()) +
        " " + NoCadProgram() + " " + options + " >/dev/null 2>" + Quoted(errorsFile.string());
    const int status = std::system(command.c_str());
    DriveResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(errorsFile);
    result.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    return result;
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
    for (fs::recursive_directory_iterator it(Temporary(), error), end; !error && it != end; it.increment(error)) ++count;
    return count;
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
  const DriveResult result = Drive(R"(expect-text MessageText The installer does not contain any databases (it may be damaged).
answer ok
)", "--resource DB01INI=");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
}

TEST_F(WizardDrive, AFailureWhileStartingIsShownAndExitsWithThree) {
  const DriveResult result = Drive(R"(expect-text MessageText the program has no window layout TFORMMAINDBINSTALL
answer ok
)", "--resource TFORMMAINDBINSTALL=");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
}

TEST_F(WizardDrive, LibrariesThatCannotBePlacedHaveTheirOwnNotice) {
  // A data folder that is a file: no library folder can be made there.
  const fs::path blocked = m_folder.WriteFile("blocked", "not a folder");
  const DriveResult result = Drive(R"(expect-text MessageText The installer could not place its libraries in its library folder; it cannot continue.
answer ok
)", "", (blocked / "inside").string());
  EXPECT_EQ(result.exitCode, 3) << result.errors;
}

TEST_F(WizardDrive, ADamagedArchiveShowsTheFailurePageAndExitsWithFour) {
  std::ifstream archive(DBI_DB01FULL, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(archive), {});
  bytes.resize(bytes.size() / 3);
  const fs::path damaged = m_folder.WriteFile("damaged.7z", bytes);
  const DriveResult result = Drive(R"(click ButtonMkay
click ButtonMkay
expect-page 5
expect-text ButtonMkay Finish
click ButtonMkay
)", "--resource DB01FULL=" + Quoted(damaged.string()));
  EXPECT_EQ(result.exitCode, 4) << result.errors;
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

TEST_F(WizardDrive, EmptyRelativeAndDrivelessTargetsAreRefusedBeforeTheEngine) {
  for (const char* typed : { "", "relative\\folder", "\\\\server\\share\\CAD" }) {
    SCOPED_TRACE(typed);
    const DriveResult result = Drive(std::string(R"(click ButtonMkay
click RadioButtonChoosePathChooseManually
type TextBoxPathChooseManuallyPath )") + typed + R"(
click ButtonMkay
expect-page 2
expect-enabled ButtonMkay 0
expect-text TextChoosePathChooseManuallyWarning Choose a full folder path with a drive letter, for example C:\Programs\CAD\.
click ButtonExit
answer yes
)");
    EXPECT_EQ(result.exitCode, 2) << result.errors;
    EXPECT_TRUE(DatabaseFiles().empty());
  }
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
)", "--cad-executable " + name);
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

TEST_F(WizardDrive, AFailedExpectationNamesItsLineAndExitsWithNinety) {
  const DriveResult failed = Drive("expect-page 0\nexpect-page 4\n");
  EXPECT_EQ(failed.exitCode, 90);
  EXPECT_NE(failed.errors.find(":2: expect-page"), std::string::npos) << failed.errors;
  EXPECT_EQ(Drive("expect-page 0\n").exitCode, 91);
}

// Every page and the message window in each language of the text table, drawn
// into the build folder; every text object must fit its box.
class WizardLanguages : public WizardDrive, public ::testing::WithParamInterface<const char*> {};

TEST_P(WizardLanguages, EveryPageFitsItsTextsAndIsDrawn) {
  const fs::path shots = fs::path(DBI_SCREENSHOTS) / GetParam();
  const std::string options = std::string("--language ") + GetParam();
  auto shot = [&](const char* name) { return "screenshot " + (shots / name).string() + "\ncheck-fit\n"; };
  const DriveResult install = Drive("wait 300\n" + shot("1-welcome.png") + "click ButtonMkay\nwait 300\n" +
                                    shot("2-target.png") + "click ButtonExit\n" + shot("3-exit-question.png") +
                                    "answer no\nclick RadioButtonChoosePathChooseManually\n"
                                    "type TextBoxPathChooseManuallyPath relative\nclick ButtonMkay\nwait 300\n" +
                                    shot("4-target-refused.png") + "click RadioButtonChoosePathRemainingOnes\n"
                                    "click ButtonMkay\n" + shot("5-installation.png") + "expect-page 5\n" +
                                    shot("6-final.png") + "click ButtonMkay\n", options);
  EXPECT_EQ(install.exitCode, 0) << install.errors;
  const DriveResult overwrite = Drive("click ButtonMkay\nclick ButtonMkay\n" + shot("7-overwrite-question.png") +
                                      "answer cancel\nclick ButtonExit\nanswer yes\n", options);
  EXPECT_EQ(overwrite.exitCode, 2) << overwrite.errors;
  const DriveResult notice = Drive(shot("8-notice.png") + "answer ok\n", options + " --resource DB01INI=");
  EXPECT_EQ(notice.exitCode, 3) << notice.errors;
  const DriveResult chooser = Drive("click ButtonMkay\nclick RadioButtonChoosePathChooseManually\n"
                                    "click ButtonChoosePathChooseManuallyBrowse\nwait 300\n" +
                                    shot("9-folder-chooser.png") + "click ButtonCancel\nclick ButtonExit\nanswer yes\n",
                                    options);
  EXPECT_EQ(chooser.exitCode, 2) << chooser.errors;
  for (const char* name : { "1-welcome.png", "5-installation.png", "7-overwrite-question.png", "8-notice.png",
                            "9-folder-chooser.png" })
    EXPECT_TRUE(fs::is_regular_file(shots / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(TextTable, WizardLanguages,
                         ::testing::Values("lang0", "lang1", "lang2", "lang3", "lang5", "lang7", "lang8", "lang9",
                                           "lang11", "lang12", "lang14"));

// A stop signal (SIGTERM, SIGINT, SIGHUP) ends the installer with the quit
// code and its folders removed: the run is stopped at a named point by its
// test hook, signalled there, then let go on.
class WizardStopSignal : public WizardDrive {
 protected:
  int DriveSignalled(const std::string& script, const char* point, int signal) {
    fs::create_directories(Temporary());
    const fs::path scriptFile = m_folder.WriteFile("signalled-" + std::to_string(++m_runs) + ".txt", script);
    const std::string run = "env -u XDG_RUNTIME_DIR -u DISPLAY WINEPREFIX=" + Quoted(Prefix().string()) +
                            " TMPDIR=" + Quoted(Temporary().string()) + " XDG_DATA_HOME=" + Quoted(DataHome().string()) +
                            " LANG=en_GB.UTF-8 LC_ALL= LC_MESSAGES= DBINSTALL_TEST_PAUSE_AT=" + point + " " +
                            Quoted(DBI_DBINSTALL_DRIVE) + " " + Quoted(scriptFile.string()) + " >/dev/null 2>&1";
    const std::string shell = run + " & pid=$!\n"
                              "while [ -d /proc/$pid ] && [ \"$(cut -d' ' -f3 /proc/$pid/stat)\" != T ]; do sleep 0.01; done\n"
                              "kill -" + std::to_string(signal) + " $pid; kill -CONT $pid; wait $pid\n";
    const fs::path shellFile = m_folder.WriteFile("signalled-" + std::to_string(m_runs) + ".sh", shell);
    const int status = std::system(("sh " + Quoted(shellFile.string())).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<fs::path> HiddenEntriesOfTheProgram() const {
    std::vector<fs::path> hidden;
    for (const auto& entry : fs::recursive_directory_iterator(Prefix() / kProgramFolder))
      if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path());
    return hidden;
  }
};

TEST_F(WizardStopSignal, DuringTheInstallationItEndsWithTwoAndLeavesNothing) {
  for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
    EXPECT_EQ(DriveSignalled("click ButtonMkay\nclick ButtonMkay\nexpect-page 5\n", "install", signal), 2)
        << strsignal(signal);
    EXPECT_TRUE(DatabaseFiles().empty()) << strsignal(signal);
    EXPECT_TRUE(HiddenEntriesOfTheProgram().empty()) << strsignal(signal) << ": no staging folder";
    EXPECT_LE(TemporaryEntries(), 1u) << strsignal(signal) << ": at most the empty private folder";
  }
}

TEST_F(WizardStopSignal, OnAPageItEndsWithTwo) {
  EXPECT_EQ(DriveSignalled("wait 1000\nexpect-page 0\nwait 1000\nexpect-page 0\n", "wizard-shown", SIGTERM), 2);
  EXPECT_LE(TemporaryEntries(), 1u);
}

}  // namespace
