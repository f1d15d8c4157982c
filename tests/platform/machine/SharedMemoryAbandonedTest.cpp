// Blocks whose creator was killed, and blocks that a live process still uses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/machine/FileUsers.h"
#include "platform/machine/SharedMemoryBlock.h"
#include "tests/platform/machine/SharedMemoryNames.h"

using namespace platform;

using testing_support::NameExists;
using testing_support::UniqueName;

namespace {

// How a process other than the test holds a block while the test opens it.
enum class Holder { KilledCreator, LiveOpenAndMapped, LiveMappedOnly, LiveOpenReadOnly };

// A child makes the block with "old" in it, then is killed or stays (holding
// it as asked) until the test lets it go; returns the child's pid and the pipe
// that lets it go.
std::pair<pid_t, int> StartHolder(const std::string& name, Holder holder) {
  int ready[2], release[2];
  if (::pipe(ready) != 0 || ::pipe(release) != 0) return { -1, -1 };
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    // O_EXCL makes this child the block's creator, so the test's later Open can only find a block
    // that someone else made.
    const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0) ::_exit(9);
    void* view = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) ::_exit(9);
    // Four bytes copy "old" with its closing zero, so the test can read the block back as a C
    // string.
    std::memcpy(view, "old", 4);
    // The descriptor is closed here, so the child holds the block only through its mapping.
    if (holder == Holder::LiveMappedOnly) ::close(fd);
    // This case is the reverse of the mapped-only one: the child keeps a read-only descriptor and
    // drops both its mapping and its read-write descriptor.
    if (holder == Holder::LiveOpenReadOnly) {
      const int reading = ::shm_open(("/" + name).c_str(), O_RDONLY, 0);
      if (reading < 0 || ::munmap(view, 4096) != 0) ::_exit(9);
      ::close(fd);
    }
    // The creator dies holding the block without removing its name, so the name is left with no
    // process using it.
    if (holder == Holder::KilledCreator) ::raise(SIGKILL);
    (void)!::write(ready[1], "x", 1);
    // The byte on ready tells the parent the block is held. The read on release then blocks until
    // the parent closes its end and the read sees end of file.
    char c;
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char c;
  // A killed child never writes to ready, so the parent waits for its death instead. That wait
  // also reaps it, which is why the tests skip waitpid for this case.
  if (holder == Holder::KilledCreator) ::waitpid(child, nullptr, 0);
  else (void)!::read(ready[0], &c, 1);
  ::close(ready[0]);
  return { child, release[1] };
}

}  // namespace

TEST(SharedMemoryBlock, ABlockOfAKilledRunIsMadeAnewAndOneInUseIsJoined) {
  struct Case {
    const char* name;
    Holder holder;
    SharedMemoryBlock::Outcome outcome;
    const char* content;
  } cases[] = {
    { "the creator was killed", Holder::KilledCreator, SharedMemoryBlock::Outcome::Created, "" },
    { "a live reader has it open and mapped", Holder::LiveOpenAndMapped, SharedMemoryBlock::Outcome::Joined, "old" },
    { "a live reader only maps it", Holder::LiveMappedOnly, SharedMemoryBlock::Outcome::Joined, "old" },
    { "a live reader has it open to read", Holder::LiveOpenReadOnly, SharedMemoryBlock::Outcome::Joined, "old" },
  };
  for (const Case& c : cases) {
    const std::string name = UniqueName("abandoned");
    const auto [child, release] = StartHolder(name, c.holder);
    ASSERT_GT(child, 0) << c.name;
    ASSERT_TRUE(NameExists(name)) << c.name;
    SharedMemoryBlock::Outcome outcome {};
    {
      auto block = SharedMemoryBlock::Open(name, 1024, outcome);
      ASSERT_TRUE(block) << c.name;
      EXPECT_EQ(outcome, c.outcome) << c.name;
      // A newly created block is zeroed, so its expected content is the empty string. A joined
      // block still holds the child's "old".
      EXPECT_STREQ(reinterpret_cast<const char*>(block->Bytes().data()), c.content) << c.name;
    }
    ::close(release);
    if (c.holder != Holder::KilledCreator) ::waitpid(child, nullptr, 0);
    // A joined block was made by the child, which never removes the name, so the name stays. A
    // block the test created was removed when it was destroyed.
    EXPECT_EQ(NameExists(name), c.outcome == SharedMemoryBlock::Outcome::Joined)
        << c.name << ": only the creator removes the name";
    ::shm_unlink(("/" + name).c_str());
  }
}

// The kernel's answer and the look through /proc agree on who uses a block.
TEST(SharedMemoryBlock, TheKernelAndProcAgreeWhetherABlockIsUsedElsewhere) {
  const struct {
    const char* name;
    Holder holder;
    bool used;
  } cases[] = {
    { "the creator was killed", Holder::KilledCreator, false },
    { "a live reader has it open and mapped", Holder::LiveOpenAndMapped, true },
    { "a live reader only maps it", Holder::LiveMappedOnly, true },
    { "a live reader has it open to read", Holder::LiveOpenReadOnly, true },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = UniqueName("users");
    const auto [child, release] = StartHolder(name, c.holder);
    ASSERT_GT(child, 0);
    const int fd = ::shm_open(("/" + name).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // An empty optional means the kernel gave no answer. The test counts that as a failure and
    // still checks the /proc look and the combined answer.
    const std::optional<bool> kernel = FileOpenElsewhere(fd);
    if (kernel) EXPECT_EQ(*kernel, c.used) << "the kernel's answer";
    else ADD_FAILURE() << "this kernel offers no leases on shared memory";
    EXPECT_EQ(FileSeenInProc(fd), c.used) << "the look through /proc";
    EXPECT_EQ(FileUsedElsewhere(fd), c.used);
    ::close(fd);
    ::close(release);
    if (c.holder != Holder::KilledCreator) ::waitpid(child, nullptr, 0);
    ::shm_unlink(("/" + name).c_str());
  }
}
