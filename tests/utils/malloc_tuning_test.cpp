#include "support/test_env.h"
#include "utils/malloc_tuning.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace malloc_tuning_test_impl {

// How many of the pages of [at, at + bytes) are mapped.
std::size_t residentPages(void* at, std::size_t bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(at, bytes, in.data()) != 0) return 0;
    std::size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

} // namespace malloc_tuning_test_impl

using namespace malloc_tuning_test_impl;

// In a process of its own, as at the program's start: thresholds fixed, no other thread yet.
ZELVO_CHILD_TASK("malloc.prefault_heap") {
    malloc_tuning::fixThresholds();
    constexpr std::size_t kBytes = 1024 * 1024;
    void* at = malloc_tuning::prefaultHeap(kBytes);
    if (!at) {
        std::fprintf(stderr, "nothing asked for\n");
        std::exit(2);
    }
    const std::size_t pages = kBytes / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) - 1;
    // The populating thread runs on its own; wait for it (never a timing assertion).
    for (int i = 0; i < 500 && residentPages(at, pages * sysconf(_SC_PAGESIZE)) < pages; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t resident = residentPages(at, pages * sysconf(_SC_PAGESIZE));
    std::fprintf(stderr, "resident %zu of %zu\n", resident, pages);
    std::exit(resident == pages ? 0 : 1);
}

TEST(MallocTuning, TheHeapStartUpTakesNextIsMappedAhead) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), testenv::childArguments("malloc.prefault_heap"));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString err = QString::fromUtf8(child.readAllStandardError());
    if (child.exitCode() == 2) GTEST_SKIP() << "this kernel cannot populate pages ahead";
    EXPECT_EQ(child.exitCode(), 0) << err.toStdString();
}
