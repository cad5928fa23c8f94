#include "assetrecord/assettrend/asset_trend_presenter.h"

#include "bean/asset.h"
#include "core/account_manager.h"
#include "core/network/api/asset_line_api.h"
#include "database/asset_snapshot_dao.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QDateTime>
#include <algorithm>

namespace asset_trend_presenter_impl {

constexpr auto kTipsKey = "asset_trend_tipsv4_";

DateFilter monthOf(qint64 timeInSec) {
    const QDate d = QDateTime::fromSecsSinceEpoch(timeInSec).date();
    DateFilter f;
    f.setMonthFilter(d.year(), d.month());
    return f;
}

bool openDebtLoan(const Asset& a) {
    return a.type == Asset::DebtLoan && a.status == Asset::Finished && (!a.extra || !a.extra->ftime);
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
    if (_filter.start && _filter.end)
        return {monthOf(_filter.start->toSecsSinceEpoch()), monthOf(_filter.end->toSecsSinceEpoch())};
    const DateFilter from = monthOf(_filter.getStartDayInSec());
    if (_filter.isAll()) return {from, monthOf(Clock::nowSeconds())};
    return {from, monthOf(_filter.getEndDayInSec())};
}

void AssetTrendPresenter::loadFromDB() {
    const int seq = ++_loadSeq;
    const auto [from, to] = ensureDateRange();
    QList<SheetPtr> sheets = AssetTrendDataLoader().load(from, to);
    // Only the newest load is shown.
    if (seq != _loadSeq) return;
    const qint64 now = Clock::nowSeconds();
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
}

QCoro::Task<void> AssetTrendPresenter::refreshFromDB(bool fromStart) {
    const auto keep = shared_from_this();
    _loading = true;
    busy(true);
    redraw();
    loadFromDB();
    _loading = false;
    busy(false);
    redraw();
    if (fromStart && AccountManager::instance().isLogin() && gateOpen(gates::assetSnapshots)) co_await refreshFromAPI();
}

QCoro::Task<bool> AssetTrendPresenter::refreshFromAPI() {
    const auto keep = shared_from_this();
    busy(true);
    const APIResult r = co_await AssetLineAPI().list(AccountManager::instance().getLoginUserId());
    if (r.isSuccess()) {
        gateStamp(gates::assetSnapshots);
        AssetSnapshotDao().saveAll(r.dataAs<QList<AssetSnapshot>>().value_or(QList<AssetSnapshot>()),
                                   {.clearAllAtFirst = true});
        loadFromDB();
        redraw();
    }
    busy(false);
    co_return r.isSuccess();
}
