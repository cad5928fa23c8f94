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
    // How the last start ended: drained when it found nothing more waiting, failed when a batch
    // was refused, could not be read or the run was stopped or skipped; neither when the batch
    // limit ended it with bills still waiting.
    bool lastDrained() const { return _lastDrained; }
    bool lastFailed() const { return _lastFailed; }
    // The bills the last start marked synced, and whether it changed more of the stored bills
    // than those marks (a pushed deletion, a renumbered or deleted bill).
    const QList<qint64>& lastMarked() const { return _lastMarked; }
    bool lastChangedMore() const { return _lastChangedMore; }

    static SyncSet<Bill> loadUnSyncData(const QString& userId);

private:
    QCoro::Task<bool> _doSync(const SyncSet<Bill>& batch, const QString& userId);

    bool _running = false;
    bool _inFlight = false;
    bool _lastDrained = false;
    bool _lastFailed = false;
    QList<qint64> _lastMarked;
    bool _lastChangedMore = false;
};
