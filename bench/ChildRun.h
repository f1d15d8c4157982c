#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "installer/services/MyFileOp.h"
#include "platform/base/UnicodeText.h"

namespace bench {

// What one run in a child process cost: wall and processor time, and the peak
// memory of the child and of the processes it waited for.
struct Measure {
  double seconds;
  double cpuSeconds;
  long peakKiB;
  bool ok;
};

template <class Job>
Measure InChild(Job job) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) _exit(job());
  int status = 0;
  rusage usage {};
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return { seconds, cpu, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0 };
}

// Unpacks the archive with the 7z tool, the yardstick of the unpacking benchmarks.
inline int UnpackWithTool(const std::filesystem::path& archive, const std::filesystem::path& destination) {
  int input[2];
  if (pipe(input) != 0) return 1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(input[0], 0);
    close(input[1]);
    const std::string output = "-o" + destination.string();
    execlp("7z", "7z", "x", "-bd", "-y", "-bso0", "-bsp0", output.c_str(), archive.c_str(), nullptr);
    _exit(127);
  }
  close(input[0]);
  // The password travels on a pipe, never on a command line.
  const std::string password = platform::Utf16ToUtf8(installer::MyFileOp::ArchivePassword()) + "\n";
  (void)!write(input[1], password.data(), password.size());
  close(input[1]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace bench
