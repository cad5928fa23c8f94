#pragma once

#include "bean/asset.h"
#include "bean/home_records.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "utils/money.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

// Amounts of one list part per currency code, in the order the codes came.
class AssetCurrencySet {
public:
    void record(const QString& code, Money amount);
    const QList<QPair<QString, Money>>& entries() const { return _entries; }
    CurrencySums sums() const;
    // The base-currency total; 0 without a price map.
    double getMoneyInBase(const CurrencyPriceMap* priceMap) const;

private:
    QList<QPair<QString, Money>> _entries;
};

// One entry of the asset list: an account row, a type header or a group header.
struct AssetItem {
    std::optional<Asset> asset;
    std::optional<int> type;
    std::optional<AssetGroup> group;
    bool visible = true;
    std::shared_ptr<AssetCurrencySet> currencySet; // headers: the sums of their rows
    bool showCreditInfo = false;                   // the one header that carries the credit line

    bool isHeader() const { return !asset; }
    QString getName() const;
};

struct AssetListArgs {
    QList<AssetGroup> customGroups;
    std::optional<CurrencyPriceMap> priceMap;
    bool restoreToggle = true; // type headers start as stored under "asset_visible_type_<type>"
    bool sortByType = true;
    std::function<int(const Asset&, const Asset&)> sortCallback;
};

// The asset list as rows and totals. It works on its own copies of the accounts, so a rebuild
// never sees marks (shared limits, last rows) of an earlier one.
class AssetStat {
public:
    std::shared_ptr<AssetCurrencySet> assetSet = std::make_shared<AssetCurrencySet>();
    std::shared_ptr<AssetCurrencySet> creditSet = std::make_shared<AssetCurrencySet>();
    Money totalInstallment;
    Money totalDebt; // never above 0
    Money totalLoan;
    Money totalDebtAmount;
    Money totalLoanAmount;
    QList<Asset> assets; // every account that got a row, in row order
    QList<AssetItem> items;
    std::optional<CurrencyPriceMap> priceMap;
    QList<AssetGroup> customGroups;
    QHash<QString, std::shared_ptr<AssetCurrencySet>> groupSets;
    QHash<QString, bool> groupCollapsed; // kept with the model, never stored

    // A negative status filter takes every status.
    void setAssetList(const QList<Asset>& list, int statusFilter, bool includeDebtLoan, bool withTypeHeaders,
                      const AssetListArgs& args = {});
    // Flips a header and the rows under it; a type header's state is stored for the user.
    void toggleGroupVisible(int index, bool saveSetting = true);

    double getTotalMoney() const;
    double getTotalCredit() const;
    double getTotalLiability() const;
    double getLeft() const;
    bool needConvertCurrency() const;
    bool hasMultipleCurrency() const;

    static QString visibleTypeKey(int type);
    // The balance a card counts with: its plans taken off, below a cent counted as 0.
    static Money cardBalance(const Asset& card);
    // The one figure every screen shows for an account: a card's balance as above (its plans
    // read from the table when the row came without them), any other account's money.
    static Money shownBalance(const Asset& asset);

private:
    void reset();
    void processSharedLimit(QList<Asset>& list) const;
    void processCustomGroupAssets(const QList<Asset>& list, int statusFilter);
    void processTypeGroupAssets(QList<Asset> list, int statusFilter, bool includeDebtLoan, bool withTypeHeaders,
                                const AssetListArgs& args, const std::optional<QHash<int, bool>>& previous);
    void countDebtLoan(const Asset& a, AssetCurrencySet* running);
    void determineCreditInfoDisplay();
};
