#pragma once

#include "assetrecord/data/balance_sheet_logic.h"

#include <QtCore/QList>
#include <memory>

class DateFilter;

using SheetPtr = std::shared_ptr<BalanceSheet>;

// The month-end balance sheets of a range of months from the local database, each linked to
// the sheet of the month before. The current month is never built: its sheet is the live one.
class AssetTrendDataLoader {
public:
    // Oldest first; months in which no counted asset has a snapshot are left out.
    QList<SheetPtr> load(const DateFilter& from, const DateFilter& to) const;
};
