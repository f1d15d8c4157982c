/*
 * Checks two thread-placement calls on helper threads. KeepThreadOffCpu drops one CPU from a
 * thread's affinity, unless that would leave none or the CPU is absent or invalid.
 * RunCurrentThreadBehindOthers raises the calling thread's nice value by five, up to 19, and
 * leaves the creating thread unchanged.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "platform/base/ThreadPlacement.h"

using namespace platform;

namespace {

// Gives the CPUs in ascending order, so the result compares directly with the case tables.
std::vector<int> CpusOf(pthread_t thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(pthread_getaffinity_np(thread, sizeof set, &set), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// Lets a waiting thread end when the case does, however the case ends.
struct TRelease {
  std::latch& Latch;
  ~TRelease() { Latch.count_down(); }
};

// On Linux, a thread id passed to getpriority reads that one thread's nice value.
int PriorityOfThisThread() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

void RunOn(pthread_t thread, const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  ASSERT_EQ(pthread_setaffinity_np(thread, sizeof set, &set), 0);
}

}  // namespace

TEST(ThreadPlacement, AThreadKeptOffACpuKeepsEveryOtherOneItHadAndNeverLosesItsLast) {
  const std::vector<int> mine = CpusOf(pthread_self());
  if (mine.size() < 2) GTEST_SKIP() << "needs two CPUs";
  const int a = mine[0];
  const int b = mine[1];
  struct Case {
    const char* name;
    std::vector<int> before;
    int keptOff;
    std::vector<int> after;
  };
  const Case cases[] = {
    { "another CPU is left", { a, b }, a, { b } },
    { "the only CPU stays", { a }, a, { a } },
    { "a CPU it does not have changes nothing", { a }, b, { a } },
    { "an unknown CPU changes nothing", { a, b }, -1, { a, b } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::latch done(1);
    // The thread waits on the latch, so it stays alive while its affinity is set and read.
    std::jthread thread([&done] { done.wait(); });
    // Declared after the thread, so it is destroyed first. It counts down even when an ASSERT
    // returns early, and the jthread's join therefore cannot hang.
    const TRelease release { done };
    RunOn(thread.native_handle(), c.before);
    KeepThreadOffCpu(thread.native_handle(), c.keptOff);
    EXPECT_EQ(CpusOf(thread.native_handle()), c.after);
  }
}

TEST(ThreadPlacement, AThreadRunBehindOthersLowersItsOwnPriorityOnlyAndNeverBelowTheLowest) {
  const int maker = PriorityOfThisThread();
  struct Case {
    const char* name;
    int before;
    int after;
  };
  // With maker at 0, the rows expect 0 to 5, then 17 to 22 capped at 19, then 19 to 19. 19 is the
  // lowest priority Linux allows.
  const Case cases[] = {
    { "five steps down", maker, std::min(maker + 5, 19) },
    { "stops at the lowest", std::max(maker, 17), 19 },
    { "stays at the lowest", 19, 19 },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int after = 0;
    std::jthread([&] {
      // The priority is set inside the new thread, so only that thread starts from c.before.
      ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), c.before), 0);
      RunCurrentThreadBehindOthers();
      after = PriorityOfThisThread();
    }).join();
    EXPECT_EQ(after, c.after);
    // The maker's priority must stay as it was.
    EXPECT_EQ(PriorityOfThisThread(), maker);
  }
}
