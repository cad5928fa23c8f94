#include "utils/malloc_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace malloc_tuning {

// glibc moves its mmap threshold up each time a large block is freed, so a list of many bills
// comes from fresh mmap pages (a page fault for every 4 KiB) or from reused heap depending on what
// the process did before: the statistics bench's year list took 64 to 102 ms from one repetition
// to the next with the moving threshold, 56 to 58 ms with these fixed ones (which also stop the
// moving). Blocks up to 32 MiB come from the heap; heap tops above 64 MiB go back to the system.
void fixThresholds() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace malloc_tuning
