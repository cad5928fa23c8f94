#include "utils/malloc_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace malloc_tuning {

// glibc moves its mmap threshold up each time a large block is freed. A list of many bills then
// comes from fresh mmap pages (a page fault for every 4 KiB) or from reused heap, depending on
// what the process did before: the same year's statistics measured 30 ms or 240 ms. Fixed
// thresholds (which also stop the moving) make every run take the reused-heap path for blocks up
// to 32 MiB, and give heap tops above 64 MiB back to the system.
void fixThresholds() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace malloc_tuning
