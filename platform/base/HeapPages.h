#pragma once

#include <cstddef>

// Why, what it saved and when to remove it: CONTRIBUTING.md, "How the first frame is made fast".

namespace platform {

// Lets the heap grow in steps of `bytes` from now on and has the kernel back
// the next step with large pages where it offers them: a program that builds
// megabytes of small objects at its start then takes a handful of page
// faults instead of one for every 4 KB, each of which is costly on a virtual
// machine. Costs at most `bytes` of address space and, in large pages
// touched, some memory the heap holds on to. Does nothing when the heap does
// not grow through the program break (as under a sanitizer's allocator).
void GrowHeapInLargePages(size_t bytes);

// Readies a big block that is about to be written: large pages over the
// whole ones inside it, and all its pages faulted in by one call, where
// writing would fault every 4 KB. A block of 128 KB or more that the heap maps
// afresh otherwise takes a fault every 4 KB. Pages already there stay as they
// are; a small block, or a kernel without these calls, is left alone.
void FaultInForWriting(void* block, size_t bytes);

// As `container.reserve(count)` (a vector or a string of trivial elements),
// with the room after what the container holds readied for writing.
template <typename Container>
void ReserveForWriting(Container& container, size_t count) {
  container.reserve(count);
  FaultInForWriting(container.data() + container.size(),
                    (container.capacity() - container.size()) * sizeof(*container.data()));
}

}  // namespace platform
