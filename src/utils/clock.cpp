/*
 * Gives the current time from the system clock or, while pinned, from a stored value that changes
 * only through the setters.
 */
#include "utils/clock.h"

#include <atomic>

namespace clock_impl {
std::atomic<bool> g_fixed{false};
std::atomic<qint64> g_fixedMs{0};
} // namespace clock_impl

using namespace clock_impl;

QDateTime Clock::now() { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

qint64 Clock::nowMs() { return g_fixed.load() ? g_fixedMs.load() : QDateTime::currentMSecsSinceEpoch(); }

qint64 Clock::nowSeconds() { return nowMs() / 1000; }

void Clock::setFixedMs(qint64 ms) {
    // Stored before the flag, so a reader that sees the flag finds the new time.
    g_fixedMs.store(ms);
    g_fixed.store(true);
}

void Clock::advanceMs(qint64 ms) {
    if (!g_fixed.load()) setFixedMs(QDateTime::currentMSecsSinceEpoch());
    g_fixedMs.fetch_add(ms);
}

void Clock::reset() { g_fixed.store(false); }

bool Clock::isFixed() { return g_fixed.load(); }
