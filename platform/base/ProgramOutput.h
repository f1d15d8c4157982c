#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Says "program: cannot write the output: reason" on standard error (the
// reason from `error`, an errno value; "write error" for -1) and gives exit code 1.
int ReportOutputFailure(std::string_view program, int error);

// Flushes standard output: 0 when all it holds was written, else why not (an
// errno value; -1 when the stream failed earlier and no reason is left).
int FlushStandardOutput();

// Ends a command-line program's output: flushes standard output and, when what
// it printed could not all be written (a full disk, a closed pipe), says so on
// standard error and gives exit code 1 in place of `code`.
int FinishStandardOutput(std::string_view program, int code);

// Writes `bytes` to standard output, then ends it as FinishStandardOutput does,
// naming the reason of a write that failed part-way.
int WriteAndFinishStandardOutput(std::string_view program, std::string_view bytes, int code);

// The one way a command-line tool's main ends: gives what `body` returns, or,
// when an exception leaves it, says "program: message" on standard error and
// gives the tool's failure code. No tool ends by an uncaught exception, nor by
// SIGXFSZ or SIGPIPE: a write past the file-size limit fails as on a full
// disk, and one to a closed pipe fails with EPIPE.
int RunToolMain(std::string_view program, int failureCode, const std::function<int()>& body) noexcept;

}  // namespace platform
