#pragma once

#include "assetrecord/data/balance_sheet_logic.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/filter/date_filter.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

class CurrencyPriceMap;

// An asset's month flows keyed by month (year * 12 + month - 1), and the time of the newest bill
// of its oldest month (0 without bills).
struct AssetMonthFlows {
    QHash<int, double> flows;
    qint64 firstBillTime = 0;
};

// The base currency of the user's setting and the one an account without a currency of its own
// is kept in; read on the window's thread, so a worker can sum with them.
struct CurrencyBases {
    QString setting;
    QString account;
    static CurrencyBases current();
};

// The month-end balances of one asset: computed from its bills month by month from its start,
// a value the user stored for a month overriding the computed one, later months following it.
class AssetLinePresenterImpl {
public:
    // One snapshot per month from `from` to `to` (month filters), oldest first. Reads the
    // signed-in user's bills and stored snapshots of the asset.
    QList<SnapshotPtr> getSnapListOfAsset(const CurrencyPriceMap& prices, const std::shared_ptr<const Asset>& asset,
                                          const DateFilter& from, const DateFilter& to) const;

    // The month flows of each asset from one read of the signed-in user's bills.
    static QHash<qint64, AssetMonthFlows> monthFlowsOf(const QList<const Asset*>& assets);
    // The same for the given user; reads nothing but the bills, so it may run on a worker.
    static QHash<qint64, AssetMonthFlows> monthFlowsOf(const QString& userId, const QString& accountBase,
                                                       const QList<const Asset*>& assets);
    // The month flows of an asset's bills (any order).
    static AssetMonthFlows monthFlowsOf(const Asset& asset, const QList<Bill>& bills);
    // The line from month flows already summed.
    static QList<SnapshotPtr> _lineOf(const CurrencyPriceMap& prices, const std::shared_ptr<const Asset>& asset,
                                      const QList<AssetSnapshot>& stored, const AssetMonthFlows& flows,
                                      const DateFilter& from, const DateFilter& to);
    static QList<SnapshotPtr> _lineOf(const CurrencyPriceMap& prices, const std::shared_ptr<const Asset>& asset,
                                      const QList<AssetSnapshot>& stored, const AssetMonthFlows& flows,
                                      const DateFilter& from, const DateFilter& to, const CurrencyBases& bases);
    static QList<SnapshotPtr> _convertSnapshots(const CurrencyPriceMap& prices,
                                                const std::shared_ptr<const Asset>& asset,
                                                const QList<AssetSnapshot>& stored, const QList<Bill>& bills,
                                                const DateFilter& from, const DateFilter& to);
    // "2024_3": the local year, "_" and the month without a leading zero.
    static QString _getMapKey(int year, int month);
    static QString mapKeyOf(qint64 timeInSec);
};

namespace asset_line {

// The first and last year of the page's window at first: the current year and the four before.
std::pair<int, int> defaultYears();
// The line the asset line page shows for the window: its months up to the month before the
// current one (up to December of the last year for a past window), then the live snapshot when
// the window reaches the current year and the asset has not ended before.
QList<SnapshotPtr> loadLineData(const Asset& asset, int firstYear, int lastYear);

} // namespace asset_line
