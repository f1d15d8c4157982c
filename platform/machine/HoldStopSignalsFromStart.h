#pragma once

#include "platform/machine/StopSignals.h"

// Included by the main file of a program that installs the stop signal
// handlers, and by no other file: the dynamic loader calls HoldStopSignals
// before any library or static object of the program is set up, so that no
// moment of the start is left to the signals' default action. Programs the
// run starts get the signals back (ProgramRunner).
namespace platform {

[[gnu::used, gnu::section(".preinit_array")]] static void (*const kHoldStopSignalsAtStart)() = &HoldStopSignals;

}  // namespace platform
