/*
 * Turns the accounts' stored month values and bills into a run of month-end balance sheets.
 * prepare settles the range and gathers the input; build then computes one line of months per
 * asset, regroups the snapshots by month into sheets and chains them through previousSheet. build
 * relies on prepare for the shortened end, the month before the range, and the stored values,
 * which it pairs with the assets by index.
 */
#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"

#include "bean/asset.h"
#include "bean/filter/date_filter.h"
#include "core/account_manager.h"
#include "database/asset_dao.h"
#include "database/asset_snapshot_dao.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QDate>
#include <QtCore/QHash>

namespace asset_trend_data_loader_logic_impl {

SheetPtr buildSheet(int y, int m, const QList<SnapshotPtr>& snaps) {
    auto sheet = std::make_shared<BalanceSheet>(AssetSnapshot::getDataTimeInSec(y, m));
    // Snapshots without an asset, or whose asset does not belong in a sheet, are left out.
    // Grouping runs once, after the items are in.
    for (const SnapshotPtr& s : snaps) {
        if (s->asset && BalanceSheet::shouldAddInSheet(*s->asset)) sheet->_addItem(s);
    }
    sheet->reGroup();
    return sheet;
}

} // namespace asset_trend_data_loader_logic_impl

using namespace asset_trend_data_loader_logic_impl;

AssetTrendDataLoader::Input AssetTrendDataLoader::prepare(const DateFilter& fromFilter, const DateFilter& toFilter) {
    Input in;
    in.from = fromFilter;
    in.to = toFilter;
    // An end month that is not over yet is pulled back to last month: asked for up to July 2024 on
    // 15 July, the range ends in June.
    if (Clock::nowSeconds() < date_utils::endOfMonth(in.to.year, in.to.month)) {
        const QDate today = Clock::now().date();
        const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
        in.to.setMonthFilter(previous.year(), previous.month());
    }
    // A January start gives December of the year before.
    const QDate before = QDate(fromFilter.year, fromFilter.month, 1).addMonths(-1);
    in.before.setMonthFilter(before.year(), before.month());
    in.userId = AccountManager::instance().getLoginUserId();
    in.bases = CurrencyBases::current();
    in.assets = AssetDao().listAllAssets(in.userId, -1, {.incountFlag = 1, .withDebtLoan = true});
    in.prices = CurrencyConvertor::loadCurrencyMap(in.assets);
    const AssetSnapshotDao snapshots;
    const qint64 now = Clock::nowSeconds();
    in.stored.reserve(in.assets.size());
    for (const Asset& a : in.assets)
        in.stored.append(snapshots.loadByAsset(in.userId, a, now));
    return in;
}

QList<SheetPtr> AssetTrendDataLoader::build(const Input& in) {
    QList<SheetPtr> result;
    const QList<Asset>& assets = in.assets;
    const DateFilter& to = in.to;

    // One read of the bills serves every asset's line.
    QList<const Asset*> counted;
    for (const Asset& a : assets)
        counted << &a;
    const QHash<qint64, AssetMonthFlows> flows =
        AssetLinePresenterImpl::monthFlowsOf(in.userId, in.bases.account, counted);
    QList<QHash<QString, SnapshotPtr>> byAsset;
    byAsset.reserve(assets.size());
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const Asset& a = assets[i];
        QHash<QString, SnapshotPtr> months;
        const auto shared = std::make_shared<const Asset>(a);
        for (const SnapshotPtr& s : AssetLinePresenterImpl::_lineOf(in.prices, shared, in.stored.value(i),
                                                                    flows.value(a.id), in.before, to, in.bases))
            months.insert(AssetLinePresenterImpl::mapKeyOf(s->time), s);
        byAsset.append(std::move(months));
    }
    auto snapsOf = [&byAsset](int y, int m) {
        const QString key = AssetLinePresenterImpl::_getMapKey(y, m);
        QList<SnapshotPtr> snaps;
        for (const auto& months : byAsset) {
            if (auto it = months.constFind(key); it != months.constEnd()) snaps.append(*it);
        }
        return snaps;
    };

    // Months are counted on one scale so the loop can cross years: January 2024 is 24288, and
    // 24288 / 12 and 24288 % 12 + 1 give 2024 and 1 back.
    const int first = in.from.year * 12 + (in.from.month - 1);
    const int last = to.year * 12 + (to.month - 1);
    // Happens when the range starts in the current month, as prepare then moves the end before the
    // start.
    if (first > last) return result;
    const int beforeYear = in.before.year, beforeMonth = in.before.month;
    // The month before the range: never listed, only measured against.
    SheetPtr previous = buildSheet(beforeYear, beforeMonth, snapsOf(beforeYear, beforeMonth));
    for (int k = first; k <= last; ++k) {
        const int y = k / 12, m = k % 12 + 1;
        const QList<SnapshotPtr> snaps = snapsOf(y, m);
        // previous stays as it is, so a sheet after a gap is measured against the last month that
        // had one: with March empty, April links to February.
        if (snaps.isEmpty()) continue;
        SheetPtr sheet = buildSheet(y, m, snaps);
        sheet->previousSheet = previous;
        result.append(sheet);
        previous = sheet;
    }
    return result;
}
