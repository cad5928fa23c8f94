/*
 * Runs the sync stages in order and keeps a stopped run and its successor from overlapping. A
 * start claims the flag and a run id before it first suspends, waits for stopped runs to drain,
 * then passes one SyncRun through its stages, checking the stop counter before each. An interrupt
 * raises that counter, tells the stages to stop and frees the flag; the old coroutine winds down
 * by itself and signals its end.
 */
#include "core/sync/data_syncer_v2.h"

#include "utils/events.h"

#include "core/account_manager.h"
#include "core/bills/pending_bookings.h"
#include "core/sync/sync_state.h"
#include "database/asset_dao.h"
#include "utils/app_helper.h"
#include "utils/clock.h"
#include "utils/event_bus.h"
#include "utils/kv.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace data_syncer_v2_impl {
Q_LOGGING_CATEGORY(lcSyncer, "zelvo.sync")
} // namespace data_syncer_v2_impl

using namespace data_syncer_v2_impl;

DataSyncerV2& dataSyncerV2() {
    static DataSyncerV2* s = new DataSyncerV2();
    return *s;
}

void DataSyncerV2::installAsSyncer() { ports::install(static_cast<ports::Syncer*>(this)); }

bool DataSyncerV2::checkStatus() {
    if (!accountManager().isLogin()) {
        qCWarning(lcSyncer) << "sync: nobody is signed in";
        return false;
    }
    if (_syncing) {
        qCWarning(lcSyncer) << "sync: a run is going on";
        return false;
    }
    return true;
}

QCoro::Task<bool> DataSyncerV2::startSync() {
    // Until _onSyncStarted nothing suspends, so two callers can never both pass.
    if (!checkStatus()) co_return false;
    const QString uid = accountManager().getLoginUserId();
    const qint64 now = Clock::nowSeconds();
    const qint64 last = _lastStart.value(uid, 0);
    // With the 10 s interval, a last start at 100 refuses a call at 109 and lets one at 110 pass.
    const qint64 interval = app_helper::isNetworkPeakPeriod() ? kStartIntervalPeak : kStartInterval;
    // A start time in the future (the clock was set back) counts as expired.
    if (last <= now && now - last < interval) co_return false;
    _lastStart.insert(uid, now);
    const quint64 runId = _onSyncStarted();
    // A counter rather than the flag, because a newer run may have set the flag again by the time
    // this one resumes.
    const quint64 stops = _stops;
    const SyncRun run = SyncRun::current();

    co_await _waitForStoppedRuns();
    ++_runsInFlight;
    PullResult tags;
    PullResult pulled;
    int pushed = 0;
    if (_stops == stops) tags = co_await _tags.start(run);
    // Only a stop skips a stage: a failed tag pull does not hold back the bills, nor a failed bill
    // pull the push.
    if (_stops == stops) pulled = co_await _pull.start(run);
    if (_stops == stops && run.isCurrent() && pulled.count > 0) _settleBookings(uid);
    if (_stops == stops) pushed = co_await _push.start(false, run);
    _onSyncFinished(pulled.count + pushed, runId, std::max(0, tags.count),
                    pulled.count == 0 && tags.count <= 0 && pushed > 0 && !_push.lastChangedMore());
    if (run.isCurrent()) _lastStart.insert(uid, Clock::nowSeconds());
    // Lowered before the signal, because a woken waiter rechecks the count and would otherwise go
    // on waiting.
    --_runsInFlight;
    emit runEnded();
    co_return true;
}

QCoro::Task<bool> DataSyncerV2::startPush() {
    // Counts as failed until the push has answered, so a refused or early stopped start reads as
    // failed too. Unlike a full run, this leaves the start times alone.
    _lastPushFailed = true;
    if (!checkStatus()) co_return false;
    const quint64 runId = _onSyncStarted();
    qCWarning(lcSyncer) << "sync: push-only run";
    const quint64 stops = _stops;
    const SyncRun run = SyncRun::current();

    co_await _waitForStoppedRuns();
    ++_runsInFlight;
    int pushed = 0;
    bool drained = false;
    if (_stops == stops) {
        pushed = co_await _push.start(true, run);
        drained = _push.lastDrained();
        _lastPushFailed = _push.lastFailed();
    }
    _onSyncFinished(std::max(0, pushed), runId, 0, pushed > 0 && !_push.lastChangedMore());
    --_runsInFlight;
    emit runEnded();
    co_return drained;
}

QCoro::Task<void> DataSyncerV2::_waitForStoppedRuns() {
    // Rechecked after each signal, since another waiter may have resumed first and raised the
    // count again.
    while (_runsInFlight > 0)
        co_await qCoro(this, &DataSyncerV2::runEnded);
}

quint64 DataSyncerV2::_onSyncStarted() {
    _syncing = true;
    _activeRun = ++_nextRun;
    refreshSyncStatus(true);
    return _activeRun;
}

void DataSyncerV2::_onSyncFinished(int count, quint64 runId, int tagsChanged, bool marksOnly) {
    // A run stopped by interrupt gave up the flag already, maybe to a newer run.
    if (_activeRun == runId) {
        _syncing = false;
        _activeRun = 0;
        refreshSyncStatus(false);
    }
    // The home page's budget cards and weekly card reload on it when bills moved; a home that
    // cleared the not-synced marks of the pushed bills reads nothing again.
    if (marksOnly) send(events::billSyncMarked, _push.lastMarked());
    send(events::billOnSyncSuccess, QList<int>{count, tagsChanged, marksOnly ? 1 : 0});
}

void DataSyncerV2::_settleBookings(const QString& uid) {
    QList<qint64> changed;
    try {
        changed = pending_bookings::settle(uid);
    } catch (const std::exception& e) {
        // The list stays empty then, so no asset event goes out and the run still goes on to its
        // push.
        qCWarning(lcSyncer) << "sync: pending bookings not settled:" << e.what();
    }
    for (qint64 id : changed)
        if (std::optional<Asset> a = AssetDao().findById(id)) send(events::assetDetailChangeSingle, *a);
    if (!changed.isEmpty()) send(events::assetRefreshLocal);
}

bool DataSyncerV2::needAutoRefreshByTime() {
    const qint64 limit = app_helper::isNetworkPeakPeriod() ? kAutoRefreshPeak : kAutoRefresh;
    return Clock::nowSeconds() - getLastSyncTimeInSec() > limit;
}

void DataSyncerV2::interrupt() {
    ++_stops;
    _tags.stop();
    _pull.stop();
    // The in-flight count is left alone: a new run can claim the flag at once but still waits for
    // this one to end.
    if (_syncing) {
        _push.stop();
        _syncing = false;
        _activeRun = 0;
        refreshSyncStatus(false);
    }
}

bool DataSyncerV2::reset() {
    interrupt();
    bumpSyncResetCount();
    _lastStart.remove(accountManager().getLoginUserId());
    const bool tags = KV::removeUser(TagsSyncPullImpl::kTimeKey);
    // The bill pull is reset before the tag result is tested, so a failed tag removal does not
    // skip it.
    return _pull.reset() && tags;
}

void DataSyncerV2::deleteBook(qint64 bookId) { _pull.deleteBook(bookId); }

void DataSyncerV2::resetForTest() {
    _lastStart.clear();
    // Also removes the stored pull times, not just the one in memory.
    _pull.reset();
}
