// The wizard's small pieces: dates and folders as the pages show them.
#include <string>

#include <gtest/gtest.h>

#include "installer/wizard/MainDbInstallForm.h"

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

}  // namespace
}  // namespace installer
