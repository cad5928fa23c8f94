/*
 * Turns the chosen period into month sheets for the view and tells it when to redraw or show that
 * work is under way. A load widens the period to whole months, prepares its input on the calling
 * thread, builds the sheets on a pool thread and publishes them newest first, with the live sheet
 * in front when the period holds the present moment. Loads may overlap: each takes a sequence
 * number, and one that finds a newer number on its return leaves the shown sheets alone.
 */
#include "assetrecord/assettrend/asset_trend_presenter.h"

#include "bean/asset.h"
#include "core/account_manager.h"
#include "core/network/api/asset_line_api.h"
#include "database/asset_snapshot_dao.h"
#include "database/db_provider.h"
#include "database/worker_read_connection.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/kv.h"
#include "utils/local_time.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QDateTime>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>
#include <algorithm>
#include <exception>
#include <qcoro/qcorofuture.h>

namespace asset_trend_presenter_impl {

constexpr auto kTipsKey = "asset_trend_tipsv4_";

DateFilter monthOf(qint64 timeInSec) {
    const QDate d = local_time::dateOf(timeInSec);
    DateFilter f;
    f.setMonthFilter(d.year(), d.month());
    return f;
}

bool openDebtLoan(const Asset& a) {
    return a.type == Asset::DebtLoan && a.status == Asset::Finished && (!a.extra || !a.extra->ftime);
}

struct Built {
    bool ok = false;
    QList<SheetPtr> sheets;
};

// The sheets built on a worker over a read-only connection of its own.
QCoro::Task<Built> buildOnWorker(AssetTrendDataLoader::Input in) {
    QString path;
    try {
        path = DBProvider::db().database().path();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "asset trend: the database could not be opened:" << e.what();
        co_return Built{};
    }
    auto out = std::make_shared<Built>();
    // QPromise can only be moved, while the pool stores a copyable function, so it is shared; out
    // is shared so that both threads reach the same result.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, out, in = std::move(in), path] {
        try {
            WorkerReadConnection own(path);
            out->sheets = AssetTrendDataLoader::build(in);
            out->ok = true;
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "asset trend: reading the bills failed:" << e.what();
        }
        // Also reached after a caught exception: without it the co_await below would not resume.
        // It must follow the last write to out, which the coroutine then moves from.
        promise->finish();
    });
    // The future's end reaches this thread as a queued event.
    co_await future;
    co_return std::move(*out);
}

} // namespace asset_trend_presenter_impl

using namespace asset_trend_presenter_impl;

AssetTrendPresenter::AssetTrendPresenter(std::shared_ptr<BalanceSheet> liveSheet, IAssetTrendView* view)
    : _live(std::move(liveSheet)), _view(view), _filter(DateFilter::newYearFilter(Clock::now().date().year())) {}

void AssetTrendPresenter::setDateFilter(const DateFilter& filter) { _filter = filter; }

void AssetTrendPresenter::redraw() {
    if (_view) _view->rebuild();
}

void AssetTrendPresenter::busy(bool on) {
    if (_view) _view->setRefreshing(on);
}

std::optional<int> AssetTrendPresenter::tipsCode() const {
    if (_openDebt && !KV::getUserBool(QString::fromLatin1(kTipsKey) + QLatin1Char('3'))) return 3;
    return std::nullopt;
}

void AssetTrendPresenter::dismissTips() {
    KV::saveUserBool(QString::fromLatin1(kTipsKey) + QLatin1Char('3'), true);
    redraw();
}

std::pair<DateFilter, DateFilter> AssetTrendPresenter::ensureDateRange() const {
    // Both ends are widened to their months: 15 March to 2 May becomes March and May, so the range
    // takes in both in full.
    if (_filter.start && _filter.end)
        return {monthOf(_filter.start->toSecsSinceEpoch()), monthOf(_filter.end->toSecsSinceEpoch())};
    const DateFilter from = monthOf(_filter.getStartDayInSec());
    if (_filter.isAll() || (_filter.start && !_filter.end)) return {from, monthOf(Clock::nowSeconds())}; // ends now
    return {from, monthOf(_filter.getEndDayInSec())};
}

QCoro::Task<bool> AssetTrendPresenter::loadFromDB() {
    // Holds the presenter while the coroutine is suspended. shared_from_this() needs an owning
    // shared_ptr, so a presenter on the stack cannot run a load.
    const auto keep = shared_from_this();
    // If load 1 is still on its worker when load 2 starts, _loadSeq is 2 by the time load 1
    // resumes, so it returns false and load 2 publishes.
    const int seq = ++_loadSeq;
    const auto [from, to] = ensureDateRange();
    // A failed read shows what was shown before and ends the loading state like any other load.
    Built built;
    try {
        AssetTrendDataLoader::Input in = AssetTrendDataLoader::prepare(from, to);
        built = co_await buildOnWorker(std::move(in));
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "asset trend: reading the accounts failed:" << e.what();
    }
    // Only the newest load is shown.
    if (seq != _loadSeq) co_return false;
    // Set for a failed read too, so that refreshFromAPI() sees this load as settled and can end
    // the busy state.
    _shownSeq = seq;
    if (!built.ok) co_return true;
    QList<SheetPtr> sheets = std::move(built.sheets);
    const qint64 now = Clock::nowSeconds();
    // The sheets are still oldest first here, so the live one goes at the end and takes the last
    // stored one as its predecessor; the reversal must come after this.
    if (_live && now >= from.getStartDayInSec() && now <= to.getEndDayInSec()) {
        if (!sheets.isEmpty()) _live->previousSheet = sheets.last();
        sheets.append(_live);
    }
    std::reverse(sheets.begin(), sheets.end());
    _sheets = sheets;
    if (!_openDebt) {
        for (auto it = _sheets.crbegin(); it != _sheets.crend() && !_openDebt; ++it) {
            for (const BalanceSheetItemWrapper& row : (*it)->items) {
                if (row.snap && row.snap->asset && openDebtLoan(*row.snap->asset)) {
                    _openDebt = true;
                    break;
                }
            }
        }
    }
    co_return true;
}

QCoro::Task<void> AssetTrendPresenter::refreshFromDB(bool fromStart) {
    const auto keep = shared_from_this();
    _loading = true;
    busy(true);
    redraw();
    // A load started meanwhile keeps the loading state until it is shown.
    if (co_await loadFromDB()) {
        _loading = false;
        busy(false);
        redraw();
    }
    if (fromStart && AccountManager::instance().isLogin() && gateOpen(gates::assetSnapshots)) co_await refreshFromAPI();
}

QCoro::Task<bool> AssetTrendPresenter::refreshFromAPI() {
    const auto keep = shared_from_this();
    busy(true);
    const APIResult r = co_await AssetLineAPI().list(AccountManager::instance().getLoginUserId());
    if (r.isSuccess()) {
        gateStamp(gates::assetSnapshots);
        AssetSnapshotDao().replaceForUser(AccountManager::instance().getLoginUserId(),
                                          r.dataAs<QList<AssetSnapshot>>().value_or(QList<AssetSnapshot>()));
        if (co_await loadFromDB()) redraw();
    }
    // While a newer load is still running, _loadSeq is ahead of _shownSeq, and the busy state is
    // left for that load's caller to end.
    if (_shownSeq == _loadSeq) busy(false);
    co_return r.isSuccess();
}
