#include "utils/local_time.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <array>
#include <chrono>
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
    // One offset from first to last (seconds since the epoch, both inclusive): the last two spans
    // met, so that times either side of a change do not ask again at every turn.
    struct Span {
        qint64 first = 1, last = 0;
        int offset = 0;
    };
    std::array<Span, 2> spans;
    size_t older = 0;
    // Starts of days near a change of offset, as the C library gave them.
    struct Start {
        QDate date;
        qint64 start = 0;
    };
    std::array<Start, 4> starts;
    size_t nextStart = 0;
    std::chrono::steady_clock::time_point lookedAt;
    unsigned calls = 0;
    quint64 lookups = 0;
};

constexpr auto kLookAgain = std::chrono::seconds(1);

ZoneState& state() {
    thread_local ZoneState s;
    return s;
}

// The span of the offset at t, kept in place of the older one.
const ZoneState::Span& spanAt(ZoneState& s, qint64 t) {
    for (size_t i = 0; i < s.spans.size(); ++i) {
        if (t >= s.spans[i].first && t <= s.spans[i].last) {
            s.older = 1 - i;
            return s.spans[i];
        }
    }
    ++s.lookups;
    ZoneState::Span& span = s.spans[s.older];
    s.older = 1 - s.older;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
    const QTimeZone::OffsetData before = s.zone.previousTransition(at.addSecs(1));
    const QTimeZone::OffsetData after = s.zone.nextTransition(at);
    span.offset = s.zone.offsetFromUtc(at);
    span.first = before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    span.last = after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() - 1 : kNever;
    if (t < span.first || t > span.last) { // the zone's answers do not fit together: this time alone
        span.first = t;
        span.last = t;
    }
    return span;
}

int offsetAt(ZoneState& s, qint64 t) { return spanAt(s, t).offset; }

QDate zoneDate(ZoneState& s, qint64 t) { return QDate::fromJulianDay(kEpochDay + floorDiv(t + offsetAt(s, t), kDay)); }

// The zone of TZ as it is now: a changed TZ is a changed zone.
bool sameTz(const ZoneState& s) {
    const char* tz = std::getenv("TZ");
    return tz ? s.tzSet && s.tz == tz : !s.tzSet;
}

ZoneState& ready() {
    ZoneState& s = state();
    // The clock is read every 256th call only.
    const bool stale = (++s.calls & 0xffu) == 0 && std::chrono::steady_clock::now() - s.lookedAt > kLookAgain;
    if (!s.looked || stale || !sameTz(s)) refreshZone();
    return s;
}

} // namespace local_time_impl

using namespace local_time_impl;

void refreshZone() {
    ZoneState& s = state();
    s.looked = true;
    s.lookedAt = std::chrono::steady_clock::now();
    ++s.lookups;
    s.starts = {};
    const char* tz = std::getenv("TZ");
    s.tzSet = tz != nullptr;
    s.tz = tz ? tz : "";
    s.zone = QTimeZone::systemTimeZone();
    s.spans = {};
    // Without transitions the zone database cannot tell where an offset ends.
    s.usable = s.zone.isValid() && (s.zone.hasTransitions() || !s.zone.hasDaylightTime());
    if (!s.usable) return;
    // The zone database must give what the C library gives, at a few times around now.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qint64 t : {now, now - 200 * kDay, now + 200 * kDay}) {
        if (zoneDate(s, t) != QDateTime::fromSecsSinceEpoch(t).date() ||
            offsetAt(s, t) != QDateTime::fromSecsSinceEpoch(t).offsetFromUtc()) {
            s.usable = false;
            return;
        }
    }
}

QDate dateOf(qint64 t) {
    ZoneState& s = ready();
    if (!s.usable) {
        ++s.lookups;
        return QDateTime::fromSecsSinceEpoch(t).date();
    }
    return zoneDate(s, t);
}

int offsetOf(qint64 t) {
    ZoneState& s = ready();
    if (!s.usable) {
        ++s.lookups;
        return QDateTime::fromSecsSinceEpoch(t).offsetFromUtc();
    }
    return offsetAt(s, t);
}

quint64 lookups() { return state().lookups; }

qint64 startOfDay(const QDate& date) {
    ZoneState& s = ready();
    if (!s.usable || !date.isValid()) {
        ++s.lookups;
        return date.startOfDay().toSecsSinceEpoch();
    }
    const qint64 midnight = (date.toJulianDay() - kEpochDay) * kDay;
    // One offset for two days around the local midnight: it lies that far from UTC's midnight.
    const ZoneState::Span& span = spanAt(s, midnight - 2 * kDay);
    if (span.last >= midnight + 2 * kDay) return midnight - span.offset;
    // Near a change the C library decides, once per day.
    for (const ZoneState::Start& kept : s.starts)
        if (kept.date == date) return kept.start;
    ++s.lookups;
    const qint64 start = date.startOfDay().toSecsSinceEpoch();
    s.starts[s.nextStart] = {date, start};
    s.nextStart = (s.nextStart + 1) % s.starts.size();
    return start;
}

qint64 endOfDay(const QDate& date) { return startOfDay(date.addDays(1)) - 1; }

} // namespace local_time
