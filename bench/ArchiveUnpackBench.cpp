// Unpacks the full-size stand-in catalogue through MyFileOp::Extract7zArchive with
// progress bars attached, and with the 7z tool, each in a child process of its own,
// and compares wall time and peak memory.
//   archive_unpack_bench [ARCHIVE] [ROUNDS]
// The archive defaults to the one the full_size_database target makes.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ChildRun.h"
#include "installer/services/FileOpHost.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/ShellOps.h"
#include "platform/machine/DriveMap.h"

namespace {

namespace fs = std::filesystem;
using installer::ProgressBar;
using platform::UnicodeString;

// A bar as the toolkit's: stores, clamps, and counts what it is asked to show.
class CountingBar : public ProgressBar {
 public:
  void SetMin(float value) override { m_min = value; }
  void SetMax(float value) override { m_max = value; }
  // Clamps into [min, max] and counts the call even when it clamps: with 0 and 100, SetValue(150)
  // stores 100 and still adds one. If max is below min, every value becomes min.
  void SetValue(float value) override {
    m_value = std::clamp(value, m_min, std::max(m_min, m_max));
    ++updates;
  }
  float Value() const override { return m_value; }
  float Max() const override { return m_max; }
  int updates { 0 };

 private:
  float m_min { 0 };
  float m_max { 100 };
  float m_value { 0 };
};

// The machine as the installer sees it without a Wine prefix: drive Z: is "/".
class BenchHost : public installer::FileOpHost, public installer::ShellHost {
 public:
  const platform::DriveMap& Drives() const override { return m_drives; }
  std::span<const uint8_t> Resource(std::u16string_view) const override { return {}; }
  std::optional<installer::DriveSpace> QueryDriveSpace(const fs::path&) const override { return std::nullopt; }
  installer::FolderForms TempFolder() const override { return {}; }
  void ProcessMessages() override { ++messages; }
  platform::TStringList& DiagnosticLog() override { return m_log; }
  // A timed unpacking is never stopped; the archive library's threads ask all the same.
  bool StopRequested() const override { return m_stopped.load(); }
  void RequestStop() override { m_stopped.store(true); }
  UnicodeString WindowsFolder() const override { return u"Z:\\nonexistent"; }
  installer::FolderForms SystemFolder() const override {
    return { u"Z:\\nonexistent", platform::HostPath("/nonexistent") };
  }
  bool FileExists(std::u16string_view) const override { return false; }
  std::optional<UnicodeString> FileVersion(std::u16string_view) const override { return std::nullopt; }
  std::optional<UnicodeString> FileVersion(const platform::HostPath&) const override { return std::nullopt; }
  std::optional<int> RunAndWait(std::u16string_view, const std::vector<UnicodeString>&,
                                const std::function<void()>&) override {
    return std::nullopt;
  }
  std::vector<platform::ProcessInfo> Processes() const override { return {}; }
  // Counts ProcessMessages calls, printed after unpacking as message pumps.
  int messages { 0 };

 private:
  // The only drive: Z: at the host's root, so a path of the form Z:\... names the host path after
  // the colon.
  platform::DriveMap m_drives { { { 'Z', fs::path("/") } } };
  platform::TStringList m_log;
  std::atomic<bool> m_stopped { false };
};

// Makes the Windows name the drive map above resolves: the path is made absolute, prefixed with Z:
// and its slashes turned round, so "/tmp/a.7z" becomes "Z:\tmp\a.7z".
UnicodeString WindowsForm(const fs::path& hostPath) {
  UnicodeString text = u"Z:" + platform::Utf8ToUtf16(fs::absolute(hostPath).string());
  std::replace(text.begin(), text.end(), u'/', u'\\');
  return text;
}

// Runs in the child process. Its return value becomes the child's exit status, which InChild turns
// into Measure::ok, with 0 for success. Host, file operations and bars live for this one unpacking
// only.
int UnpackThroughBridge(const fs::path& archive, const fs::path& destination) {
  BenchHost host;
  installer::MyFileOp fileOp(false, host, nullptr, std::make_unique<installer::ShellOps>(host));
  CountingBar overall;
  CountingBar item;
  // With a maximum of 1e9, the overall bar keeps any value from 0 to 1e9 instead of clamping it at
  // the default 100.
  overall.SetMax(1e9f);
  const bool ok = fileOp.Extract7zArchive(WindowsForm(archive), WindowsForm(destination), &overall, &item);
  std::fprintf(stderr, "  bridge: %s, %d item bar updates, %d message pumps\n", ok ? "ok" : "FAILED", item.updates,
               host.messages);
  return ok ? 0 : 1;
}

// Sorts a copy. With an even count it returns the upper of the two middle values, so for 4 times
// it gives the third smallest. main always hands it at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path archive = argc > 1 ? fs::path(argv[1]) : fs::path(DBI_FULL_SIZE_ARCHIVE);
  // A ROUNDS that atoi reads as 0 or less, such as "abc" or "-3", still gives one timed round.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!fs::exists(archive)) {
    std::fprintf(stderr, "no archive at %s; make it with: cmake --build BUILD --target full_size_database\n",
                 archive.c_str());
    return 2;
  }
  // One scratch folder per process id, so two benches running at once do not share it.
  const fs::path work = fs::temp_directory_path() / ("dbi-unpack-bench-" + std::to_string(getpid()));
  std::printf("archive %s, %.1f MB packed, %d rounds\n", archive.c_str(), double(fs::file_size(archive)) / 1e6, rounds);
  std::vector<double> bridgeTimes;
  std::vector<double> toolTimes;
  long bridgePeak = 0;
  long toolPeak = 0;
  bool allOk = true;
  // Runs rounds + 1 times. Round 0 is measured but not kept, so ROUNDS 5 gives five timed samples
  // of each.
  for (int round = 0; round <= rounds; ++round) {
    // Cleared before and after each pair, so each unpacking writes into a folder that does not
    // exist yet.
    fs::remove_all(work);
    const bench::Measure bridge = bench::InChild([&] { return UnpackThroughBridge(archive, work / "bridge"); });
    const bench::Measure tool = bench::InChild([&] { return bench::UnpackWithTool(archive, work / "tool"); });
    fs::remove_all(work);
    // A failure counts even in the warm-up round, which is skipped below.
    allOk = allOk && bridge.ok && tool.ok;
    if (round == 0) continue;  // warms the page cache
    bridgeTimes.push_back(bridge.seconds);
    toolTimes.push_back(tool.seconds);
    // The largest peak over the kept rounds, in KiB as Measure holds it; it is divided by 1024 for
    // MB below.
    bridgePeak = std::max(bridgePeak, bridge.peakKiB);
    toolPeak = std::max(toolPeak, tool.peakKiB);
  }
  const double bridgeTime = Median(bridgeTimes);
  const double toolTime = Median(toolTimes);
  std::printf("bridge with progress: %.3f s median, peak %.1f MB\n", bridgeTime, double(bridgePeak) / 1024);
  std::printf("7z x:                 %.3f s median, peak %.1f MB\n", toolTime, double(toolPeak) / 1024);
  std::printf("time ratio %.3f (goal <= 1.05), memory difference %+.1f MB (goal <= +16)\n", bridgeTime / toolTime,
              double(bridgePeak - toolPeak) / 1024);
  if (!allOk) std::printf("SOME RUN FAILED\n");
  return allOk ? 0 : 1;
}
