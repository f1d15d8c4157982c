#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace testing_support {

// A block name of this test process alone.
inline std::string UniqueName(const char* what) {
  return std::string("dbi-test-") + what + "-" + std::to_string(::getpid());
}

inline bool NameExists(const std::string& name) {
  const int fd = ::shm_open(("/" + name).c_str(), O_RDONLY, 0);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

}  // namespace testing_support
