#include "platform/base/ThreadPlacement.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// Enough for a woken thread to take the CPU from the worker at once; not so
// many that the worker starves beside ordinary programs that keep a CPU busy.
constexpr int kBehindSteps = 5;
constexpr int kLowestPriority = 19;

}  // namespace

void KeepThreadOffCpu(std::thread::native_handle_type thread, int cpu) {
  cpu_set_t allowed;
  if (pthread_getaffinity_np(thread, sizeof allowed, &allowed) != 0) return;
  // CPU_CLR ignores a number outside the set (the -1 of an unknown CPU too), and
  // the kernel refuses to leave a thread without a CPU, keeping its old set.
  CPU_CLR(cpu, &allowed);
  pthread_setaffinity_np(thread, sizeof allowed, &allowed);
}

void RunCurrentThreadBehindOthers() {
  // The nice value belongs to each thread on Linux: given the thread's own id,
  // it leaves the process's other threads as they are.
  const auto self = static_cast<id_t>(::gettid());
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, self);
  if (current == -1 && errno != 0) return;
  ::setpriority(PRIO_PROCESS, self, std::min(current + kBehindSteps, kLowestPriority));
}

}  // namespace platform
