#pragma once

#include "bean/bill.h"
#include "bean/stat/stat_rows.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class Asset;

// Rules of the statistics bill-list sheets.
namespace stat_bill_sheets_logic {

// The title with "（N）" from `threshold` bills on.
QString countTitle(const QString& title, int count, int threshold);
// The sort action is offered from five bills on.
bool sortOffered(int count);

struct Flows {
    double inflow = 0;
    double outflow = 0; // as a positive amount
};
// What the bills moved into and out of the account; with the initial amount counted, a positive
// one adds to the inflow and a negative one to the outflow.
Flows assetFlows(const QList<Bill>& bills, const std::shared_ptr<const Asset>& asset, bool withInitialAmount);

// The first second a sheet of the period asks from: the account query leaves its start out.
qint64 assetStartSecond(qint64 periodStart);

// A sub-category sheet's rows: the parent itself while it has an amount of its own, then its
// sub-categories, largest first; each with the amount it shows.
struct SubRow {
    CategoryStat stat;
    double amount = 0;
};
QList<SubRow> subCategoryRows(const CategoryStat& parent);

} // namespace stat_bill_sheets_logic
