#pragma once

namespace platform {

// Holds SIGTERM, SIGINT and SIGHUP until InstallStopSignalHandlers lets them
// through: one that comes while the program starts is handled then, as a stop,
// rather than ending it by the default action. A program that installs the
// handlers calls this at its first instruction (HoldStopSignalsFromStart.h).
void HoldStopSignals();

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, a closed terminal or the end of
// the session) ask the run to stop. The handler only records the request; the
// main thread asks it (between steps, at each call back of the archive library,
// and the wizard's loop on a short timer) and leaves through its normal exit,
// so that its folders and shared memory go with it. Lets through the signals
// that HoldStopSignals held; a held one is handled at once.
void InstallStopSignalHandlers();

// Asks the run to stop as the signals do, for a cause of the program's own
// (its display went away); StopSignal() stays as it was.
void RequestStop();

// True once one of the signals arrived, or the program asked: the run's one
// stop. Safe to ask from any thread; once true it stays true.
bool StopRequested();

// The signal that asked, 0 when none did.
int StopSignal();

}  // namespace platform
