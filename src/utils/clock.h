#pragma once

#include <QtCore/QDateTime>
#include <QtGlobal>

// The one source of "now". Tests pin or advance it; production reads the system clock.
class Clock {
public:
    static QDateTime now();
    static qint64 nowMs();      // milliseconds since the epoch
    static qint64 nowSeconds(); // whole seconds since the epoch

    static void setFixedMs(qint64 msSinceEpoch);
    static void setFixed(const QDateTime& t) { setFixedMs(t.toMSecsSinceEpoch()); }
    static void advanceMs(qint64 ms);
    static void reset();
    static bool isFixed();
};
