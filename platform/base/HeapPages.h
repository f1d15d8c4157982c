#pragma once

#include <cstddef>

namespace platform {

// Lets the heap grow in steps of `bytes` from now on and has the kernel back
// the next step with large pages where it offers them: a program that builds
// megabytes of small objects at its start then takes a handful of page
// faults instead of one for every 4 KB, each of which is costly on a virtual
// machine. Costs at most `bytes` of address space and, in large pages
// touched, some memory the heap holds on to. Does nothing when the heap does
// not grow through the program break (as under a sanitizer's allocator).
void GrowHeapInLargePages(size_t bytes);

}  // namespace platform
