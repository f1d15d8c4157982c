#include "platform/base/ProgramOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace platform {

int ReportOutputFailure(std::string_view program, int error) {
  std::fprintf(stderr, "%.*s: cannot write the output: %s\n", int(program.size()), program.data(),
               error > 0 ? std::strerror(error) : "write error");
  return 1;
}

int FlushStandardOutput() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return 0;
  return errno != 0 ? errno : -1;
}

int FinishStandardOutput(std::string_view program, int code) {
  const int error = FlushStandardOutput();
  return error == 0 ? code : ReportOutputFailure(program, error);
}

int WriteAndFinishStandardOutput(std::string_view program, std::string_view bytes, int code) {
  errno = 0;
  // The reason of a write that fails in the middle is kept: the flush after it may have nothing left to say.
  const int writeError = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : errno;
  const int error = FlushStandardOutput();
  if (writeError == 0 && error == 0) return code;
  return ReportOutputFailure(program, writeError != 0 ? writeError : error);
}

int RunToolMain(std::string_view program, int failureCode, const std::function<int()>& body) noexcept {
  // Past a file-size limit (ulimit -f) a write then fails with EFBIG, and to a
  // closed pipe with EPIPE, which the writer reports by name, in place of a
  // signal that ends the program unheard.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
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
