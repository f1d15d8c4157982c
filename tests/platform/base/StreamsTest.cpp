#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"

using namespace platform;

TEST(MemoryStream, ReadsWritesAndSeeks) {
  TMemoryStream stream;
  stream.WriteBuffer("hello", 5);
  stream.SetPosition(1);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 8), 4);
  EXPECT_STREQ(buffer, "ello");
  EXPECT_EQ(stream.Remaining(), 0);
  stream.Seek(-2, SeekOrigin::End);
  stream.WriteBuffer("LOW", 3);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "helLOW");
  EXPECT_THROW(stream.Seek(-1, SeekOrigin::Begin), EStreamError);
  EXPECT_THROW(stream.Seek(INT64_MAX, SeekOrigin::End), EStreamError);
  stream.Seek(INT64_MAX, SeekOrigin::Begin);
  EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);
  EXPECT_EQ(stream.GetSize(), 6);
}

TEST(MemoryStream, ShortReadsAndOversizedCountsThrow) {
  TMemoryStream stream(std::vector<uint8_t> { 1, 2, 3 });
  uint8_t buffer[4];
  EXPECT_THROW(stream.ReadBuffer(buffer, 4), EReadError);
  stream.SetPosition(0);
  EXPECT_THROW(stream.ReadBytes(int64_t(1) << 40), EReadError);
  EXPECT_EQ(stream.ReadBytes(2), (std::vector<uint8_t> { 1, 2 }));
}

TEST(FileStream, WritesReadsAndNamesMissingFiles) {
  const auto path = std::filesystem::temp_directory_path() / ("streams-test-" + std::to_string(::getpid()));
  {
    TFileStream file(path, FileMode::Create);
    file.WriteBuffer("abcdef", 6);
    file.Sync();
  }
  TMemoryStream copy;
  copy.LoadFromFile(path);
  EXPECT_EQ(copy.GetSize(), 6);
  std::filesystem::remove(path);
  try {
    TFileStream missing(path, FileMode::OpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& error) {
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos);
  }
}
