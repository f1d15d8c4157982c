/*
 * Checks the catalogue option of the DBI_DBPROBE tool against a Wine test prefix that holds two
 * registered installations. Each case runs the tool through RunTool with one argument string and
 * looks in its JSON output for the exact pretty-printed candidates array, followed by the closing
 * brace. A run without a catalogue must print no candidates at all, and malformed catalogue
 * arguments must end with exit code 2.
 */
#include <gtest/gtest.h>

#include "tests/installer/app/EngineMachine.h"
#include "tests/installer/app/ToolRun.h"

using namespace installer::testing;

namespace {

// A 64-bit prefix with CAD Talvora too old in the old layout at C:\One and CAD
// Brisenko current in the new layout at C:\Br, and Z: at the root folder as
// Wine maps it.
testing_support::TestPrefix MakePrefixWithTwoInstallations() {
  auto prefix = testing_support::MakePrefix().WithDrive('C').WithDriveAt('Z', "/").Win64();
  // Both installations are registered under Wow6432Node, the HKLM view for 32-bit programs on
  // 64-bit Windows; each value under INSTALLATIONS names a subkey whose PATH gives the folder.
  prefix.WithFile('C', "One/CadTalvora.exe", PeFile(u"2.0.3.0"))
      .WithFile('C', "One/Quistor.dll", PeFile(u"5.9.0.0"))
      .WithFile('C', "One/mireth.dll", PeFile(u"2.0.3.0"))
      .WithFile('C', "Br/V3_I6x86/CADBrisenko.exe", PeFile(u"7.1.0.0"))
      .WithFile('C', "Br/V3_I6x86/Quistor.dll", PeFile(u"7.0.0.0"))
      .WithFile('C', "Br/V3_I6x86/mireth.dll", PeFile(u"3.0.0.0"))
      .WithHklm(R"([Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS] 1700000000
"TV"="One"
"BR"="Br"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\One] 1700000000
"PATH"="C:\\One"

[Software\\Wow6432Node\\PELVORIN\\INSTALLATIONS\\Br] 1700000000
"PATH"="C:\\Br"
)");
  return prefix;
}

}  // namespace

TEST(DbprobeCatalogue, CandidatesFollowTheCatalogueGiven) {
  const auto prefix = MakePrefixWithTwoInstallations();
  const std::string one = R"({"productLine": 1, "folder": "C:\\One\\", "programVersionText": "2.0"})";
  const std::string br = R"({"productLine": 4, "folder": "C:\\Br\\", "programVersionText": "7.1"})";
  struct Case {
    const char* arguments;
    // The exact text expected after "candidates": each entry on its own line indented by four
    // spaces, the closing bracket indented by two, and an empty result written as "[]".
    std::string candidates;
  } cases[] = {
      {"--catalogue TILES", "[\n    " + one + ",\n    " + br + "\n  ]"},
      {"--catalogue TILES:formatfdb", "[\n    " + br + "\n  ]"},
      {"--catalogue WALLS --catalogue TILES:formatfdb", "[\n    " + br + "\n  ]"},
      {"--catalogue CABINETS", "[\n    " + br + "\n  ]"},
      {"--catalogue none", "[]"},
      {"--catalogue TILES:formatfdb -- /path:C:\\\\One /product:TV",
       "[\n    {\"productLine\": 1, \"folder\": \"C:\\\\One\\\\\", \"programVersionText\": \"2.0\"},\n    " + br + "\n  ]"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(DBI_DBPROBE, prefix, c.arguments);
    ASSERT_EQ(run.exitCode, 0) << c.arguments;
    EXPECT_NE(run.output.find("\"startupError\": null"), std::string::npos) << run.output;
    // The trailing "\n}\n" makes candidates the last member of the output object.
    EXPECT_NE(run.output.find("\"candidates\": " + c.candidates + "\n}\n"), std::string::npos) << c.arguments << "\n" << run.output;
  }
  const ToolRun plain = RunTool(DBI_DBPROBE, prefix, "");
  EXPECT_EQ(plain.output.find("candidates"), std::string::npos) << "only with a catalogue";
  EXPECT_TRUE(plain.output.ends_with("]\n}\n")) << plain.output;
  // These are rejected in turn: an unknown suffix after the colon, a missing value, and a stray
  // word after the value.
  for (const char* bad : {"--catalogue TILES:fdb", "--catalogue", "--catalogue TILES stray"})
    EXPECT_EQ(RunTool(DBI_DBPROBE, prefix, bad).exitCode, 2) << bad;
}
