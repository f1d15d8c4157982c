// Loaded ahead of a program (LD_PRELOAD): sends the program the signal
// numbered by DBI_TEST_SIGNAL_AT_LOAD while the loader sets it up, before the
// program's own static objects and its main, as a signal that comes at the
// first moments of a start.
#include <csignal>
#include <cstdlib>

namespace {

[[gnu::constructor]] void SignalAtLoad() {
  if (const char* number = std::getenv("DBI_TEST_SIGNAL_AT_LOAD")) std::raise(std::atoi(number));
}

}  // namespace
