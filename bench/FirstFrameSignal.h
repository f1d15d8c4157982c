#pragma once

#include <unistd.h>

#include <cstdlib>

namespace bench {

// The startup benchmark names, in FIRST_FRAME_FD, the write end of a pipe it
// hands each program it times; the program writes a byte there once its first
// frame is on the server, so that the clock stops at the frame rather than at
// the program's end. Without the variable nothing is written.
inline void TellFirstFrameIsShown() {
  const char* descriptor = std::getenv("FIRST_FRAME_FD");
  if (!descriptor) return;
  [[maybe_unused]] const ssize_t written = ::write(std::atoi(descriptor), "", 1);
}

}  // namespace bench
