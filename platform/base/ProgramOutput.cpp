#include "platform/base/ProgramOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace platform {

int FinishStandardOutput(std::string_view program, int code) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return code;
  const int error = errno;
  std::fprintf(stderr, "%.*s: cannot write the output: %s\n", int(program.size()), program.data(),
               error != 0 ? std::strerror(error) : "write error");
  return 1;
}

int RunToolMain(std::string_view program, int failureCode, const std::function<int()>& body) noexcept {
  // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which the
  // writer reports by name, in place of a signal that ends the program unheard.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return body();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%.*s: %s\n", int(program.size()), program.data(), error.what());
    return failureCode;
  } catch (...) {
    std::fprintf(stderr, "%.*s: an unknown error\n", int(program.size()), program.data());
    return failureCode;
  }
}

}  // namespace platform
