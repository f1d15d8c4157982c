// dbinstall-run [--target N]
// A driver for tests: on the Wine prefix of $WINEPREFIX (else ~/.wine) it builds
// the installation engine as the wizard does, takes candidate target N (default
// 0) and runs the extract, install and fix-up steps with progress bars that have
// no window. It prints the installation log, one progress line a second and
// where each database went, and exits 0 when every step succeeded, 1 otherwise,
// and 2 when SIGTERM, SIGINT or SIGHUP stopped it (its folders removed). When
// its output cannot be written (a closed pipe, a full disk) it stops as a
// signal would stop it, says so on standard error and exits 1.
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "installer/engine/HeadlessProgress.h"
#include "installer/engine/InstallerRuntime.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/ProgramOutput.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/HoldStopSignalsFromStart.h"
#include "platform/machine/StopSignals.h"
#include "platform/machine/TestPausePoints.h"

namespace {

using installer::TDoDbInstallThings;
using platform::UnicodeString;

// The exit codes, as users and scripts see them.
constexpr int kExitInstalled = 0;
// The installation or the start-up failed, or the output could not be written.
constexpr int kExitFailed = 1;
// A signal stopped the run, as the wizard's quit ends it.
constexpr int kExitStopped = 2;
constexpr int kExitBadCommandLine = 2;

std::string Narrow(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// Standard output, where the run reports. The first write that fails asks the
// run to stop: it ends at the next safe point as a stop signal would end it,
// rather than work on unseen or die half-way.
class ReportOutput {
 public:
  void Flush() {
    if (m_error != 0) return;
    m_error = platform::FlushStandardOutput();
    if (m_error != 0 && m_host) m_host->RequestStop();
  }
  // Why the output failed (an errno value, -1 unknown); 0 while it is written.
  int Error() const { return m_error; }
  // Whether the run's host was asked to stop, as it answered when the run ended.
  bool Stopped() const { return m_stopped; }

  // The host whose stop the run asks and a failed write requests, for as long
  // as the object lives (a write that failed before asks at once); it keeps
  // the host's last answer.
  class RunHost {
   public:
    RunHost(ReportOutput& output, installer::FileOpHost& host) : m_output(output) {
      m_output.m_host = &host;
      if (m_output.m_error != 0) host.RequestStop();
    }
    ~RunHost() {
      m_output.m_stopped = m_output.m_host->StopRequested();
      m_output.m_host = nullptr;
    }
    RunHost(const RunHost&) = delete;
    RunHost& operator=(const RunHost&) = delete;

   private:
    ReportOutput& m_output;
  };

 private:
  int m_error { 0 };
  installer::FileOpHost* m_host { nullptr };
  bool m_stopped { false };
};

// What the run shows while it works: new lines of the installation log, and the
// main bar's figures once a second.
class RunReport {
 public:
  RunReport(ReportOutput& output, const installer::HeadlessProgressBar& mainBar,
            const installer::HeadlessText& activity)
      : m_output(output), m_mainBar(mainBar), m_activity(activity) {}

  void Attach(const platform::TStringList& log) { m_log = &log; }

  void Tick() {
    PrintNewLogLines();
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastProgress < std::chrono::seconds(1)) return;
    m_lastProgress = now;
    const double max = m_mainBar.Max();
    const double percent = max > 0 ? 100.0 * m_mainBar.Value() / max : 0;
    std::printf("progress: %.0f%% %s\n", percent, Narrow(m_activity.Text()).c_str());
    m_output.Flush();
  }

  void PrintNewLogLines() {
    if (!m_log) return;
    for (; m_printed < m_log->Count(); ++m_printed) std::printf("%s\n", Narrow((*m_log)[m_printed]).c_str());
    m_output.Flush();
  }

 private:
  ReportOutput& m_output;
  const installer::HeadlessProgressBar& m_mainBar;
  const installer::HeadlessText& m_activity;
  const platform::TStringList* m_log { nullptr };
  int m_printed { 0 };
  std::chrono::steady_clock::time_point m_lastProgress { std::chrono::steady_clock::now() };
};

bool ParseTarget(int argc, char** argv, size_t& target) {
  if (argc == 1) return true;
  if (argc != 3 || std::string(argv[1]) != "--target") return false;
  const std::string number = argv[2];
  if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos) return false;
  target = std::stoul(number);
  return true;
}

