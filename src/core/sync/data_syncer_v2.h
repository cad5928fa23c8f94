#pragma once

#include "core/sync/pull/data_sync_pull_impl.h"
#include "core/sync/pull/tags_sync_pull_impl.h"
#include "core/sync/push/data_sync_push_impl.h"
#include "utils/core_ports.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

// The one coordinator of synchronisation: a full run pulls tags, pulls bills and pushes the
// waiting bills; a push-only run only pushes. One run at a time, a full run at most every 10 s
// (30 s in a network peak period); every run ends with "bill.on_sync_success" and [count].
//
// A stopped run finishes its request in flight and skips its remaining stages; a new run waits
// until it has ended. A run that outlives a reset or its user saves no sync times.
class DataSyncerV2 : public QObject, public ports::Syncer {
    Q_OBJECT
public:
    static constexpr qint64 kStartInterval = 10;
    static constexpr qint64 kStartIntervalPeak = 30;
    static constexpr qint64 kAutoRefresh = 3600;
    static constexpr qint64 kAutoRefreshPeak = 21600;

    QCoro::Task<bool> startSync();
    // True only when the push left nothing of the user waiting; a refused, failed or stopped push
    // (or one that could not start) is false with lastPushFailed(), one that sent its most
    // batches with more still waiting is false without it.
    QCoro::Task<bool> startPush();
    bool lastPushFailed() const { return _lastPushFailed; }
    bool needAutoRefreshByTime();
    qint64 getLastSyncTimeInSec() { return _pull.getLastSyncTimeInSec(); }
    bool checkStatus();
    bool syncing() const { return _syncing; }

    void interrupt() override;
    // Stops any run and forgets the user's start and pull times; false when the forgotten times
    // could not be saved.
    bool reset();
    void deleteBook(qint64 bookId) override;

    // Becomes the program's synchroniser (sign-out interrupts it, a deleted book is forgotten).
    void installAsSyncer();

    DataSyncPullImpl& billPull() { return _pull; }
    TagsSyncPullImpl& tagPull() { return _tags; }
    DataSyncPushImpl& push() { return _push; }

    // Tests: forget every start time and the in-memory pull time.
    void resetForTest();

signals:
    void runEnded();

private:
    QCoro::Task<void> _waitForStoppedRuns();
    // Books refunds whose answers were never stored and whose bills this pull brought.
    void _settleBookings(const QString& uid);
    quint64 _onSyncStarted();
    // marksOnly: the bills the run moved were only marked synced by its push.
    void _onSyncFinished(int count, quint64 runId, int tagsChanged = 0, bool marksOnly = false);

    bool _syncing = false;
    bool _lastPushFailed = false;
    quint64 _activeRun = 0;
    quint64 _nextRun = 0;
    quint64 _stops = 0;
    int _runsInFlight = 0;
    QHash<QString, qint64> _lastStart; // user id -> seconds
    TagsSyncPullImpl _tags;
    DataSyncPullImpl _pull;
    DataSyncPushImpl _push;
};

DataSyncerV2& dataSyncerV2();
