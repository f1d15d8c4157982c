#pragma once

#include <string_view>

namespace platform {

// Ends a command-line program's output: flushes standard output and, when what
// it printed could not all be written (a full disk, a closed pipe), says so on
// standard error and gives exit code 1 in place of `code`.
int FinishStandardOutput(std::string_view program, int code);

}  // namespace platform
