/*
 * Sends the waiting bills to the server batch by batch until none is left, a batch fails, the run
 * is stopped or goes stale, or the batch limit is reached. start loads each batch afresh from the
 * table, so _doSync has to store the server's answer before the next load, or the same bills would
 * come up again. How the run ended and which bills it marked stay in the _last fields for the
 * caller to read afterwards.
 */
#include "core/sync/push/data_sync_push_impl.h"

#include "core/asset/asset_store.h"
#include "core/network/api/bill_api.h"
#include "core/network/parser/sync_result_parser.h"
#include "database/bill_dao.h"
#include "utils/core_ports.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>
#include <qcoro/qcorotask.h>

namespace data_sync_push_impl {
Q_LOGGING_CATEGORY(lcPush, "zelvo.sync")
} // namespace data_sync_push_impl

using namespace data_sync_push_impl;

QCoro::Task<int> DataSyncPushImpl::start(bool force) { return start(force, SyncRun::current()); }

QCoro::Task<int> DataSyncPushImpl::start(bool, SyncRun run) {
    // stop() clears _running but not _inFlight: a stopped start may still be suspended in its
    // request, and a second one must not send the same bills meanwhile.
    if (_running || _inFlight || run.userId.isEmpty() || !run.isCurrent()) {
        _lastDrained = false;
        _lastFailed = true;
        co_return 0;
    }
    _running = true;
    _inFlight = true;
    _lastDrained = false;
    _lastFailed = false;
    _lastMarked.clear();
    _lastChangedMore = false;
    int count = 0;
    int i = 0;
    // If each answer settles its batch, 450 waiting bills take three rounds (200, 200, 50) and a
    // fourth load that finds nothing and sets _lastDrained.
    for (; i < kMaxBatches && _running && run.isCurrent(); ++i) {
        SyncSet<Bill> batch;
        QString loadError;
        try {
            batch = loadUnSyncData(run.userId);
        } catch (const std::exception& e) {
            loadError = QString::fromUtf8(e.what());
        }
        if (!loadError.isNull()) {
            qCWarning(lcPush).noquote() << "push: loading waiting bills failed:" << loadError;
            ports::reportFailure(QStringLiteral("PushUnSyncBill:") + loadError);
            _lastFailed = true;
            break;
        }
        if (batch.isEmpty()) {
            _lastDrained = true;
            break;
        }
        if (!co_await _doSync(batch, run.userId)) {
            _lastFailed = true;
            break;
        }
        count += batch.size();
    }
    // Stopped before it ran out of batches: what waits was not tried.
    if (!_lastDrained && !_lastFailed && i < kMaxBatches) _lastFailed = true;
    _running = false;
    _inFlight = false;
    co_return count;
}

SyncSet<Bill> DataSyncPushImpl::loadUnSyncData(const QString& userId) {
    SyncSet<Bill> set;
    for (Bill& b : BillDao().listUnSync(userId, kBatchSize)) {
        if (b.status == Bill::Changed)
            set.changed << std::move(b);
        else if (b.status == Bill::Deleted)
            set.deleted << std::move(b);
    }
    return set;
}

QCoro::Task<bool> DataSyncPushImpl::_doSync(const SyncSet<Bill>& batch, const QString& userId) {
    if (batch.isEmpty()) co_return true;
    try {
        QList<qint64> ids;
        for (const auto* list : {&batch.changed, &batch.deleted}) {
            for (const Bill& b : *list)
                ids << b.id;
        }
        BillDao dao;
        // The rows are read before the request goes out, as the table may change while the
        // coroutine is suspended; saveSyncResultV1 gets them along with the answer.
        const QHash<qint64, zdb::Row> sent = dao.rawRowsOf(ids);
        const APIResult r = co_await BillAPI::syncAll(userId, batch.changed, batch.deleted);
        if (!r.isSuccess()) co_return false;
        const std::optional<SyncDataAll> all = r.dataAs<SyncDataAll>();
        if (!all || !all->bill) co_return true;
        const SyncDataSet& answer = *all->bill;
        // The flag is raised here and not lowered between batches, so one such batch is enough for
        // the whole start.
        if (!batch.deleted.isEmpty() || (answer.conf_ids && !answer.conf_ids->isEmpty()) ||
            (answer.del_ids && !answer.del_ids->isEmpty()))
            _lastChangedMore = true;
        _lastMarked += dao.saveSyncResultV1(all->bill, &sent);
        // The server has moved its accounts by these bills: a list it answered before them is older
        // than the figures here, though no bill waits any more.
        asset_store::noteLocalMoves();
        co_return !all->bill->has_failed.value_or(false);
    } catch (const std::exception& e) {
        // Only the console hears of it; the failure log takes load errors alone.
        qCWarning(lcPush).noquote() << "push: a batch failed:" << e.what();
        co_return false;
    }
}
