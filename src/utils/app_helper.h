#pragma once

#include <QtCore/QDateTime>

// Network peak periods: the busiest shopping evenings, from 20:00 local on a few fixed days.
namespace app_helper {

// Decided once, on the local time of the first call, and kept for the run.
bool isNetworkPeakPeriod();
// The rule itself for one moment (local wall-clock time).
bool _checkNetworkPeakPeriod(const QDateTime& moment);
// Tests: forget the kept answer.
void resetNetworkPeakPeriodForTest();

} // namespace app_helper
