/*
 * Counts opens of one file through a non-blocking inotify watch. Count drains the queued events on
 * each call and adds their opens to a running total, so it reports every open since construction.
 */
#include "tests/support/OpensOfFile.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

OpensOfFile::OpensOfFile(const std::filesystem::path& file) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (m_fd < 0 || ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN) < 0)
    throw std::runtime_error("cannot watch " + file.string());
}

OpensOfFile::~OpensOfFile() { ::close(m_fd); }

int OpensOfFile::Count() {
  alignas(inotify_event) char buffer[4096];
  // Once the queue is empty the read fails with EAGAIN instead of blocking, which ends the loop.
  for (ssize_t count; (count = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->mask & IN_Q_OVERFLOW) throw std::runtime_error("too many opens to count");
      if (event->mask & IN_OPEN) ++m_count;
      at += sizeof(inotify_event) + event->len;
    }
  }
  return m_count;
}

}  // namespace testing_support
