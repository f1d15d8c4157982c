/*
 * Checks the stream classes. TMemoryStream reads, writes and seeks over a byte vector, and throws
 * typed errors on bad seeks, short reads and impossible writes. TFileStream writes and opens
 * files, and its open error names the path. LoadFromStream replaces a memory stream's content with
 * a whole source. TShortStream claims a larger size than it delivers, which drives the failure
 * path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"

using namespace platform;

TEST(MemoryStream, ReadsWritesAndSeeks) {
  TMemoryStream stream;
  stream.WriteBuffer("hello", 5);
  stream.SetPosition(1);
  char buffer[8] = {};
  // Read returns the count it gave, 4 of the 8 asked from position 1, and does not throw.
  EXPECT_EQ(stream.Read(buffer, 8), 4);
  EXPECT_STREQ(buffer, "ello");
  EXPECT_EQ(stream.Remaining(), 0);
  // Seeking -2 from the end of 5 bytes lands at 3. The 3-byte write overwrites "lo" and grows the
  // stream to 6.
  stream.Seek(-2, SeekOrigin::End);
  stream.WriteBuffer("LOW", 3);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "helLOW");
  EXPECT_THROW(stream.Seek(-1, SeekOrigin::Begin), EStreamError);
  // INT64_MAX added to a size of 6 would overflow, so this seek throws. Seeking to INT64_MAX from
  // Begin succeeds, and only the write there fails, leaving the size at 6.
  EXPECT_THROW(stream.Seek(INT64_MAX, SeekOrigin::End), EStreamError);
  stream.Seek(INT64_MAX, SeekOrigin::Begin);
  EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);
  EXPECT_EQ(stream.GetSize(), 6);
}

TEST(MemoryStream, ShortReadsAndOversizedCountsThrow) {
  TMemoryStream stream(std::vector<uint8_t> { 1, 2, 3 });
  uint8_t buffer[4];
  // Unlike Read, ReadBuffer throws when fewer bytes than asked remain, here 3 of 4.
  EXPECT_THROW(stream.ReadBuffer(buffer, 4), EReadError);
  stream.SetPosition(0);
  // A count of 2^40 bytes throws EReadError, and the position stays at 0 for the read that
  // follows.
  EXPECT_THROW(stream.ReadBytes(int64_t(1) << 40), EReadError);
  EXPECT_EQ(stream.ReadBytes(2), (std::vector<uint8_t> { 1, 2 }));
}

TEST(FileStream, WritesReadsAndNamesMissingFiles) {
  const auto path = std::filesystem::temp_directory_path() / ("streams-test-" + std::to_string(::getpid()));
  {
    TFileStream file(path, FileMode::Create);
    file.WriteBuffer("abcdef", 6);
    // The sync and the end of scope leave the file closed before it is read back.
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

namespace {

// A stream that says it holds size bytes but gives only the first `gives`, as
// a file cut short while it is read does.
class TShortStream final : public TStream {
 public:
  TShortStream(int64_t size, int64_t gives) : m_size(size), m_gives(gives) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Gives at most what lies before m_gives. After a seek to the end, the position can pass
    // m_gives, for example 100000 against 70000. The clamp then turns the negative count into 0.
    const int64_t n = std::clamp<int64_t>(std::min(count, m_gives - m_position), 0, count);
    std::memset(buffer, 'x', static_cast<size_t>(n));
    m_position += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    // Sets the position from the origin with no range check.
    m_position = (origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? m_position : m_size) + offset;
    return m_position;
  }
  void SetSize(int64_t) override {}

 private:
  int64_t m_size;
  int64_t m_gives;
  int64_t m_position { 0 };
};

std::string Text(const TMemoryStream& stream) { return std::string(stream.Bytes().begin(), stream.Bytes().end()); }

}  // namespace

// Whole, from the start whatever the source's position, in chunks or not; a
// source that runs dry leaves what was loaded before.
TEST(MemoryStream, LoadsAStreamWholeOrLeavesItsBytes) {
  const std::string big(200000, 'b');
  struct TCase {
    const char* name;
    std::function<std::unique_ptr<TStream>()> source;
    std::string expected;  // what the stream holds after the load
    bool throws { false };
  };
  const std::vector<TCase> cases = {
    { "short", [] { return std::make_unique<TMemoryStream>("abc", 3); }, "abc" },
    { "empty", [] { return std::make_unique<TMemoryStream>(); }, "" },
    { "longer than a chunk", [&] { return std::make_unique<TMemoryStream>(big.data(), big.size()); }, big },
    { "cut short", [] { return std::make_unique<TShortStream>(100000, 70000); }, "before", true },
    { "cut to nothing", [] { return std::make_unique<TShortStream>(5, 0); }, "before", true },
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream("before", 6);
    stream.SetPosition(2);
    const std::unique_ptr<TStream> source = c.source();
    // Every source is left at its end first. The expected bytes therefore prove that the load
    // reads from the beginning.
    source->Seek(0, SeekOrigin::End);
    if (c.throws) EXPECT_THROW(stream.LoadFromStream(*source), EReadError);
    else stream.LoadFromStream(*source);
    EXPECT_EQ(Text(stream), c.expected);
    // A successful load resets the position to 0. A failed one keeps both the old bytes and
    // position 2.
    EXPECT_EQ(stream.GetPosition(), c.throws ? 2 : 0);
  }
  TMemoryStream self("itself", 6);
  self.SetPosition(3);
  // Loading a stream from itself keeps its bytes.
  self.LoadFromStream(self);
  EXPECT_EQ(Text(self), "itself");
}
