#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace testing_support {

// The reading end of a FIFO, open from the start, so that a writer that
// opens the FIFO later always finds a reader; a thread takes the bytes,
// beginning only after `delay` (a slow reader), until the writer has closed
// its end or nothing came for 20 s.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& fifo, std::chrono::milliseconds delay = {});
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Waits for the reader's end and gives what it read.
  std::string Bytes();

 private:
  void Read(std::chrono::milliseconds delay);

  int m_fd { -1 };
  std::string m_bytes;
  std::thread m_thread;
};

}  // namespace testing_support
