#pragma once

#include "bean/stat/stat_set.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

class AbsRangeBillList;
class Bill;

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

// What the card adds up over a whole list: the bills, their statistic set and the bills of each
// type. A list read in pages gets its totals from all its bills, not from the pages shown.
struct Totals {
    int billCount = 0; // folded pack records included
    StatSet statSet;
    QMap<int, int> typeCounts;

    static Totals of(const AbsRangeBillList& list);
    // Totals of bills in list order, as a grouped list of them would count them.
    static Totals ofBills(const QList<Bill>& bills, bool sortByTimeDesc);
    void add(const Totals& other);
};

// The title, with the count in brackets when counts are shown and the count is 1 or more.
QString countTitle(const QString& title, int count, bool showCounts);

// The card of a list (none: nothing shown).
Summary summarize(const AbsRangeBillList* list, bool showCounts);
Summary summarize(const Totals& totals, bool showCounts);

} // namespace bill_list_stat_summary_logic
