#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "platform/base/Environment.h"

namespace platform {

// Takes the settings of the test seams below from the environment. Programs
// call it once at start-up, so that the seams cost nothing more than a
// comparison at each pass; before the call (and when the variables are unset)
// they do nothing.
void ReadTestPoints(const Environment& environment);

// Lets a test stop the run at a named point, so that it can kill or signal it
// there without guessing at timings: when DBINSTALL_TEST_PAUSE_AT names the
// point (it may name several, comma-separated), the process stops itself
// (SIGSTOP) the first time it gets there and goes on when continued. Nothing
// happens when the variable is unset.
// `point` is one of kTestPoints.
void PauseAtTestPoint(std::string_view point);

// DBINSTALL_TEST_REFUSE makes the file-system wrappers (SafeFiles.h) refuse
// calls the file system at hand has, as vfat or exFAT refuses them:
// "rename-flags" (RENAME_NOREPLACE, RENAME_EXCHANGE), "link", or both,
// comma-separated.
//
// Every change the program makes to a file system (a rename, link, unlink,
// made or removed folder, created, emptied or written file) goes through
// those wrappers, which count them, so that a test can end the run at every
// instant in turn or fail any one change:
// - DBINSTALL_TEST_KILL_AT_CHANGE=N: the process kills itself (SIGKILL) in
//   place of making its Nth change;
// - DBINSTALL_TEST_FAIL_AT_CHANGE=N:ERROR (ERROR an errno name such as EIO or
//   ENOSPC, or its number): the Nth change fails with that error and changes
//   nothing, as the system call fails.

// Every point the programs pass, in the order of an installation; a script
// player refuses a name not here before anything runs.
inline constexpr std::array<std::string_view, 10> kTestPoints {
  "wizard-shown", "extraction-start", "extraction", "install",  "rename",
  "moved",        "discarding",       "fixups",     "fixed-up", "final-page",
};

// Tells `observer` of every named point the run passes, so that a script
// player in the same process can act right after one; an empty function
// stops it. For the test tools only.
void ObserveTestPoints(std::function<void(std::string_view)> observer);

}  // namespace platform
