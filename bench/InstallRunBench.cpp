// A whole installation of the full-size stand-in catalogue with dbinstall-run
// (built with that catalogue embedded) against unpacking the same archive with
// the 7z tool, each in a child process of its own: wall time and peak memory.
//   install_run_bench [ROUNDS]
// Make the programs first: cmake --build BUILD --target dbinstall-run-fullsize

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ChildRun.h"
#include "bench/InstallPrefix.h"
#include "installer/services/MyFileOp.h"

namespace {

namespace fs = std::filesystem;

int InstallRun(const fs::path& work, const fs::path& prefix) {
  setenv("WINEPREFIX", prefix.c_str(), 1);
  setenv("TMPDIR", (work / "temp").c_str(), 1);
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  if (!freopen("/dev/null", "w", stdout)) return 1;
  execl(DBI_INSTALL_RUN_FULLSIZE, "dbinstall-run", nullptr);
  return 127;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path archive = DBI_FULL_SIZE_ARCHIVE;
  if (!fs::exists(DBI_INSTALL_RUN_FULLSIZE) || !fs::exists(archive)) {
    std::fprintf(stderr, "make the programs first: cmake --build BUILD --target dbinstall-run-fullsize\n");
    return 2;
  }
  const fs::path work = fs::temp_directory_path() / ("dbi-install-bench-" + std::to_string(getpid()));
  fs::remove_all(work);
  const fs::path prefix = bench::MakeInstallPrefix(work);
  fs::create_directories(work / "temp");
  std::printf("archive %s, %.1f MB packed, %d rounds\n", archive.c_str(), double(fs::file_size(archive)) / 1e6, rounds);
  std::fflush(stdout);
  std::vector<double> installTimes, toolTimes, installCpu, toolCpu;
  long installPeak = 0, toolPeak = 0;
  bool allOk = true;
  for (int round = 0; round <= rounds; ++round) {
    fs::remove_all(prefix / "drive_c/Cad/Plytki");
    fs::remove_all(work / "tool");
    const bench::Measure tool = bench::InChild([&] { return bench::UnpackWithTool(archive, work / "tool"); });
    const bench::Measure install = bench::InChild([&] { return InstallRun(work, prefix); });
    allOk = allOk && install.ok && tool.ok;
    if (round == 0) continue;  // warms the page cache and places the 7-Zip library
    installTimes.push_back(install.seconds);
    toolTimes.push_back(tool.seconds);
    installCpu.push_back(install.cpuSeconds);
    toolCpu.push_back(tool.cpuSeconds);
    installPeak = std::max(installPeak, install.peakKiB);
    toolPeak = std::max(toolPeak, tool.peakKiB);
  }
  fs::remove_all(work);
  const double installTime = Median(installTimes);
  const double toolTime = Median(toolTimes);
  // The fastest round and the processor time show the cost apart from a busy machine's noise.
  auto fastest = [](const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); };
  std::printf("dbinstall-run: %.3f s median, %.3f s fastest, %.3f s processor, peak %.1f MB\n", installTime,
              fastest(installTimes), Median(installCpu), double(installPeak) / 1024);
  std::printf("7z x:          %.3f s median, %.3f s fastest, %.3f s processor, peak %.1f MB\n", toolTime,
              fastest(toolTimes), Median(toolCpu), double(toolPeak) / 1024);
  std::printf("time ratio %.3f (goal <= 1.05), memory difference %+.1f MB (goal <= +16)\n", installTime / toolTime,
              double(installPeak - toolPeak) / 1024);
  if (!allOk) std::printf("SOME RUN FAILED\n");
  return allOk ? 0 : 1;
}
