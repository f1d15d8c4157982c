/*
 * Tests two licence functions. SaveLicencePdf turns the RTF licence bytes into a PDF at a target
 * path and returns an empty string on success, or else an error text. PrintLicence hands a PDF
 * written in a work folder to the lp command that PATH finds, and reports the outcome as a
 * LicencePrintResult. Each test gets a fresh TempFolder from the fixture, whose SetUp switches to
 * private fonts before any PDF is drawn. The print tests put a shell script named lp first on PATH
 * through ScopedSearchPath. Afterwards they read back the arguments and the PDF copy that the
 * script left, and check that the work folder is empty again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "installer/licence/LicencePrinting.h"
#include "platform/base/SafeFiles.h"
#include "tests/support/NamesSeenInFolder.h"
#include "tests/support/PrivateFonts.h"
#include "tests/support/TempFolder.h"

namespace installer {
namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so
// content checks on it then fail rather than throw.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The licence source is LICHU.rtf in the folder named by the LICENCE_DIR macro, copied byte for
// byte into the vector that both functions take.
std::vector<uint8_t> Licence() {
  const std::string text = ReadFile(std::filesystem::path(LICENCE_DIR) / "LICHU.rtf");
  return { text.begin(), text.end() };
}

// Lists only the direct entries of the folder, hidden dot-names included, and sorts them so that
// comparisons with a literal vector do not depend on directory order.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// PATH set to one folder for as long as the object lives.
class ScopedSearchPath {
 public:
  // The old value is kept only when PATH was set, so that the destructor can tell an unset PATH
  // from one set to an empty string.
  explicit ScopedSearchPath(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("PATH")) m_old = old;
    ::setenv("PATH", folder.c_str(), 1);
  }
  // Puts back the saved PATH, or removes PATH altogether when it was unset before, so later tests
  // and child processes see the environment as it was.
  ~ScopedSearchPath() {
    if (m_old) ::setenv("PATH", m_old->c_str(), 1);
    else ::unsetenv("PATH");
  }

 private:
  // Holds no value when PATH was unset at construction.
  std::optional<std::string> m_old;
};

// A stand-in lp that records its arguments and a copy of the file it was given.
std::filesystem::path FakeLp(const testing_support::TempFolder& folder, int exitCode) {
  // PATH holds only this folder while it runs: everything else by full path.
  const std::string out = folder.Path().string();
  // The script writes each argument on its own line to args, walks the arguments so that $last
  // ends as the final one, copies that file to printed.pdf and exits with exitCode. Both outputs
  // go to the test folder, not into bin or the work folder.
  const std::filesystem::path lp = folder.WriteFile(
      "bin/lp", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + "/args'\nfor last; do :; done\n/bin/cp \"$last\" '" +
                    out + "/printed.pdf'\nexit " + std::to_string(exitCode) + "\n");
  ::chmod(lp.c_str(), 0755);
  // Returns the bin folder, which is the one folder the caller puts on PATH.
  return lp.parent_path();
}

class LicencePrinting : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::UsePrivateFonts(); }
  // A new temporary folder for each test, so file names seen by one test never come from another.
  testing_support::TempFolder folder;
};

TEST_F(LicencePrinting, SaveReplacesTheTargetWithACompletePdf) {
  // The target first holds other text, so finding a PDF header and end marker there shows the save
  // replaced the file. The Names check shows no leftover file beside it.
  const std::filesystem::path target = folder.WriteFile("out/licence.pdf", "old content");
  EXPECT_EQ(SaveLicencePdf(Licence(), target), "");
  const std::string pdf = ReadFile(target);
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  EXPECT_EQ(Names(target.parent_path()), std::vector<std::string> { "licence.pdf" });
}

// The PDF takes its name in one step, having had no name before: no moment
// of the save, not one a SIGKILL ends, leaves a file beside it. One that
// replaces a file is named beside it only for the rename.
TEST_F(LicencePrinting, ANewPdfTakesItsNameWithNoOtherOnTheWay) {
  // The case needs a file created without a name; when the platform cannot create one in this
  // folder, the test is skipped rather than failed.
  if (!platform::CreateUnnamedFile(AT_FDCWD, folder.Path()).Valid()) GTEST_SKIP() << "no unnamed files here";
  struct Case {
    const char* name;
    bool fileThere;
    size_t otherNames;  // hidden ".licence.pdf.*.tmp" names seen on the way
  } cases[] = { { "a new PDF", false, 0 }, { "a PDF that replaces a file", true, 1 } };
  // Each case saves into its own subfolder, named after the case, so NamesSeenInFolder sees only
  // the names made by that save.
  for (const Case& c : cases) {
    const std::filesystem::path out = folder.Path() / c.name;
    std::filesystem::create_directory(out);
    if (c.fileThere) folder.WriteFile(std::filesystem::path(c.name) / "licence.pdf", "old content");
    testing_support::NamesSeenInFolder seen(out);
    ASSERT_EQ(SaveLicencePdf(Licence(), out / "licence.pdf"), "") << c.name;
    std::vector<std::string> names = seen.Names();
    // std::erase returns how many entries it removed, so 1 means the final name was seen exactly
    // once. What remains are the other names seen along the way.
    EXPECT_EQ(std::erase(names, "licence.pdf"), 1u) << c.name;
    // Zero other names for a new PDF; one temporary name when an existing file is replaced.
    EXPECT_EQ(names.size(), c.otherNames) << c.name;
    for (const std::string& name : names) EXPECT_TRUE(name.starts_with(".licence.pdf.")) << c.name << ": " << name;
    EXPECT_EQ(Names(out), std::vector<std::string> { "licence.pdf" }) << c.name;
    EXPECT_TRUE(ReadFile(out / "licence.pdf").starts_with("%PDF-")) << c.name;
  }
}

TEST_F(LicencePrinting, SaveIntoAMissingFolderFailsAndWritesNothing) {
  // The parent folder of the target does not exist, so the save must return a non-empty error.
  const std::string error = SaveLicencePdf(Licence(), folder.Path() / "missing" / "licence.pdf");
  EXPECT_NE(error, "");
  // The save must not create the missing folder or any stray file in the test folder.
  EXPECT_TRUE(Names(folder.Path()).empty());
}

TEST_F(LicencePrinting, HandsThePdfToLpWithoutAShellAndRemovesIt) {
  const std::filesystem::path work = folder.Path() / "work";
  std::filesystem::create_directory(work);
  const ScopedSearchPath path(FakeLp(folder, 0));
  int pumps = 0;
  // The title holds shell syntax. It may only reach lp as one literal argument; if a shell ever
  // parsed it, the command in it would run.
  EXPECT_EQ(PrintLicence(Licence(), "Licence; rm -rf $HOME", work, [&] { ++pumps; }), LicencePrintResult::Printed);
  const std::string args = ReadFile(folder.Path() / "args");
  // Expected arguments, one per line: -t, the title unchanged, --, then the PDF path, which begins
  // with the work folder and licence-.
  EXPECT_TRUE(args.starts_with("-t\nLicence; rm -rf $HOME\n--\n" + (work / "licence-").string())) << args;
  EXPECT_TRUE(ReadFile(folder.Path() / "printed.pdf").starts_with("%PDF-"));
  // After a successful print the PDF written in the work folder is removed.
  EXPECT_TRUE(Names(work).empty());
}

TEST_F(LicencePrinting, ReportsAFailingLpAndAMissingOne) {
  const std::filesystem::path work = folder.Path() / "work";
  std::filesystem::create_directory(work);
  {
    // The script exits with 1, which must be reported as Failed. The inner block restores PATH
    // before the next PATH is set.
    const ScopedSearchPath path(FakeLp(folder, 1));
    EXPECT_EQ(PrintLicence(Licence(), "Licence", work, {}), LicencePrintResult::Failed);
  }
  // PATH names a folder that does not exist, so no lp can be found and the result must be
  // NoPrintCommand.
  const ScopedSearchPath path(folder.Path() / "nothing-here");
  EXPECT_EQ(PrintLicence(Licence(), "Licence", work, {}), LicencePrintResult::NoPrintCommand);
  // Neither the failed nor the missing command leaves a PDF behind in the work folder.
  EXPECT_TRUE(Names(work).empty());
}

}  // namespace
}  // namespace installer
