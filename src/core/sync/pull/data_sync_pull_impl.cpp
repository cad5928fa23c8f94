#include "core/sync/pull/data_sync_pull_impl.h"
#include "utils/json_input.h"

#include "core/account_manager.h"
#include "core/bills/ledger.h"
#include "core/network/api/sync_api.h"
#include "core/network/parser/sync_result_pull.h"
#include "core/sync/sync_state.h"
#include "database/bill_dao.h"
#include "utils/kv.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRandomGenerator>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace data_sync_pull_impl {

Q_LOGGING_CATEGORY(lcPull, "zelvo.sync")

using Json = nlohmann::ordered_json;

// A failure of the run itself (an unreadable page, a failed store): no times are saved.
class PullError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr std::chrono::milliseconds kLetTheRequestOut{2};

QCoro::Task<void> defaultPause(int ms) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

} // namespace data_sync_pull_impl

using namespace data_sync_pull_impl;

DataSyncPullImpl::DataSyncPullImpl() : _pause(defaultPause) {}

int DataSyncPullImpl::nextPauseMs() { return 100 + int(QRandomGenerator::global()->bounded(150)); }

QCoro::Task<PullResult> DataSyncPullImpl::start() { return start(SyncRun::current()); }

QCoro::Task<PullResult> DataSyncPullImpl::doSync(SyncRun run) {
    const Json stored = _getBookLastSyncTimes();
    const QString lasttimes = QString::fromStdString(stored.dump());
    Json newTimes = Json::object();
    const auto overall = stored.find("-1");
    const bool firstPull = overall == stored.end() || !overall->is_number_integer() || overall->get<qint64>() <= 0;

    int received = 0;
    int requests = 0;
    bool failed = false;
    BillDao dao;
    // The next page is asked for before this one is stored: the server builds it while the
    // database writes.
    std::optional<QCoro::Task<APIResult>> inFlight;
    if (_running) inFlight.emplace(SyncApi::pull(run.userId, -1, lasttimes, 0, std::nullopt));
    while (inFlight) {
        const APIResult r = co_await std::move(*inFlight);
        inFlight.reset();
        ++requests;
        std::optional<SyncPullAnswer> answer = r.isSuccess() ? r.dataAs<SyncPullAnswer>() : std::nullopt;
        if (!answer) break; // the request layer has told the user
        if (!answer->page) throw PullError(answer->error.toStdString());
        const SyncPullPage& page = *answer->page;
        if (requests >= kMaxRequests) {
            failed = true;
        } else {
            received += int(page.params.count);
            if (_running) syncStateProvider().set(SyncState{true, received});
            for (auto it = page.params.lasttimes.begin(); it != page.params.lasttimes.end(); ++it)
                newTimes[it.key()] = it.value();
            if (_running && page.params.hasmore) {
                // The one pause of the sync: a first pull, which downloads every bill the server
                // holds, paces its pages 100 to 249 ms apart. Incremental pulls and the push never
                // wait.
                if (firstPull) co_await _pause(nextPauseMs());
                if (_running) {
                    inFlight.emplace(SyncApi::pull(run.userId, page.params.bookid, lasttimes, page.params.pageoffset,
                                                   page.params.pagesign));
                    // The network thread asks this thread for the request's body once it has
                    // connected; a moment's wait lets the request out before the store below
                    // holds the thread.
                    co_await QCoro::sleepFor(kLetTheRequestOut);
                }
            }
        }
        std::optional<std::string> storeError;
        try {
            // The server's rows as they are: their account moves come with the server's accounts.
            ledger::Write().also([&] { dao.savePullResult(page.result); }).push(false).commit();
        } catch (const std::exception& e) {
            storeError = e.what();
        }
        if (storeError) {
            if (inFlight) co_await std::move(*inFlight); // finished, its page left unread
            throw PullError("storing a page failed: " + *storeError);
        }
    }
    if (failed) toast(QStringLiteral("同步错误，请求异常 101"));
    if (run.isCurrent()) {
        _saveLastPullTimes(newTimes);
    } else if (!newTimes.empty()) {
        qCInfo(lcPull) << "sync: a stopped pull keeps its pages but saves no pull times";
    }
    co_return PullResult{received, failed};
}

DataSyncPullImpl::Json DataSyncPullImpl::_getBookLastSyncTimes() {
    const std::optional<QString> text = KV::getUserString(kTimesKey);
    if (!text || text->isEmpty()) return Json::object();
    const QByteArray bytes = text->toUtf8();
    Json j = json_input::parse(bytes, "stored pull times");
    if (!j.is_object()) {
        qCWarning(lcPull) << "sync: stored pull times are unreadable; pulling everything";
        return Json::object();
    }
    return j;
}

void DataSyncPullImpl::_saveLastPullTimes(const Json& newTimes) {
    if (newTimes.empty()) return;
    // Merged into the times as stored now: a book forgotten meanwhile stays forgotten unless
    // this run finished it again.
    Json merged = _getBookLastSyncTimes();
    for (auto it = newTimes.begin(); it != newTimes.end(); ++it)
        merged[it.key()] = it.value();
    if (auto it = merged.find("-1"); it != merged.end() && it->is_number_integer()) {
        _lastSyncTimeInSec = it->get<qint64>();
        _timeOfUser = accountManager().getLoginUserId();
    }
    KV::saveUserString(kTimesKey, QString::fromStdString(merged.dump()));
}

qint64 DataSyncPullImpl::getLastSyncTimeInSec() {
    const QString user = accountManager().getLoginUserId();
    if (_lastSyncTimeInSec >= 0 && _timeOfUser == user) return _lastSyncTimeInSec;
    _timeOfUser = user;
    const Json stored = _getBookLastSyncTimes();
    const auto it = stored.find("-1");
    _lastSyncTimeInSec = it != stored.end() && it->is_number_integer() ? it->get<qint64>() : 0;
    return _lastSyncTimeInSec;
}

void DataSyncPullImpl::deleteBook(qint64 bookId) {
    _lastSyncTimeInSec = -1;
    const std::optional<QString> text = KV::getUserString(kTimesKey);
    if (!text) return;
    Json stored = _getBookLastSyncTimes();
    stored.erase(std::to_string(bookId));
    KV::saveUserString(kTimesKey, QString::fromStdString(stored.dump()));
}

bool DataSyncPullImpl::reset() {
    _lastSyncTimeInSec = -1;
    return KV::removeUser(kTimesKey);
}
