#pragma once

#include <thread>

// Why, what it saved and when to remove it: CONTRIBUTING.md, "How the first frame is made fast".

namespace platform {

// Lets a thread run on every CPU it may run on now except `cpu`. A new thread
// mostly starts on the CPU of the thread that made it, even with others idle;
// that thread, once it waits (for the X server, say) and is woken, then often
// waits behind the new one for the rest of its time slice, a few milliseconds.
// A thread made to work beside its maker is kept off the maker's CPU so that
// neither holds the other up. Leaves the thread as it is when `cpu` is not one
// of its CPUs or is its only one.
void KeepThreadOffCpu(std::thread::native_handle_type thread, int cpu);

// Lowers the calling thread's priority a few steps below the one it was made
// with, for a thread that works ahead for the GUI thread. Where the two share
// a CPU, the GUI thread, and the X server it waits on, then run first: at the
// same priority either would wait out the rest of the worker's time slice, a
// few milliseconds. Only the calling thread changes; the process's other
// threads keep their priority.
void RunCurrentThreadBehindOthers();

}  // namespace platform
