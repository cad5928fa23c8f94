/*
 * Checks how a list of bills turns into the summary card above it, and how the card's grid sizes
 * its cells. Bills go into a RangeBillListMonth, summarize() turns that into titled cells and a
 * count text, and BillListStatSummaryWidget shows the result. The expected texts rest on the money
 * format set up in the SummaryLogic fixture. The grid test stands apart and needs no bills.
 */
#include "bean/bill.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/stat/bill_list_stat_summary_logic.h"
#include "ui/widget/stat/bill_list_stat_summary_widget.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "utils/money_display_config.h"
#include "utils/zv_money_formatter.h"

#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace bill_list_stat_summary_test {

using namespace bill_list_stat_summary_logic;

// A higher id gives an older bill, one hour for each step, so bills listed with rising ids run
// from newest to oldest. A flags value of 0 leaves the bill without a setFlag call.
Bill bill(int type, double money, qint64 id, int flags = 0) {
    Bill b;
    b.id = id;
    b.type = type;
    b.money = money;
    b.time = 1765000000 - id * 3600;
    b.status = Bill::Synced;
    if (flags) b.setFlag(flags);
    return b;
}

// Records with the same pack id are folded into one row by the list.
Bill record(qint64 id, qint64 pack, double money) {
    Bill b = bill(Bill::BaoxiaoRecord, money, id);
    b.packId = pack;
    b.assetid = 3;
    return b;
}

// Joins title and value, such as "Expense=60.00", so one comparison covers the cells, their texts
// and their order.
QStringList cellTexts(const Summary& s) {
    QStringList out;
    for (const Cell& c : s.cells)
        out << c.title + QLatin1Char('=') + c.value;
    return out;
}

class SummaryLogic : public ::testing::Test {
protected:
    // The number format is shared by the whole process, so it is pinned here: without it the
    // expected amounts could depend on settings left by another test.
    void SetUp() override {
        ZVMoneyFormatter::resetSeparators();
        MoneyDisplayConfig::setSource({.thousandsEnabled = [] { return false; },
                                       .multiCurrencyOpen = [] { return false; },
                                       .baseCurrency = [] { return QStringLiteral("CNY"); }});
    }
};

TEST_F(SummaryLogic, NoListOrNoBillsShowsNothing) {
    // A null list is accepted and treated like one without bills.
    EXPECT_FALSE(summarize(nullptr, false).shown);
    RangeBillListMonth empty;
    empty.refresh({});
    const Summary s = summarize(&empty, true);
    EXPECT_FALSE(s.shown);
    EXPECT_TRUE(s.cells.isEmpty());
}

TEST_F(SummaryLogic, CellsOfListsInOrder) {
    struct Case {
        const char* name;
        QList<Bill> bills;
        bool showCounts;
        QStringList cells;
    };
    Bill withImages = bill(Bill::Spend, 5, 9);
    withImages.images = QStringList{"a", "b", "c"};
    // Expense, income and balance appear in every row, even at zero; the other cells come only
    // when some bill belongs to them. Transfers and repayments share one cell and stay out of the
    // balance: 50 + 30 = 80. A bill with NotCount leaves the expenses, so 40 and 7 give an expense
    // of 7 and a balance of -7. With counts on, a title without bills gets no "(0)".
    const Case cases[] = {
        {"transfers only",
         {bill(Bill::Transfer, 50, 1), bill(Bill::Repayment, 30, 2)},
         false,
         {"Expense=0.00", "Income=0.00", "Balance=0.00", "Transfer/Repayment=80.00"}},
        {"transfers only, counted",
         {bill(Bill::Transfer, 50, 1), bill(Bill::Repayment, 30, 2)},
         true,
         {"Expense=0.00", "Income=0.00", "Balance=0.00", "Transfer/Repayment(2)=80.00"}},
        {"three expenses and an income with counts",
         {bill(Bill::Spend, 10, 1), bill(Bill::Spend, 20, 2), bill(Bill::Spend, 30, 3), bill(Bill::Income, 100, 4)},
         true,
         {"Expense(3)=60.00", "Income(1)=100.00", "Balance=40.00"}},
        {"the same without counts",
         {bill(Bill::Spend, 10, 1), bill(Bill::Spend, 20, 2), bill(Bill::Spend, 30, 3), bill(Bill::Income, 100, 4)},
         false,
         {"Expense=60.00", "Income=100.00", "Balance=40.00"}},
        {"both flag bits count in both excluded cells",
         {bill(Bill::Spend, 40, 1, BillExtra::NotCount | BillExtra::NotBudget), bill(Bill::Spend, 7, 2)},
         false,
         {"Expense=7.00", "Income=0.00", "Balance=-7.00", "Exclude from I&E=40.00", "Exclude from Budget=40.00"}},
        {"a not-counted bill only in its cell",
         {bill(Bill::Spend, 40, 1, BillExtra::NotCount)},
         false,
         {"Expense=0.00", "Income=0.00", "Balance=0.00", "Exclude from I&E=40.00"}},
        {"images counted, not money",
         {withImages},
         false,
         {"Expense=5.00", "Income=0.00", "Balance=-5.00", "Images=3"}},
    };
    for (const Case& c : cases) {
        RangeBillListMonth list;
        list.refresh(c.bills);
        const Summary s = summarize(&list, c.showCounts);
        EXPECT_TRUE(s.shown) << c.name;
        EXPECT_EQ(cellTexts(s), c.cells) << c.name;
    }
}

