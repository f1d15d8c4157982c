#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/machine/SharedMemoryBlock.h"
#include "tests/platform/machine/SharedMemoryNames.h"

using namespace platform;

using testing_support::NameExists;
using testing_support::UniqueName;

TEST(SharedMemoryBlock, CreatorMakesAPrivateZeroedBlockAndRemovesTheName) {
  const std::string name = UniqueName("create");
  SharedMemoryBlock::Outcome outcome {};
  {
    auto block = SharedMemoryBlock::Open(name, 1024, outcome);
    ASSERT_TRUE(block);
    EXPECT_EQ(outcome, SharedMemoryBlock::Outcome::Created);
    EXPECT_EQ(block->Bytes().size(), 1024u);
    EXPECT_TRUE(std::all_of(block->Bytes().begin(), block->Bytes().end(), [](uint8_t b) { return b == 0; }));
    struct stat info {};
    const int fd = ::shm_open(("/" + name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ::fstat(fd, &info);
    ::close(fd);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(NameExists(name));
}

TEST(SharedMemoryBlock, JoinsALargeEnoughBlockAndSkipsASmallOne) {
  const std::string name = UniqueName("join");
  SharedMemoryBlock::Outcome outcome {};
  auto reader = SharedMemoryBlock::Open(name, 4096, outcome);
  ASSERT_TRUE(reader);
  std::memcpy(reader->Bytes().data(), "reader's data", 14);
  auto joined = SharedMemoryBlock::Open(name, 1024, outcome);
  ASSERT_TRUE(joined);
  EXPECT_EQ(outcome, SharedMemoryBlock::Outcome::Joined);
  EXPECT_FALSE(joined->Created());
  EXPECT_STREQ(reinterpret_cast<const char*>(joined->Bytes().data()), "reader's data");
  EXPECT_FALSE(SharedMemoryBlock::Open(name, 8192, outcome));  // would read past the end: SIGBUS
  EXPECT_EQ(outcome, SharedMemoryBlock::Outcome::TooSmall);
  joined.reset();
  EXPECT_TRUE(NameExists(name));  // only the creator removes the name
}

// A block name is one plain name. The C library refuses a slash inside a name
// but drops leading ones, so "/name" would open the object "name": that one
// only this refusal keeps out.
TEST(SharedMemoryBlock, ANameWithASlashIsRefused) {
  const std::string name = UniqueName("slash");
  SharedMemoryBlock::Outcome outcome {};
  EXPECT_FALSE(SharedMemoryBlock::Open("/" + name, 16, outcome));
  EXPECT_EQ(outcome, SharedMemoryBlock::Outcome::Failed);
  EXPECT_FALSE(NameExists(name));
}

// A block of the same name that another user made is never joined, even by
// root, whom its permissions would let in.
TEST(SharedMemoryBlock, ABlockOfAnotherUserIsForeign) {
  const std::string name = UniqueName("foreign");
  const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  const uid_t stranger = ::geteuid() + 1000;
  const bool handedOver = ::ftruncate(fd, 4096) == 0 && ::fchown(fd, stranger, stranger) == 0;
  ::close(fd);
  if (!handedOver) {
    ::shm_unlink(("/" + name).c_str());
    GTEST_SKIP() << "cannot give a block to another user here";
  }
  SharedMemoryBlock::Outcome outcome {};
  EXPECT_FALSE(SharedMemoryBlock::Open(name, 1024, outcome));
  EXPECT_EQ(outcome, SharedMemoryBlock::Outcome::Foreign);
  EXPECT_TRUE(NameExists(name)) << "a stranger's block is left alone";
  ::shm_unlink(("/" + name).c_str());
}

// The creator names the object before it sizes it; a joiner in between waits
// for the size instead of taking the block for a small one.
TEST(SharedMemoryBlock, AJoinerWaitsForABlockBeingSized) {
  const std::string name = UniqueName("sizing");
  const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  std::thread creator([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(::ftruncate(fd, 4096), 0);
  });
  SharedMemoryBlock::Outcome outcome {};
  auto joined = SharedMemoryBlock::Open(name, 1024, outcome);
  creator.join();
  ::close(fd);
  ::shm_unlink(("/" + name).c_str());
  EXPECT_TRUE(joined);
  EXPECT_EQ(outcome, SharedMemoryBlock::Outcome::Joined);
}

TEST(SharedMemoryBlock, ASecondProcessReadsWhatWasWritten) {
  const std::string name = UniqueName("share");
  SharedMemoryBlock::Outcome outcome {};
  auto block = SharedMemoryBlock::Open(name, 1024, outcome);
  ASSERT_TRUE(block);
  std::memcpy(block->Bytes().data(), "200\0", 4);
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::shm_open(("/" + name).c_str(), O_RDONLY, 0);
    if (fd < 0) ::_exit(2);
    void* view = ::mmap(nullptr, 1024, PROT_READ, MAP_SHARED, fd, 0);
    ::_exit(view != MAP_FAILED && std::strcmp(static_cast<const char*>(view), "200") == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SharedMemoryBlock, ExitProcessRemovesTheNamesOfTheBlocksWeMade) {
  const std::string name = UniqueName("exit");
  const pid_t child = ::fork();
  if (child == 0) {
    SharedMemoryBlock::Outcome outcome {};
    auto block = SharedMemoryBlock::Open(name, 64, outcome);
    if (!block) ::_exit(9);
    ExitProcess(3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_FALSE(NameExists(name));
}
