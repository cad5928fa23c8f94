#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class AbsRangeBillList;

// What the summary card above a grouped bill list shows: the bill count and the cells of totals.
namespace bill_list_stat_summary_logic {

enum class CellKind {
    Expense,
    Income,
    Balance,
    Transfers,
    Reimbursable,
    ReimbursementIncome,
    ReimbursementExpense,
    Refunds,
    RefundIncome,
    RefundExpense,
    Fees,
    Coupons,
    ExcludedFromCount,
    ExcludedFromBudget,
    Images,
};

struct Cell {
    CellKind kind;
    QString title;
    QString value;
};

struct Summary {
    bool shown = false; // false for no list or a list without bills
    int billCount = 0;  // every bill handed to the list, folded pack records included
    QString countText;  // "<n> txns " in the language shown
    QList<Cell> cells;
};

// The title, with the count in brackets when counts are shown and the count is 1 or more.
QString countTitle(const QString& title, int count, bool showCounts);

// The card of a list (none: nothing shown).
Summary summarize(const AbsRangeBillList* list, bool showCounts);

} // namespace bill_list_stat_summary_logic
