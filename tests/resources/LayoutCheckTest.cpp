// The build's strict check of the window layouts kept in resources/: the
// system message box and a design window (checked by vgstream, whose toolkit
// start-up declares the design classes and handlers) and the folder chooser
// (checked by dbinstall-forms against the installer's classes) pass as they are, and
// a class name that no class answers stops the check at its line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct CheckRun {
  int exitCode { -1 };
  std::string errors;
};

CheckRun Check(const std::string& tool, const fs::path& layout) {
  // Font libraries keep caches to the end of a process; the check need not count them.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + tool + "' check '" + layout.string() + "' 2>&1";
  CheckRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.errors.append(buffer, count);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

struct LayoutCase {
  const char* name;
  const char* tool;
  const char* layout;  // below resources/
};

class LayoutCheck : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutCheck, PassesAsItIsAndStopsAtAnUnknownClass) {
  const fs::path source = fs::path(DBI_RESOURCES_DIR) / GetParam().layout;
  const CheckRun good = Check(GetParam().tool, source);
  EXPECT_EQ(good.exitCode, 0) << good.errors;

  std::string text = ReadText(source);
  const size_t button = text.find(": TvgButton\n");
  ASSERT_NE(button, std::string::npos);
  text.insert(button + std::string(": TvgButton").size(), "Wrong");
  const testing_support::TempFolder folder;
  const fs::path broken = folder.WriteFile(fs::path(GetParam().layout).filename(), text);
  const CheckRun bad = Check(GetParam().tool, broken);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.errors.rfind(broken.string() + ":", 0), 0u) << bad.errors;
  EXPECT_NE(bad.errors.find("Class TvgButtonWrong not found"), std::string::npos) << bad.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutCheck,
    ::testing::Values(LayoutCase { "SystemMessageBox", DBI_VGSTREAM, "toolkit/SYSTEMMESSAGEBOX.txt" },
                      LayoutCase { "BitmapEditor", DBI_VGSTREAM, "design/TVGBITMAPEDITOR.txt" },
                      LayoutCase { "FolderChooser", DBI_DBINSTALL_FORMS, "forms/FOLDERCHOOSER.txt" }),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
