// The wizard's small pieces: dates and folders as the pages show them, what
// it tells the debug output, and the watch on the run's stop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/services/TGeneralMod.h"
#include "installer/wizard/DbInstallMain.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "installer/wizard/Pictures.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "scene/drawing/codecs/ImageCodecs.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgImage.h"
#include "tests/installer/services/FakeStartupEnvironment.h"
#include "tests/installer/support/TestFileOpHost.h"

namespace installer {
namespace {

// Pictures decoded on their own thread reach the right image; a missing or
// unreadable one leaves its image as it was.
TEST(WizardPictures, DecodedAheadEachImageGetsItsOwnPictureOrKeepsWhatItHad) {
  const uint32_t pixels[] = { 0xFF102030, 0x80FFFFFF };
  std::vector<uint8_t> png;
  ASSERT_TRUE(bool(scene::EncodePng({ pixels, 2, 1 }, png)));
  testing::TestFileOpHost host(testing_support::MakePrefix());
  host.resources["PICTWO"] = png;
  host.AddResource("PICBROKEN", "not a picture");
  const PictureSlot slots[] = { { u"Broken", u"PICBROKEN" }, { u"Two", u"PICTWO" }, { u"Missing", u"PICMISSING" } };
  const struct {
    int32_t Width;
    uint32_t FirstPixel;
  } expected[] = { { 3, 0 }, { 2, pixels[0] }, { 3, 0 } };

  DecodedPictures pictures(host, slots);
  std::vector<scene::TvgRawImage> decoded = pictures.Take();
  ASSERT_EQ(decoded.size(), std::size(slots));
  for (size_t i = 0; i < decoded.size(); ++i) {
    scene::TvgImage image(nullptr);
    image.GetBitmap()->SetSize(3, 3);
    ShowPicture(image, std::move(decoded[i]));
    EXPECT_EQ(image.GetBitmap()->GetWidth(), expected[i].Width) << i;
    EXPECT_EQ(image.GetBitmap()->GetPixels(0, 0), expected[i].FirstPixel) << i;
  }
}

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

// The stop watch asks the run's host, as the engine does: a stop the host
// answers ends the program with the quit code at the watch's next look, and
// without one the program goes on (to the exit code of the case's end).
TEST(WizardStopWatch, EndsTheProgramWithTheQuitCodeWhenTheHostAnswersAStop) {
  constexpr int kWentOn = 7;
  for (const bool stop : { false, true }) {
    EXPECT_EXIT(
        {
          testing::TestFileOpHost host(testing_support::MakePrefix());
          platform::HeadlessWindowSystem system;
          scene::TApplication application(system);
          const StopWatch watch(application, host);
          if (stop) host.RequestStop();
          system.Advance(1000);
          system.ProcessMessages();
          std::_Exit(kWentOn);
        },
        ::testing::ExitedWithCode(stop ? kExitQuit : kWentOn), "")
        << "stop " << stop;
  }
}

}  // namespace
}  // namespace installer
