#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"

#include "assetrecord/assetline/asset_line_presenter.h"
#include "bean/asset.h"
#include "bean/filter/date_filter.h"
#include "core/account_manager.h"
#include "database/asset_dao.h"
#include "database/asset_snapshot_dao.h"
#include "ui/currency/currency_convertor_logic.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QDate>
#include <QtCore/QHash>

namespace asset_trend_data_loader_logic_impl {

SheetPtr buildSheet(int y, int m, const QList<SnapshotPtr>& snaps) {
    auto sheet = std::make_shared<BalanceSheet>(AssetSnapshot::getDataTimeInSec(y, m));
    for (const SnapshotPtr& s : snaps) {
        if (s->asset && BalanceSheet::shouldAddInSheet(*s->asset)) sheet->_addItem(s);
    }
    sheet->reGroup();
    return sheet;
}

} // namespace asset_trend_data_loader_logic_impl

using namespace asset_trend_data_loader_logic_impl;

QList<SheetPtr> AssetTrendDataLoader::load(const DateFilter& fromFilter, const DateFilter& toFilter) const {
    QList<SheetPtr> result;
    DateFilter to = toFilter;
    if (Clock::nowSeconds() < date_utils::endOfMonth(to.year, to.month)) {
        const QDate today = Clock::now().date();
        const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
        to.setMonthFilter(previous.year(), previous.month());
    }
    const QString uid = AccountManager::instance().getLoginUserId();
    const QList<Asset> assets = AssetDao().listAllAssets(uid, -1, {.incountFlag = 1, .withDebtLoan = true});
    const CurrencyPriceMap prices = CurrencyConvertor::loadCurrencyMap(assets);
    const QDate before = QDate(fromFilter.year, fromFilter.month, 1).addMonths(-1);
    DateFilter beforeFilter;
    beforeFilter.setMonthFilter(before.year(), before.month());

    // One read of the bills serves every asset's line.
    QList<const Asset*> counted;
    for (const Asset& a : assets)
        counted << &a;
    const QHash<qint64, AssetMonthFlows> flows = AssetLinePresenterImpl::monthFlowsOf(counted);
    const AssetSnapshotDao snapshots;
    const qint64 now = Clock::nowSeconds();
    QList<QHash<QString, SnapshotPtr>> byAsset;
    byAsset.reserve(assets.size());
    for (const Asset& a : assets) {
        QHash<QString, SnapshotPtr> months;
        const auto shared = std::make_shared<const Asset>(a);
        const QList<AssetSnapshot> stored = snapshots.loadByAsset(uid, a, now);
        for (const SnapshotPtr& s :
             AssetLinePresenterImpl::_lineOf(prices, shared, stored, flows.value(a.id), beforeFilter, to))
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

    const int first = fromFilter.year * 12 + (fromFilter.month - 1);
    const int last = to.year * 12 + (to.month - 1);
    if (first > last) return result;
    // The month before the range: never listed, only measured against.
    SheetPtr previous = buildSheet(before.year(), before.month(), snapsOf(before.year(), before.month()));
    for (int k = first; k <= last; ++k) {
        const int y = k / 12, m = k % 12 + 1;
        const QList<SnapshotPtr> snaps = snapsOf(y, m);
        if (snaps.isEmpty()) continue;
        SheetPtr sheet = buildSheet(y, m, snaps);
        sheet->previousSheet = previous;
        result.append(sheet);
        previous = sheet;
    }
    return result;
}
