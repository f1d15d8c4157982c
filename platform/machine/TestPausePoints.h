#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace platform {

// Lets a test stop the run at a named point, so that it can kill or signal it
// there without guessing at timings: when DBINSTALL_TEST_PAUSE_AT names the
// point, the process stops itself (SIGSTOP) the first time it gets there and
// goes on when continued. Nothing happens when the variable is unset.
// `point` is one of kTestPoints.
void PauseAtTestPoint(std::string_view point);

// Every point the programs pass, in the order of an installation; a script
// player refuses a name not here before anything runs.
inline constexpr std::array<std::string_view, 8> kTestPoints {
  "wizard-shown", "extraction-start", "extraction", "install", "rename", "moved", "fixups", "final-page",
};

// Tells `observer` of every named point the run passes, so that a script
// player in the same process can act right after one; an empty function
// stops it. For the test tools only.
void ObserveTestPoints(std::function<void(std::string_view)> observer);

}  // namespace platform
