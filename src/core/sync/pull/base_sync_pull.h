#pragma once

#include "core/sync/pull/ipull.h"

#include <QtCore/QString>

// The base of the pulls: the running flag that stop() clears (the pull ends at its next check),
// and whether its work is still in flight (a stopped pull finishes its request first).
class BaseSyncPull : public IPull {
public:
    bool running() const { return _running; }
    bool inFlight() const { return _inFlight; }
    void stop() override {
        if (_running) _running = false;
    }
    void onEnd() { _running = false; }

protected:
    // "同步错误:" and the error's text, through the program's toast.
    static void toastSyncError(const QString& text);
    static void toast(const QString& text);

    bool _running = false;
    bool _inFlight = false;
};
