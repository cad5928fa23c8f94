#pragma once

#include <QtGlobal>

// The tap rule of a refresh button: a tap is accepted when at least minInterval ms have passed
// since the last accepted one; a last tap in the future (the clock was set back) has expired.
// A refused tap leaves lastClickTime alone.
struct RefreshTapGate {
    qint64 lastClickTime = 0;
    qint64 minInterval = 3000;

    bool accept(qint64 nowMs) {
        const bool expired = lastClickTime > nowMs || nowMs - lastClickTime >= minInterval;
        if (!expired) return false;
        lastClickTime = nowMs;
        return true;
    }
};
