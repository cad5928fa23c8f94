#pragma once

#include <cstddef>

// Fixed allocator thresholds for the whole run (see the .cpp for why). Call once, first thing.
namespace malloc_tuning {

void fixThresholds();

// Has the kernel map the first `bytes` of heap that the process will take from now on, in one
// call on a thread of its own, so that start-up does not fault them in a page at a time. After
// fixThresholds, before any other thread allocates. Gives the start of the range, or nullptr
// where nothing was asked for (no such call on this system, no memory).
void* prefaultHeap(std::size_t bytes);

} // namespace malloc_tuning
