// The wizard's small pieces: dates and folders as the pages show them, and
// what it tells the debug output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/services/TGeneralMod.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "tests/installer/services/FakeStartupEnvironment.h"

namespace installer {
namespace {

TEST(WizardTexts, DatabaseDatesHaveTwoDigitDayAndMonth) {
  EXPECT_EQ(FormatDatabaseDate(TDatabaseDate(2017, 3, 5)), u"05.03.2017");
  EXPECT_EQ(FormatDatabaseDate(TDatabaseDate(2018, 11, 27)), u"27.11.2018");
}

TEST(WizardTexts, TheProgramSubfolderStandsForTheProgram) {
  EXPECT_EQ(CutProgramSubfolder(u"E:\\X\\V3_I6x86\\"), u"E:\\X\\");
  EXPECT_EQ(CutProgramSubfolder(u"E:\\X\\V3_I6x86"), u"E:\\X\\");
  EXPECT_EQ(CutProgramSubfolder(u"E:\\X\\v3_i6x86\\"), u"E:\\X\\v3_i6x86\\");
  EXPECT_EQ(CutProgramSubfolder(u"E:\\X\\"), u"E:\\X\\");
}

// The forward step names itself to the debug output of the environment the
// program started in, whatever the process's own variables say.
TEST(WizardStates, TheForwardStepGoesToTheStartEnvironmentsDebugOutput) {
  testing::FakeStartupEnvironment machine;
  const std::string table = "\xEF\xBB\xBF[LANG1]\r\n22=Cancel\r\n";
  machine.resources["TXTTRANSL"] = { table.begin(), table.end() };
  const TGeneralMod module(machine);
  TFormMainDbInstall wizard(nullptr);
  machine.debugLines.clear();
  EXPECT_EQ(wizard.GetNextState(), 2);
  EXPECT_EQ(machine.debugLines, (std::vector<std::string> { "GetNextState", "GetNextState1" }));
}

}  // namespace
}  // namespace installer
