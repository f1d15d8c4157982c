// An entry larger than 4 GiB: sizes and positions beyond 32 bits all the way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ArchiveFixtures.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace installer::archive {
namespace {

using namespace archive_fixtures;

// 4300000000 is 5032704 more than 2^32 = 4294967296, so both the entry size and the offset of its
// tail need 64 bits.
constexpr int64_t kLargeSize = 4300000000;  // above 2^32
constexpr char kTail[] = "TAIL";

TEST(ArchiveLargeFile, AnEntryOver4GiBUnpacksWhole) {
  TTemporaryFolder work;
  // A sparse input with text at its very end packs to well under a megabyte.
  std::filesystem::create_directories(work.Path() / "src");
  {
    const int fd = open((work.Path() / "src" / "large.bin").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Writing 4 bytes at kLargeSize - 4 into a new file makes the file exactly kLargeSize long,
    // with a hole before the tail that reads back as zeros.
    ASSERT_EQ(pwrite(fd, kTail, 4, kLargeSize - 4), 4);
    close(fd);
  }
  // The archive goes to "../large.7z" relative to src, that is work/large.7z. -mx1 picks the
  // fastest level, which is enough for zeros.
  ASSERT_EQ(RunTool({ "7z", "a", "-t7z", "-ppw", "-mhe=on", "-mx1", "-bd", "-y", "../large.7z", "large.bin" },
                    work.Path() / "src"),
            0);
  // The input is removed so that the only large file left is the extracted one.
  std::filesystem::remove(work.Path() / "src" / "large.bin");

  TArc7zDecompressArchive archive(work.Path() / "large.7z");
  archive.SetPasswordText(u"pw");
  archive.ReadEntryList();
  ASSERT_EQ(archive.EntryCount(), 1);
  EXPECT_EQ(archive.EntryAt(0).UnpackedSize(), kLargeSize);
  archive.ExtractEverything(work.Path() / "out", true);

  const auto file = work.Path() / "out" / "large.bin";
  EXPECT_EQ(int64_t(std::filesystem::file_size(file)), kLargeSize);
  const int fd = open(file.c_str(), O_RDONLY);
  char tail[4] {};
  // head starts as ones, so the all-zero check below shows that pread really filled it from the
  // file.
  char head[4] { 1, 1, 1, 1 };
  EXPECT_EQ(pread(fd, tail, 4, kLargeSize - 4), 4);
  EXPECT_EQ(pread(fd, head, 4, 0), 4);
  close(fd);
  EXPECT_EQ(std::string(tail, 4), "TAIL");
  EXPECT_EQ(std::string(head, 4), std::string(4, '\0'));
}

}  // namespace
}  // namespace installer::archive
