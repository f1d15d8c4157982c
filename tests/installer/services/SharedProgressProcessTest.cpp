#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "installer/services/MachineFileOpHost.h"
#include "installer/services/SharedProgressBlocks.h"

using namespace installer;

namespace {

// The machine's POSIX blocks under names of this test run only, so that tests
// running side by side never share a block.
SharedMemoryOpener OpenerWithSuffix(const std::string& suffix) {
  SharedMemoryOpener machine = MachineSharedMemoryOpener();
  return [machine, suffix](const std::string& name, size_t size) { return machine(name + suffix, size); };
}

}  // namespace

TEST(SharedProgress, ASecondProcessReadsTheFigures) {
  const std::string suffix = "-test-" + std::to_string(getpid());
  SharedProgressBlocks installer(OpenerWithSuffix(suffix));
  ASSERT_TRUE(installer.DbInstall().IsOpen());
  installer.SetTotals(200, 50, u"Installing Fendrell");
  installer.Report(50, u"", true);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The reading process joins the blocks the installer made and reports what it sees.
    close(pipeFds[0]);
    SharedProgressBlocks reader(OpenerWithSuffix(suffix));
    char total[256] {}, base[256] {}, text[1024] {};
    uint8_t percent = 0;
    reader.DbInstall().Rewind();
    reader.DbInstall().Read(total, sizeof total);
    reader.DbInstall().Read(base, sizeof base);
    reader.UpdateProgress().Rewind();
    reader.UpdateProgress().Read(&percent, 1);
    reader.UpdateProgress().Read(text, sizeof text);
    const std::string seen = std::string(total) + "|" + base + "|" + std::to_string(percent) + "|" + text;
    (void)!write(pipeFds[1], seen.data(), seen.size());
    _exit(0);
  }
  close(pipeFds[1]);
  char buffer[2048] {};
  size_t length = 0;
  for (ssize_t count; (count = read(pipeFds[0], buffer + length, sizeof buffer - 1 - length)) > 0;)
    length += size_t(count);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(std::string(buffer, length), "200|100|50|Installing Fendrell");
}
