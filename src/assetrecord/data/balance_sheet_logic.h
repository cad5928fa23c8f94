#pragma once

#include "bean/asset_snapshot.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtGui/QRgb>
#include <memory>
#include <optional>
#include <utility>

class Asset;
class AssetStat;
class CurrencyPriceMap;
class DateFilter;

using SnapshotPtr = std::shared_ptr<AssetSnapshot>;

// One display row of a balance sheet: an asset row (type 0), the asset group header (type 1)
// or the liability group header (type 2); a sub-group header carries its sub type above 10.
struct BalanceSheetItemWrapper {
    int type = 0;
    int subType = 10;
    SnapshotPtr snap;
    bool isLastInGroup = false;

    bool isGroupHeader() const { return type > 0 && subType <= 10; }
    bool isSubGroupHeader() const { return type > 0 && subType > 10; }
    bool operator==(const BalanceSheetItemWrapper& o) const;
    size_t hash() const;
    QString toString() const;

    static QString getSubTypeName(int code);
};

// The balance sheet of one month.
class BalanceSheet {
public:
    enum SubType { None = 10, Cash = 11, Receivable = 12, Baoxiao = 13, Fixed = 14, Short = 21, Long = 22 };

    qint64 timeInSec = 0;
    double totalAsset = 0;
    double totalLiability = 0;
    QList<QPair<int, QList<SnapshotPtr>>> snapsBySubType; // in the order of first use
    QList<BalanceSheetItemWrapper> items;
    int assetCount = 0;
    int liabilityCount = 0;
    std::shared_ptr<const BalanceSheet> previousSheet;

    explicit BalanceSheet(qint64 time = 0) : timeInSec(time) {}

    static bool shouldAddInSheet(const Asset& asset);
    static int getSnapSubType(const AssetSnapshot& snap);
    static bool isAssetCash(const AssetSnapshot& snap);
    static bool isAssetReceivable(const AssetSnapshot& snap);
    static bool isLiabilityCredit(const AssetSnapshot& snap);
    static bool isLiabilityDebt(const AssetSnapshot& snap);

    // Files one snapshot; false for a value of 0.
    bool _addItem(const SnapshotPtr& snap);
    void reGroup();

    double getTotalBalance() const;
    double getPercent() const;
    std::pair<double, double> getDiffValue() const; // (change, ratio)
    bool isSet() const { return !items.isEmpty(); }
    double getDebtRatio() const;
    // The ratio of the asset analysis card: 0 without liabilities, 1 without assets.
    double getCardRatio() const;
    QString toString() const;

    // The live sheet of a month from accounts in list order and their price map.
    static BalanceSheet newSheetFromAssets(const QList<Asset>& assets, const CurrencyPriceMap* priceMap,
                                           const DateFilter& monthFilter);
    static BalanceSheet newSheetFromAssetStat(const AssetStat& stat, const DateFilter& monthFilter);

private:
    QList<SnapshotPtr>* listOf(int code);
};

// One risk level of the debt ratio.
struct DebtRatio {
    QString rangeText;
    QRgb color = 0;
    QString name;
    QString hint;

    static DebtRatio levelLow();
    static DebtRatio levelNormal();
    static DebtRatio levelAlert();
    static DebtRatio levelSerious();
    static DebtRatio levelDanger();
    static QList<DebtRatio> getLevels();
    // Not-a-number counts as danger.
    static DebtRatio getLevel(double ratio);
};
