#pragma once

// A console reporter that also keeps each run's CPU time per iteration, so that a benchmark
// can print how one case compares with another once all have run. With repetitions the
// least time of each case counts: on a loaded machine the others mostly measure the load.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bench_ratios {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
        Keep(m_seconds, run.benchmark_name(), run.GetAdjustedCPUTime() / ToUnits(run.time_unit));
        Keep(m_manualSeconds, run.benchmark_name(), run.GetAdjustedRealTime() / ToUnits(run.time_unit));
      }
    ConsoleReporter::ReportRuns(runs);
  }

  // Seconds per iteration of a run by its full name ("BM_Add/1000"); -1 when it did not run.
  double Seconds(const std::string& name) const {
    const auto found = m_seconds.find(name);
    return found == m_seconds.end() ? -1 : found->second;
  }

  // The time a run with UseManualTime gave per iteration; -1 when it did not run.
  double ManualSeconds(const std::string& name) const {
    const auto found = m_manualSeconds.find(name);
    return found == m_manualSeconds.end() ? -1 : found->second;
  }

  // Prints big / small, each divided by its scale (items, lines) first, against the goal.
  void PrintRatio(const std::string& what, const std::string& big, double bigScale, const std::string& small,
                  double smallScale, double goal) const {
    const double a = Seconds(big), b = Seconds(small);
    if (a < 0 || b <= 0) {
      std::printf("%-44s not measured\n", what.c_str());
      return;
    }
    const double ratio = (a / bigScale) / (b / smallScale);
    std::printf("%-44s %7.2f  (goal <= %.2f)%s\n", what.c_str(), ratio, goal, ratio <= goal ? "" : "  MISSED");
  }

 private:
  static void Keep(std::map<std::string, double>& times, const std::string& name, double seconds) {
    const auto [kept, fresh] = times.emplace(name, seconds);
    if (!fresh && seconds < kept->second) kept->second = seconds;
  }
  static double ToUnits(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e9;
      case benchmark::kMicrosecond: return 1e6;
      case benchmark::kMillisecond: return 1e3;
      default: return 1;
    }
  }

  std::map<std::string, double> m_seconds;
  std::map<std::string, double> m_manualSeconds;
};

// What a case's runs are named with repetitions: "BM_Add/1000" + RepeatsSuffix(3).
inline std::string RepeatsSuffix(int repetitions) { return "/repeats:" + std::to_string(repetitions); }

// This thread's page faults so far: a page a case touches fresh costs one.
inline long ThreadPageFaults() {
  rusage usage {};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// CPU seconds of this thread: the machine may be busy with others.
inline double ThreadSeconds() {
  timespec now {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The median of some values; 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Prints the median of some times in seconds, in milliseconds, against a goal.
inline void PrintMedianMilliseconds(const std::string& what, const std::vector<double>& seconds,
                                    double goalMilliseconds) {
  if (seconds.empty()) {
    std::printf("%-44s not measured\n", what.c_str());
    return;
  }
  const double milliseconds = Median(seconds) * 1e3;
  std::printf("%-44s %7.2f ms  (goal <= %.0f ms)%s  median of %zu\n", what.c_str(), milliseconds, goalMilliseconds,
              milliseconds <= goalMilliseconds ? "" : "  MISSED", seconds.size());
}

// The ratios of two pieces of work timed in turn within each iteration of one
// case. The machine's speed drifts over the seconds between two cases run one
// after the other; within an iteration both meet the same speed, and the
// median of the iterations is printed.
class RatiosInTurn {
 public:
  void Keep(double numeratorSeconds, double denominatorSeconds) {
    if (numeratorSeconds > 0 && denominatorSeconds > 0) m_ratios.push_back(numeratorSeconds / denominatorSeconds);
  }

  // Runs the two pieces of work one after the other and keeps their ratio.
  void TimeInTurn(const std::function<void()>& numerator, const std::function<void()>& denominator) {
    const double began = ThreadSeconds();
    numerator();
    const double between = ThreadSeconds();
    denominator();
    Keep(between - began, ThreadSeconds() - between);
  }

  void Print(const std::string& what, double goal) const {
    if (m_ratios.empty()) {
      std::printf("%-44s not measured\n", what.c_str());
      return;
    }
    const double ratio = Median(m_ratios);
    std::printf("%-44s %7.2f  (goal <= %.2f)%s  in turn, median of %zu\n", what.c_str(), ratio, goal,
                ratio <= goal ? "" : "  MISSED", m_ratios.size());
  }

 private:
  std::vector<double> m_ratios;
};

// A reporter of our own is not told of --benchmark_color, so it is read here
// before Google Benchmark takes it off the command line; as there, "auto" (the
// default) means colour on a terminal only.
inline benchmark::ConsoleReporter::OutputOptions ConsoleOptions(int argc, char** argv) {
  constexpr std::string_view kFlag = "--benchmark_color=";
  std::string_view colour = "auto";
  for (int i = 1; i < argc; ++i)
    if (const std::string_view arg = argv[i]; arg.starts_with(kFlag)) colour = arg.substr(kFlag.size());
  const bool wanted =
      colour == "auto" ? isatty(STDOUT_FILENO) != 0 : colour == "true" || colour == "yes" || colour == "1";
  return wanted ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular;
}

// The main of a benchmark that prints ratios: runs the benchmarks the command
// line selects, then hands their times to `printRatios`.
inline int RunAndPrintRatios(int argc, char** argv, const std::function<void(const RatioReporter&)>& printRatios) {
  RatioReporter report(ConsoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&report);
  printRatios(report);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_ratios