void PrintWhereDatabasesWent(installer::InstallerRuntime& runtime) {
  for (const auto& [type, records] : runtime.Engine().GetDatabasesByType())
    for (const installer::TDatabaseEmbedded& record : records) {
      if (record.targetFolder.empty()) continue;
      const auto& host = record.hostTargetFolder;
      std::printf("installed: %s into %s (%s)\n", Narrow(installer::DatabaseDisplayName(record)).c_str(),
                  Narrow(record.targetFolder).c_str(), host ? host->CString() : "?");
    }
}

int Run(size_t targetIndex, ReportOutput& output) {
  installer::HeadlessProgressBar mainBar, subBar;
  installer::HeadlessText activity;
  RunReport report(output, mainBar, activity);
  const platform::Environment& environment = platform::Environment::AtStartUp();
  platform::ReadTestPoints(environment);
  const std::unique_ptr<platform::Machine> machine = platform::Machine::Open(environment);
  installer::InstallerRuntime runtime(environment, *machine, { {}, nullptr, [&report] { report.Tick(); } });
  report.Attach(runtime.Module().installLog);
  TDoDbInstallThings& engine = runtime.Engine();
  installer::FileOpHost& host = engine.FileOp().Host();
  const ReportOutput::RunHost runHost(output, host);
  // The wizard's notices at start: no database inside, or the libraries not placed.
  const int notice = engine.EmbeddedDatabaseCount() < 1 ? 224 : !engine.InstallRuntimeLibraries() ? 291 : 0;
  if (notice != 0) {
    if (host.StopRequested()) return kExitStopped;  // cut short, not damaged
    std::fprintf(stderr, "dbinstall-run: %s\n", Narrow(runtime.Module().TextById(notice)).c_str());
    return kExitFailed;
  }
  std::vector<uint8_t> licence;
  engine.LoadLicenseText(licence);
  const installer::TCadAppInstalledVec candidates = engine.GetCandidateTargets();
  if (targetIndex >= candidates.size()) {
    std::fprintf(stderr, "dbinstall-run: no candidate target %zu (%zu found)\n", targetIndex, candidates.size());
    return kExitFailed;
  }
  const installer::TCadAppInstalled& target = candidates[targetIndex];
  std::printf("target: %s (product line %d)\n", Narrow(target.folder).c_str(), target.productLine);
  output.Flush();
  // The installation the way the wizard runs it once the user pressed Install.
  const bool ok = engine.InstallInto(target, &mainBar, &subBar, &activity);
  report.PrintNewLogLines();
  if (host.StopRequested()) return kExitStopped;
  std::printf("progress: %.0f%%\n", mainBar.Max() > 0 ? 100.0 * mainBar.Value() / mainBar.Max() : 0.0);
  PrintWhereDatabasesWent(runtime);
  // What the wizard's final page would say.
  if (!ok) std::printf("reason: %s\n", Narrow(runtime.Engine().FailureReason()).c_str());
  std::printf("%s\n", ok ? "result: installed" : "result: failed");
  return ok ? kExitInstalled : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  platform::InstallStopSignalHandlers();
  size_t target = 0;
  if (!ParseTarget(argc, argv, target)) {
    std::fprintf(stderr, "usage: dbinstall-run [--target N]\n");
    return kExitBadCommandLine;
  }
  ReportOutput output;
  int code = platform::RunToolMain("dbinstall-run", kExitFailed, [target, &output] { return Run(target, output); });
  if (output.Error() != 0) {
    code = platform::ReportOutputFailure("dbinstall-run", output.Error());
  } else {
    if (output.Stopped()) {
      std::printf("result: stopped by signal %d\n", platform::StopSignal());
      code = kExitStopped;
    }
    code = platform::FinishStandardOutput("dbinstall-run", code);
  }
  // The 7-Zip library may keep worker threads alive; the process ends without unwinding them.
  platform::ExitProcess(code);
}
