#pragma once

#include "assetrecord/assetline/asset_line_presenter.h"
#include "assetrecord/data/balance_sheet_logic.h"
#include "bean/asset.h"
#include "bean/filter/date_filter.h"
#include "ui/parts/currency/currency_convertor_logic.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

using SheetPtr = std::shared_ptr<BalanceSheet>;

// The month-end balance sheets of a range of months from the local database, each linked to
// the sheet of the month before. The current month is never built: its sheet is the live one.
class AssetTrendDataLoader {
public:
    // What a load needs besides the bills, read on the window's thread; plain values, so the
    // rest can run on a worker.
    struct Input {
        QString userId;
        CurrencyBases bases;
        QList<Asset> assets;
        CurrencyPriceMap prices;
        // The stored month values of each asset, in the order of `assets`.
        QList<QList<AssetSnapshot>> stored;
        DateFilter from, to, before;
    };
    // Reads the accounts, base currencies, prices and stored month values.
    static Input prepare(const DateFilter& from, const DateFilter& to);
    // Reads the bills through the calling thread's connection and builds the sheets; touches
    // nothing shared besides the database.
    static QList<SheetPtr> build(const Input& in);

    // Oldest first; months in which no counted asset has a snapshot are left out.
    QList<SheetPtr> load(const DateFilter& from, const DateFilter& to) const { return build(prepare(from, to)); }
};
