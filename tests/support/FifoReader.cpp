/*
 * Opens a FIFO for reading without blocking, so a writer that opens it later finds a reader. A
 * thread started in the constructor collects the bytes into m_bytes. Bytes and the destructor both
 * join that thread first, so m_bytes is read only after the thread has stopped.
 */
#include "tests/support/FifoReader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testing_support {

FifoReader::FifoReader(const std::filesystem::path& fifo, std::chrono::milliseconds delay)
    : m_fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  if (m_fd < 0) throw std::runtime_error("cannot open the FIFO " + fifo.string());
  m_thread = std::thread([this, delay] { Read(delay); });
}

FifoReader::~FifoReader() {
  if (m_thread.joinable()) m_thread.join();
  ::close(m_fd);
}

std::string FifoReader::Bytes() {
  if (m_thread.joinable()) m_thread.join();
  return m_bytes;
}

void FifoReader::Read(std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  char buffer[16384];
  // A FIFO whose writer has not come yet polls as empty, not as ended.
  for (pollfd ready { m_fd, POLLIN, 0 }; ::poll(&ready, 1, 20000) > 0;) {
    const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
    // EAGAIN (readable by poll but nothing to read) and EINTR retry; a count of 0 means the writer
    // closed, and other errors end the reading.
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (count <= 0) return;
    m_bytes.append(buffer, size_t(count));
  }
}

}  // namespace testing_support
