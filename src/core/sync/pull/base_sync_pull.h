#pragma once

#include "core/sync/pull/ipull.h"

#include <QtCore/QString>

// The base of the pulls: the running flag that stop() clears (the pull ends at its next check),
// and whether its work is still in flight (a stopped pull finishes its request first). start()
// runs one pull at a time for a current run; an exception from the pull's own work is logged,
// shown as "同步错误:" and the error's text, and fails the run.
class BaseSyncPull : public IPull {
public:
    bool running() const { return _running; }
    void stop() override {
        if (_running) _running = false;
    }
    void onEnd() { _running = false; }

    QCoro::Task<PullResult> start(SyncRun run) override;

protected:
    // The pull's own work; start() guards it.
    virtual QCoro::Task<PullResult> doSync(SyncRun run) = 0;
    // The words the log puts before a failure's text.
    virtual const char* failureLogPrefix() const = 0;

    static void toastSyncError(const QString& text);
    static void toast(const QString& text);

    bool _running = false;
    bool _inFlight = false;
};
