#include "utils/local_time.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cstdlib>
#include <limits>
#include <string>

namespace local_time {

namespace local_time_impl {

constexpr qint64 kDay = 86'400;
constexpr qint64 kEpochDay = 2'440'588; // the Julian day of 1970-01-01
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct ZoneState {
    bool looked = false;
    std::string tz; // TZ when the zone was looked up
    bool tzSet = false;
    bool usable = false;
    QTimeZone zone;
    // One offset from first to last (seconds since the epoch, both inclusive).
    qint64 first = 1, last = 0;
    int offset = 0;
};

ZoneState& state() {
    thread_local ZoneState s;
    return s;
}

// The offset at t, keeping the span it holds for.
int offsetAt(ZoneState& s, qint64 t) {
    if (t >= s.first && t <= s.last) return s.offset;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
    const QTimeZone::OffsetData before = s.zone.previousTransition(at.addSecs(1));
    const QTimeZone::OffsetData after = s.zone.nextTransition(at);
    s.offset = s.zone.offsetFromUtc(at);
    s.first = before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    s.last = after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() - 1 : kNever;
    if (t < s.first || t > s.last) { // the zone's answers do not fit together: this time alone
        s.first = t;
        s.last = t;
    }
    return s.offset;
}

QDate zoneDate(ZoneState& s, qint64 t) { return QDate::fromJulianDay(kEpochDay + floorDiv(t + offsetAt(s, t), kDay)); }

// The zone of TZ as it is now: a changed TZ is a changed zone.
bool sameTz(const ZoneState& s) {
    const char* tz = std::getenv("TZ");
    return tz ? s.tzSet && s.tz == tz : !s.tzSet;
}

ZoneState& ready() {
    ZoneState& s = state();
    if (!s.looked || !sameTz(s)) refreshZone();
    return s;
}

} // namespace local_time_impl

using namespace local_time_impl;

void refreshZone() {
    ZoneState& s = state();
    s.looked = true;
    const char* tz = std::getenv("TZ");
    s.tzSet = tz != nullptr;
    s.tz = tz ? tz : "";
    s.zone = QTimeZone::systemTimeZone();
    s.first = 1;
    s.last = 0;
    // Without transitions the zone database cannot tell where an offset ends.
    s.usable = s.zone.isValid() && (s.zone.hasTransitions() || !s.zone.hasDaylightTime());
    if (!s.usable) return;
    // The zone database must give what the C library gives, at a few times around now.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qint64 t : {now, now - 200 * kDay, now + 200 * kDay}) {
        if (zoneDate(s, t) != QDateTime::fromSecsSinceEpoch(t).date() ||
            s.offset != QDateTime::fromSecsSinceEpoch(t).offsetFromUtc()) {
            s.usable = false;
            return;
        }
    }
}

QDate dateOf(qint64 t) {
    ZoneState& s = ready();
    if (!s.usable) return QDateTime::fromSecsSinceEpoch(t).date();
    return zoneDate(s, t);
}

qint64 startOfDay(const QDate& date) {
    ZoneState& s = ready();
    if (!s.usable || !date.isValid()) return date.startOfDay().toSecsSinceEpoch();
    const qint64 midnight = (date.toJulianDay() - kEpochDay) * kDay;
    // One offset for two days around the local midnight: it lies that far from UTC's midnight.
    const int offset = offsetAt(s, midnight - 2 * kDay);
    if (s.last >= midnight + 2 * kDay) return midnight - offset;
    return date.startOfDay().toSecsSinceEpoch();
}

qint64 endOfDay(const QDate& date) { return startOfDay(date.addDays(1)) - 1; }

} // namespace local_time
