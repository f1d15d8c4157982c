#include "platform/base/ThreadPlacement.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

void KeepThreadOffCpu(std::thread::native_handle_type thread, int cpu) {
  cpu_set_t allowed;
  if (pthread_getaffinity_np(thread, sizeof allowed, &allowed) != 0) return;
  // CPU_CLR ignores a number outside the set (the -1 of an unknown CPU too), and
  // the kernel refuses to leave a thread without a CPU, keeping its old set.
  CPU_CLR(cpu, &allowed);
  pthread_setaffinity_np(thread, sizeof allowed, &allowed);
}

}  // namespace platform
