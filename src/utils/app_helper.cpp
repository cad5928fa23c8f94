/*
 * Tests a moment against a fixed list of evenings and keeps the first answer for the process.
 */
#include "utils/app_helper.h"

#include "utils/clock.h"

#include <optional>

namespace app_helper {

namespace app_helper_impl {
// Empty means not asked yet, which a plain bool could not tell from a kept "no".
std::optional<bool> g_peak;
} // namespace app_helper_impl

using namespace app_helper_impl;

bool _checkNetworkPeakPeriod(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    // The window ends at midnight: 23:59 on 11 November counts, 00:30 on the 12th does not.
    if (local.time().hour() < 20) return false;
    const int m = local.date().month();
    const int d = local.date().day();
    switch (m) {
    case 5: return d == 23 || d == 26 || d == 31;
    case 10: return d == 24 || d == 31;
    case 11: return d == 10 || d == 11;
    case 12: return d == 10 || d == 11 || d == 12;
    default: return false;
    }
}

bool isNetworkPeakPeriod() {
    if (!g_peak) g_peak = _checkNetworkPeakPeriod(Clock::now());
    return *g_peak;
}

void resetNetworkPeakPeriodForTest() { g_peak.reset(); }

} // namespace app_helper
