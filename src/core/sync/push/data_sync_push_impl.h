#pragma once

#include "bean/bill.h"
#include "core/sync/push/ipush.h"
#include "core/sync/push/sync_set.h"

// The bill push: up to 10 batches of 200 waiting bills, each answered by the server's verdict
// (synced, renumbered on a conflict, deleted).
class DataSyncPushImpl : public IPush {
public:
    static constexpr int kBatchSize = 200;
    static constexpr int kMaxBatches = 10;

    QCoro::Task<int> start(bool force, SyncRun run) override;
    QCoro::Task<int> start(bool force = false);
    void stop() override {
        if (_running) _running = false;
    }
    bool running() const { return _running; }
    bool inFlight() const { return _inFlight; }

    static SyncSet<Bill> loadUnSyncData(const QString& userId);

private:
    QCoro::Task<bool> _doSync(const SyncSet<Bill>& batch, const QString& userId);

    bool _running = false;
    bool _inFlight = false;
};
