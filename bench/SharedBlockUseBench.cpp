// Whether a shared-memory block that another descriptor holds is in use: the
// kernel's answer through a lease against a look through every process in
// /proc. Opening an existing block asks this once per block, before the
// wizard's first frame.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "bench/BenchRatios.h"
#include "platform/machine/FileUsers.h"

namespace {

// A block of this process, opened a second time the way a reader holds it.
struct HeldBlock {
  HeldBlock()
      : name("/dbi-bench-use-" + std::to_string(::getpid())),
        fd(::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600)),
        reader(::shm_open(name.c_str(), O_RDONLY, 0)) {}
  ~HeldBlock() {
    ::close(reader);
    ::close(fd);
    ::shm_unlink(name.c_str());
  }
  std::string name;
  int fd;
  int reader;
};

void Kernel(benchmark::State& state) {
  HeldBlock block;
  for (auto _ : state) {
    const std::optional<bool> used = platform::FileOpenElsewhere(block.fd);
    if (!used || !*used) state.SkipWithError("the kernel did not see the reader");
  }
}

void Proc(benchmark::State& state) {
  HeldBlock block;
  for (auto _ : state)
    if (!platform::FileSeenInProc(block.fd)) state.SkipWithError("/proc did not show the reader");
}

BENCHMARK(Kernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(Proc)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_ratios::RunAndPrintRatios(argc, argv, [](const bench_ratios::RatioReporter& report) {
    report.PrintRatio("kernel's answer / look through /proc", "Kernel", 1, "Proc", 1, 0.1);
  });
}
