#pragma once

#include <QtCore/QtGlobal>

// The bill times a record keeps: 1970-01-01 to 9999-12-31 23:59:59 UTC, in seconds. A time
// outside them is no date a user entered.
namespace bill_time {

constexpr qint64 kEarliest = 0;
constexpr qint64 kLatest = 253'402'300'799;
constexpr bool sane(qint64 seconds) { return seconds >= kEarliest && seconds <= kLatest; }

} // namespace bill_time
