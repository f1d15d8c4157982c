#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/ExitCleanup.h"
#include "platform/machine/PrivateFolders.h"
#include "platform/machine/SharedMemoryBlock.h"
#include "tests/platform/machine/SharedMemoryNames.h"
#include "tests/support/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Registration {
  char name;
  ExitCleanupCost cost;
};

// Registers the removals in order in a child that then exits, each writing its
// name to a pipe as it runs; gives the names in the order they ran. With
// `stopSeen` the child first runs the quick ones as a stopped run does, and
// writes '|' before it exits.
std::string ExitOrder(const std::vector<Registration>& registrations, bool stopSeen = false) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    std::vector<std::unique_ptr<ExitCleanup>> cleanups;
    for (const Registration& registration : registrations)
      cleanups.push_back(std::make_unique<ExitCleanup>(
          [name = registration.name, out = ends[1]] { (void)!::write(out, &name, 1); }, registration.cost));
    if (stopSeen) {
      RunQuickExitCleanups();
      (void)!::write(ends[1], "|", 1);
    }
    ExitProcess(0);
  }
  ::close(ends[1]);
  std::string order;
  char name = 0;
  while (::read(ends[0], &name, 1) == 1) order += name;
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  return order;
}

}  // namespace

TEST(ExitCleanup, QuickerRemovalsRunBeforeSlowerOnesEachNewestFirst) {
  constexpr auto instant = ExitCleanupCost::Instant;
  constexpr auto quick = ExitCleanupCost::Quick;
  constexpr auto slow = ExitCleanupCost::Slow;
  struct Case {
    std::vector<Registration> registrations;
    const char* order;
  } cases[] = {
    { { { 'a', quick }, { 'b', quick }, { 'c', quick } }, "cba" },
    { { { 'a', quick }, { 'S', slow }, { 'b', quick } }, "baS" },
    { { { 'S', slow }, { 'T', slow }, { 'a', quick } }, "aTS" },
    { { { 'i', instant }, { 'a', quick }, { 'S', slow }, { 'j', instant } }, "jiaS" },
    { { { 'S', slow } }, "S" },
    { {}, "" },
  };
  for (const Case& c : cases) EXPECT_EQ(ExitOrder(c.registrations), c.order);
}

// A run that has seen its stop removes the quick ones at once; its exit then
// runs only the slow ones, none twice.
TEST(ExitCleanup, QuickRemovalsRunOnceWhenAStopIsSeenAndTheSlowOnesAtTheExit) {
  constexpr auto quick = ExitCleanupCost::Quick;
  constexpr auto slow = ExitCleanupCost::Slow;
  EXPECT_EQ(ExitOrder({ { 'a', quick }, { 'S', slow }, { 'b', quick }, { 'T', slow } }, true), "ba|TS");
  EXPECT_EQ(ExitOrder({ { 'i', ExitCleanupCost::Instant }, { 'a', quick }, { 'S', slow } }, true), "ia|S");
  EXPECT_EQ(ExitOrder({ { 'S', slow } }, true), "|S");
  EXPECT_EQ(ExitOrder({ { 'a', quick } }, true), "a|");
}

// A run killed while it deletes a large tree at its exit (a shutdown's kill
// that follows its stop signal) has already removed its private folder.
TEST(ExitCleanup, ARunKilledInItsSlowRemovalHasDoneTheQuickOnes) {
  const testing_support::TempFolder base;
  const fs::path shared = base.Path() / "dbinstall";
  const pid_t child = ::fork();
  if (child == 0) {
    auto folder = SharedPrivateFolder::Open(shared);
    if (!folder) ::_exit(9);
    auto run = RunFolder::Create(folder->Path());
    if (!run) ::_exit(9);
    std::ofstream(run->Path() / "DB01FULL.7z") << "the archive copy";
    const ExitCleanup killedWhileDeleting([] { ::raise(SIGKILL); }, ExitCleanupCost::Slow);
    ExitProcess(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_FALSE(fs::exists(shared)) << "the archive copy and its folder outlived the run";
}

// The progress blocks come first, the archive copy after them (the run makes
// them in that order): a run killed while it deletes the archive copy at its
// exit has already let its blocks go.
TEST(ExitCleanup, ARunKilledWhileItRemovesItsArchiveCopyHasLetItsBlocksGo) {
  const std::string name = testing_support::UniqueName("exit-order");
  const pid_t child = ::fork();
  if (child == 0) {
    SharedMemoryBlock::Outcome outcome {};
    const auto block = SharedMemoryBlock::Open(name, 64, outcome);
    if (!block) ::_exit(9);
    const ExitCleanup killedWhileDeletingTheCopy([] { ::raise(SIGKILL); });
    ExitProcess(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const bool left = testing_support::NameExists(name);
  if (left) ::shm_unlink(("/" + name).c_str());
  EXPECT_FALSE(left) << "the progress block outlived the run";
}
