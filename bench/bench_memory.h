#pragma once

// Memory counters of a benchmark case (Linux, glibc). A case's own peak is taken from a reset
// peak: writing "5" to /proc/self/clear_refs sets VmHWM back to the resident memory of that
// moment, so what ran before (building a fixture, earlier cases) does not count. Freed heap
// is given back to the system first, so the base is what is still alive.
//   peak_MB   the process's peak resident memory while the case ran
//   base_MB   resident memory when the case started (libraries, the open database, live data)
//   query_MB  peak_MB - base_MB: what the case itself added at its peak
//   peak_reset  1 when the peak could be reset; 0: peak_MB is the peak of the whole process
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bench_memory {

// A field of /proc/self/status in MiB; 0 when not there.
inline double statusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0;
}

inline void giveBackFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Sets the peak back to the present resident memory; false when the system refuses.
inline bool resetPeak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

// Bytes the program holds on the heap (allocated chunks, mmapped blocks included).
inline double heapBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
#else
    return 0;
#endif
}

constexpr double kMiB = 1024.0 * 1024.0;

// Sets peak_MB, base_MB, query_MB and peak_reset of a case from its start to its end.
class CasePeak {
public:
    explicit CasePeak(benchmark::State& s) : _state(s) {
        giveBackFreedHeap();
        _reset = resetPeak();
        _base = statusMb("VmRSS");
    }
    ~CasePeak() {
        const double peak = statusMb("VmHWM");
        _state.counters["peak_MB"] = peak;
        _state.counters["base_MB"] = _base;
        _state.counters["query_MB"] = peak - _base;
        _state.counters["peak_reset"] = _reset ? 1 : 0;
    }
    CasePeak(const CasePeak&) = delete;
    CasePeak& operator=(const CasePeak&) = delete;

private:
    benchmark::State& _state;
    double _base = 0;
    bool _reset = false;
};

} // namespace bench_memory