TEST_F(SummaryLogic, CountIncludesFoldedPackRecords) {
    RangeBillListMonth list;
    list.refresh({record(1, 7, 30), record(2, 7, 12.5), record(3, 7, 8), bill(Bill::Spend, 5, 4)});
    ASSERT_LT(list.size(), 5); // the three records fold into one pack row
    const Summary s = summarize(&list, false);
    // The total counts bills, not rows: three folded records and one expense make 4. The space at
    // the end of the text is part of it.
    EXPECT_EQ(s.billCount, 4);
    EXPECT_EQ(s.countText, QStringLiteral("4 txns "));
}

TEST_F(SummaryLogic, CountTitleOnlyWithCountsAndAtLeastOne) {
    EXPECT_EQ(countTitle("Refund", 2, true), QStringLiteral("Refund(2)"));
    EXPECT_EQ(countTitle("Refund", 0, true), QStringLiteral("Refund"));
    EXPECT_EQ(countTitle("Refund", 2, false), QStringLiteral("Refund"));
}

TEST_F(SummaryLogic, CardBuildsItsCellsAndSortsOnTap) {
    RangeBillListMonth list;
    list.refresh({bill(Bill::Spend, 10, 1), bill(Bill::Income, 3, 2), bill(Bill::Transfer, 4, 3)});
    int taps = 0;
    BillListStatSummaryWidget card({.title = QStringLiteral("Summary"),
                                    .billList = &list,
                                    .onSortTap = [&taps] { ++taps; },
                                    .sortIcon = QStringLiteral("arrow_upward")});
    // The height depends on the width, so it is asked for at the width that is about to be set.
    card.resize(600, card.heightForWidth(600));
    ASSERT_TRUE(card.shown());
    EXPECT_EQ(card.countLabel()->text(), QStringLiteral("3 txns "));
    // Three fixed cells and one for the transfer. Checked with ASSERT because last() needs a list
    // that is not empty.
    ASSERT_EQ(card.grid()->cells().size(), 4);
    auto* last = qobject_cast<StatTopItemsCellWidget*>(card.grid()->cells().last());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->title(), QStringLiteral("Transfer/Repayment"));
    EXPECT_FALSE(last->tappable());
    EXPECT_EQ(card.sortButton()->accessibleName(), QStringLiteral("Sort by time"));
    card.sortButton()->click();
    EXPECT_EQ(taps, 1);

    RangeBillListMonth none;
    none.refresh({});
    BillListStatSummaryWidget empty({.title = QStringLiteral("Summary"), .billList = &none});
    EXPECT_FALSE(empty.shown());
    // A maximum height of 0 keeps the empty card from taking up room in a layout.
    EXPECT_EQ(empty.maximumHeight(), 0);
}

TEST(StatTopItemsGrid, RowsFollowColumnsAndRatioButNeverCutACell) {
    StatTopItemsGrid grid;
    QList<QWidget*> cells;
    for (int i = 0; i < 5; ++i)
        cells << new StatTopItemsCellWidget(QString::number(i), QStringLiteral("1.00"));
    grid.setCells(cells);
    const int need = cells.first()->minimumSizeHint().height();
    grid.setColumns(2, 3);
    // A row is as high as the column width divided by the ratio, but at least as high as a cell
    // needs: 600 / 2 / 3 = 100. Five cells in two columns take three rows; in four columns they
    // take two, and 1200 / 4 / 3 is 100 again.
    EXPECT_EQ(grid.heightForWidth(600), 3 * std::max(need, 100));
    grid.setColumns(4, 3);
    EXPECT_EQ(grid.heightForWidth(1200), 2 * std::max(need, 100));
    // A narrow grid keeps the cells' own height.
    EXPECT_EQ(grid.heightForWidth(100), 2 * need);
    grid.resize(1200, grid.heightForWidth(1200));
    grid.show();
    // Cell 4 is the first of the second row, so it sits at the left edge, half way down.
    EXPECT_EQ(cells[4]->geometry().topLeft(), QPoint(0, grid.height() / 2));
    EXPECT_EQ(cells[3]->geometry().width(), 300);
}

} // namespace bill_list_stat_summary_test
