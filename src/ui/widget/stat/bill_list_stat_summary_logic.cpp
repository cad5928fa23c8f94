/*
 * Reduces a bill list, or totals already added up, to the texts a summary card shows. Totals come
 * from a grouped list, from plain bills that are first grouped in a temporary list, or from
 * merging several totals; summarize then turns them into an ordered run of cells. The order of the
 * append calls is the order of the cells.
 */
#include "ui/widget/stat/bill_list_stat_summary_logic.h"

#include "bean/bill.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

namespace bill_list_stat_summary_logic {

namespace bill_list_stat_summary_impl {

QString money(Money m) { return date_utils::formatMoney(m.value()); }

int countOf(const Totals& totals, int type) { return totals.typeCounts.value(type, 0); }

} // namespace bill_list_stat_summary_impl

QString countTitle(const QString& title, int count, bool showCounts) {
    if (!showCounts || count < 1) return title;
    return ComposedTexts::entryChipWithValue(title, QString::number(count));
}

Totals Totals::of(const AbsRangeBillList& list) { return {int(list.bills().size()), list.statSet, list.typeCounts}; }

// The temporary list does the grouping and counting; its totals are copied out before it goes
// away, so the result doesn't depend on it.
Totals Totals::ofBills(const QList<Bill>& bills, bool sortByTimeDesc) {
    RangeBillListMonth list;
    list.refresh(bills, {.sortByTimeDesc = sortByTimeDesc});
    return of(list);
}

void Totals::add(const Totals& o) {
    billCount += o.billCount;
    statSet.copy(o.statSet);
    // A type not yet in the map starts at 0, so {1: 2} merged with {1: 3, 4: 1} becomes {1: 5, 4:
    // 1}.
    for (auto it = o.typeCounts.constBegin(); it != o.typeCounts.constEnd(); ++it)
        typeCounts[it.key()] += it.value();
}

Summary summarize(const AbsRangeBillList* list, bool showCounts) {
    if (!list) return {};
    return summarize(Totals::of(*list), showCounts);
}

Summary summarize(const Totals& totals, bool showCounts) {
    using namespace bill_list_stat_summary_impl;
    Summary out;
    out.billCount = totals.billCount;
    // Without bills the summary goes back with no cells and shown still false.
    if (out.billCount == 0) return out;
    out.shown = true;
    out.countText = ComposedTexts::billListCount(QString::number(out.billCount)) + QLatin1Char(' ');

    const StatSet& s = totals.statSet;
    const Totals* list = &totals;
    const S& t = S::of();
    // Adds the cell even when the amount is zero, so a card with bills has its first three cells
    // in fixed places.
    auto always = [&](CellKind kind, const QString& title, Money value) {
        out.cells.append({kind, title, money(value)});
    };
    // Adds the cell only for an amount above zero; a zero or negative one leaves it out whatever
    // its count.
    auto positive = [&](CellKind kind, const QString& title, Money value) {
        if (value > Money()) out.cells.append({kind, title, money(value)});
    };

    always(CellKind::Expense, countTitle(t.spend(), countOf(*list, Bill::Spend), showCounts),
           Money::of(s.totalSpend()));
    always(CellKind::Income, countTitle(t.income(), countOf(*list, Bill::Income), showCounts),
           Money::of(s.totalIncome()));
    always(CellKind::Balance, t.balance(), Money::of(s.jieYu()));
    // Transfers and repayments share a cell: 3 of one and 2 of the other give a count of 5, and
    // the two amounts are added before the test for a positive value.
    positive(CellKind::Transfers,
             countTitle(t.tranfser_or_credit_huankuan(),
                        countOf(*list, Bill::Transfer) + countOf(*list, Bill::Repayment), showCounts),
             Money::of(s.transfer) + Money::of(s.creditHuanKuan));
    positive(CellKind::Reimbursable, countTitle(t.baoxiao(), countOf(*list, Bill::Baoxiao), showCounts),
             Money::of(s.totalBaoXiao));
    positive(CellKind::ReimbursementIncome, t.baoxiao_income(), Money::of(s.baoxiaoIncome));
    positive(CellKind::ReimbursementExpense, t.baoxiao_spend(), Money::of(s.baoxiaoSpend));
    positive(CellKind::Refunds, countTitle(t.refund(), countOf(*list, Bill::Refund), showCounts), Money::of(s.refund));
    positive(CellKind::RefundIncome, t.refund_income_title(), Money::of(s.refundIncome));
    positive(CellKind::RefundExpense, t.refund_spend_title(), Money::of(s.refundSpend));
    positive(CellKind::Fees, t.fee(), Money::of(s.transferFee));
    positive(CellKind::Coupons, t.coupon(), Money::of(s.coupon));
    // Each part loses its sign before the sum, so -30 and 20 give 50 instead of cancelling out.
    // The amount flagged as both goes into this cell and the next.
    positive(CellKind::ExcludedFromCount, t.bill_flag_not_count_short(),
             Money::of(s.totalFlagBoth).abs() + Money::of(s.totalFlagNotCount).abs());
    positive(CellKind::ExcludedFromBudget, t.bill_flag_not_budget_short(),
             Money::of(s.totalFlagBoth).abs() + Money::of(s.totalFlagNotBudget).abs());
    if (s.imageCount > 0)
        out.cells.append({CellKind::Images, t.image(), QString::number(s.imageCount) + t.bill_image_count_suffix()});
    return out;
}

} // namespace bill_list_stat_summary_logic
