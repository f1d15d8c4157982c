#include <gtest/gtest.h>

#include <string>

#include "tests/support/ToolRun.h"

namespace {

using testing_support::ToolRun;

// Runs dbprobe on the prefix with the given program arguments (already quoted for the shell).
ToolRun RunProbe(const testing_support::TestPrefix& prefix, const std::string& arguments) {
  return testing_support::RunTool(DBI_DBPROBE, prefix, arguments);
}

// A 64-bit prefix with the PRO line installed for the machine, a foreign DWORD
// PATH for the main line, a REG_EXPAND_SZ folder for the kitchen line and an
// elder ranked folder of the Morvane line.
testing_support::TestPrefix MakePrefixWithInstallations() {
  return testing_support::MakePrefix()
      .WithDrive('C')
      .Win64()
      .WithFolder('C', "Cad/Pro")
      .WithFolder('C', "Kitchen")
      .WithFolder('C', "Morvane")
      .WithHklm(R"([Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS] 1700000000
"TVPRO"="Pro"
"TV"="Main"
"BR"="Kitchen"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Pro] 1700000000
"PATH"="C:\\Cad\\Pro"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Main] 1700000000
"PATH"=dword:00000007

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Kitchen] 1700000000
"PATH"=str(2):"C:\\Kitchen"
)")
      .WithHkcu(R"([Control Panel\\Desktop] 1700000000
"ScreenSaveActive"="1"

[Software\\PELVORIN\\CADTALVORA_MORVANE\\INSTALLATIONS] 1700000000
"C:\\Morvane"=hex:00,00,00,00,00,00,14,40
)");
}

}  // namespace

TEST(Dbprobe, ReportsWhatTheConfigurationModuleFound) {
  const auto prefix = MakePrefixWithInstallations();
  const ToolRun run = RunProbe(prefix, "-- '/Path: C:\\Cad\\Pro ' /product:tvpro");
  ASSERT_EQ(run.exitCode, 0);
  const std::string& out = run.output;
  EXPECT_NE(out.find("\"startupError\": null"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("currentInstallPaths": {"4": "C:\\Kitchen\\", "5": "C:\\Cad\\Pro\\"})"), std::string::npos)
      << out;
  EXPECT_NE(out.find(R"("elderInstallPaths": {"2": "C:\\Morvane\\"})"), std::string::npos) << out;
  EXPECT_NE(out.find("\"programMode\": 4"), std::string::npos);
  EXPECT_NE(out.find(R"("updatePath": "C:\\Cad\\Pro\\")"), std::string::npos);
  EXPECT_NE(out.find("\"updateProduct\": 5"), std::string::npos);
  EXPECT_NE(out.find("\"language\": \"lang1\""), std::string::npos);
  EXPECT_NE(
      out.find(R"("Registry value \"PATH\" under HKLM\\SOFTWARE\\PELVORIN\\INSTALLATIONS\\Main is not text; skipped")"),
      std::string::npos);
  EXPECT_NE(out.find(R"("Update product: CAD Talvora PRO")"), std::string::npos);
}

TEST(Dbprobe, RegistryAndDiskMayDifferInTheCaseOfAnyLetter) {
  // The value names the subkey in capitals, the key is written in small
  // letters and so is the folder, which has capitals on disk: Wine finds both.
  const auto prefix = testing_support::MakePrefix()
                          .WithDrive('C')
                          .Win64()
                          .WithFolder('C', "Școală/Έργα CAD")
                          .WithHklm(R"([Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS] 1700000000
"TVPRO"="ȘCOALĂ"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\școală] 1700000000
"PATH"="C:\\școală\\έργα cad"
)");
  const ToolRun run = RunProbe(prefix, "");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(R"("currentInstallPaths": {"5": "C:\\școală\\έργα cad\\"})"), std::string::npos)
      << run.output;
}

TEST(Dbprobe, FoldersAndKeysWineKeepsApartAreTwoInstallations) {
  // Final sigma against sigma: two keys and two folders to Wine.
  const auto prefix = testing_support::MakePrefix()
                          .WithDrive('C')
                          .Win64()
                          .WithFolder('C', "CAD/ΛΟΓΟΣ")
                          .WithFolder('C', "CAD/λογος")
                          .WithHklm(R"([Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS] 1700000000
"TVPRO"="ΛΟΓΟΣ"
"BR"="λογος"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\ΛΟΓΟΣ] 1700000000
"PATH"="C:\\CAD\\ΛΟΓΟΣ"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\λογος] 1700000000
"PATH"="C:\\CAD\\λογος"
)");
  const ToolRun run = RunProbe(prefix, "");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(R"("currentInstallPaths": {"4": "C:\\CAD\\λογος\\", "5": "C:\\CAD\\ΛΟΓΟΣ\\"})"),
            std::string::npos)
      << run.output;
}

// Two recorded folders are one installation when Wine opens one folder for
// both, and two when it opens two, whatever letters their names differ in.
TEST(Dbprobe, RecordedFoldersAreOneInstallationWhenTheyLeadToOneFolder) {
  struct Case {
    std::vector<std::string> folders;  // on the disk, below C:\M
    std::string pro, kitchen;          // the recorded PATHs, below C:\M
    std::string expected;
  } cases[] = {
    { { "Școală", "ȘCOALĂ" }, "Școală", "ȘCOALĂ", R"({"4": "C:\\M\\ȘCOALĂ\\", "5": "C:\\M\\Școală\\"})" },
    { { "Школа", "ШКОЛА" }, "Школа", "ШКОЛА", R"({"4": "C:\\M\\ШКОЛА\\", "5": "C:\\M\\Школа\\"})" },
    { { "Cad", "CAD" }, "Cad", "CAD", R"({"4": "C:\\M\\CAD\\", "5": "C:\\M\\Cad\\"})" },
    { { "Școală" }, "Școală", "școală", R"({"5": "C:\\M\\Școală\\"})" },
    { { "Cad" }, "Cad", "CAD\\\\", R"({"5": "C:\\M\\Cad\\"})" },
  };
  for (const Case& c : cases) {
    auto prefix = testing_support::MakePrefix().WithDrive('C').Win64();
    for (const std::string& folder : c.folders) prefix.WithFolder('C', "M/" + folder);
    prefix.WithHklm(R"([Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS] 1700000000
"TVPRO"="Pro"
"BR"="Kitchen"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Pro] 1700000000
"PATH"="C:\\M\\)" + c.pro +
                    R"("

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Kitchen] 1700000000
"PATH"="C:\\M\\)" + c.kitchen +
                    R"("
)");
    const ToolRun run = RunProbe(prefix, "");
    ASSERT_EQ(run.exitCode, 0) << c.kitchen;
    EXPECT_NE(run.output.find(R"("currentInstallPaths": )" + c.expected), std::string::npos) << c.kitchen << "\n"
                                                                                             << run.output;
  }
}

TEST(Dbprobe, UpdateModeAndUsage) {
  const auto prefix = testing_support::MakePrefix().WithDrive('C');
  const ToolRun update = RunProbe(prefix, "-- /update");
  ASSERT_EQ(update.exitCode, 0);
  EXPECT_NE(update.output.find("\"programMode\": 5"), std::string::npos);
  EXPECT_NE(update.output.find("\"language\": \"lang0\""), std::string::npos);
  EXPECT_NE(update.output.find("\"currentInstallPaths\": {}"), std::string::npos);
  EXPECT_EQ(RunProbe(prefix, "stray").exitCode, 2);
}
