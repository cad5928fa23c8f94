#pragma once

#include "utils/clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

#include <cstdlib>
#include <ctime>

// Puts the process in a time zone for the scope, with the clock pinned; restores both after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : _old(qgetenv("TZ")), _hadOld(qEnvironmentVariableIsSet("TZ")) {
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (_hadOld)
            setenv("TZ", _old.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
        Clock::reset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray _old;
    bool _hadOld;
};

// Seconds of a local wall-clock time in the current zone.
inline qint64 localSecs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

inline constexpr const char* kZonesUnderTest[] = {"Asia/Shanghai", "Europe/Berlin"};
