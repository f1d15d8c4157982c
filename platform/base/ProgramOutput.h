#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Ends a command-line program's output: flushes standard output and, when what
// it printed could not all be written (a full disk, a closed pipe), says so on
// standard error and gives exit code 1 in place of `code`.
int FinishStandardOutput(std::string_view program, int code);

// The one way a command-line tool's main ends: gives what `body` returns, or,
// when an exception leaves it, says "program: message" on standard error and
// gives the tool's failure code. No tool ends by an uncaught exception, nor by
// SIGXFSZ: a write past the file-size limit fails as on a full disk.
int RunToolMain(std::string_view program, int failureCode, const std::function<int()>& body) noexcept;

}  // namespace platform
