#pragma once

#include "bean/stat/stat_rows.h"
#include "bean/stat/stat_set.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

// The cells of the statistics overview: which totals are shown, their texts, what a tap opens,
// the explanations and the grid's columns.
namespace stat_top_items {

enum class Tap {
    None,          // inert
    Tips,          // the explanation dialog with `tips`
    TypeSheet,     // bills of `billType`
    BxManage,      // the reimbursement page on tab `segment`
    TransfeeSheet, // bills with a fee (`fee`) or a coupon
    RefundDiff,    // refunds that changed income or expense
    FlagSheet,     // flagged bills on segment `segment`
};

struct Cell {
    QString title;
    QString value;
    Tap tap = Tap::None;
    QString tips;
    QString sheetTitle;
    int billType = 0;
    int segment = 0;
    bool fee = true;
};

// A money value with the sign of `code` (the base currency's for none; nothing while
// multi-currency is off).
QString valueOf(const std::optional<QString>& code, double amount);

QString expenseTips(const StatSet& s, const std::optional<QString>& code);
QString incomeTips(const StatSet& s, const std::optional<QString>& code);
QString balanceTips(const StatSet& s, const std::optional<QString>& code);
QString averageTips(const StatSet& total, const TimeGroupStat& average, const std::optional<QString>& code);

// Every cell whose condition holds, in order.
QList<Cell> cells(const StatSet& total, const std::shared_ptr<TimeGroupStat>& average,
                  const std::optional<QString>& code);

enum class Form { Mobile, Tablet, Desktop };
struct Columns {
    int columns;
    double ratio;
};
Columns gridColumns(Form form, bool landscape, int cellCount);
// The first four while collapsed, else all.
int visibleCount(int cellCount, bool collapsed);
// The strip that collapses and expands: only above four cells.
bool hasStrip(int cellCount);

} // namespace stat_top_items
