#pragma once

// Fixed allocator thresholds for the whole run (see the .cpp for why). Call once, first thing.
namespace malloc_tuning {

void fixThresholds();

} // namespace malloc_tuning
