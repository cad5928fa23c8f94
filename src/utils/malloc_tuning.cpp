#include "utils/malloc_tuning.h"

#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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

void* prefaultHeap(std::size_t bytes) {
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // A block below the mmap threshold comes from the top of the heap; freed, it joins the top
    // again and stays mapped (the trim threshold is far above it), so the next allocations are
    // carved from these pages.
    void* block = std::malloc(bytes);
    if (!block) return nullptr;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / page * page;
    std::free(block);
    if (end <= begin) return nullptr;
    // Populating writes nothing into the pages, so allocations may use them meanwhile.
    try {
        std::thread([begin, end] {
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return reinterpret_cast<void*>(begin);
#else
    (void)bytes;
    return nullptr;
#endif
}

} // namespace malloc_tuning
