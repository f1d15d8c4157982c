#pragma once

#include <string_view>

namespace platform {

// Lets a test stop the run at a named point, so that it can kill or signal it
// there without guessing at timings: when DBINSTALL_TEST_PAUSE_AT names the
// point, the process stops itself (SIGSTOP) the first time it gets there and
// goes on when continued. Nothing happens when the variable is unset.
void PauseAtTestPoint(std::string_view point);

}  // namespace platform
