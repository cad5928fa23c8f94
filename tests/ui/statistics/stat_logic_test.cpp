/*
 * Checks the rules behind a statistics page by calling free functions and comparing what they
 * return with literal expectations: which list rows appear, what the headline cells say and open,
 * how shares, badges and amounts are worded, how periods step, and when the yearly card is
 * offered. Small builders make category, member and time rows by hand, so the figures in a test
 * can be added up on paper. Formatted amounts depend on a shared display source, so the tests that
 * compare money text hold a PlainMoney while they run. Side 0 stands for expense and side 1 for
 * income throughout.
 */
#include "ui/period_clock_fixture.h"

#include "bean/category.h"
#include "core/api_configs.h"
#include "logic/share/year_card_logic.h"
#include "ui/parts/date/date_filter_pick_logic.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_list_logic.h"
#include "ui/statistics/stat_period_logic.h"
#include "ui/statistics/stat_rows_logic.h"
#include "ui/statistics/widget/stat_top_items_logic.h"
#include "utils/core_ports.h"
#include "utils/money_display_config.h"

#include <gtest/gtest.h>

namespace stat_logic_test {

// The id also makes the name, so row(1, 30) is category "c1" with 30 of net spending. Two calls
// with the same id describe the same category, which the previous-period lookups rely on. An
// income row needs spend 0 and type 1.
CategoryStat row(qint64 id, double spend, double income = 0, int type = 0) {
    auto c = std::make_shared<Category>(QString("c%1").arg(id), type);
    c->id = id;
    CategoryStat s(c);
    s.statSet.pureSpend = spend;
    s.statSet.pureIncome = income;
    return s;
}

// Only the code differs between these categories. The name and icon are fixed, so a test that gets
// different answers gets them from the code alone.
CategoryStat special(int code, double amount) {
    auto c = std::make_shared<Category>(Category::buildTypedCategory(code, "special", "cate_special_fee.png"));
    CategoryStat s(c);
    s.statSet.pureSpend = amount;
    return s;
}

MemberStat member(const QString& id) {
    MemberStat m;
    m.userid = id;
    m.userName = id;
    return m;
}

// The row is handed back through the base pointer, so its grain (day, month or year) survives only
// as the dynamic type T. The title tests depend on that.
template <class T>
std::shared_ptr<TimeGroupStat> timeRow(bool average = false) {
    auto r = std::make_shared<T>();
    r->isAverage = average;
    return r;
}

// Hidden positions are dropped and the order is kept, so one list comparison checks both which
// rows are visible and how they follow each other.
QList<stat_list::RowKind> shownKinds(const QList<stat_list::Position>& ps) {
    QList<stat_list::RowKind> out;
    for (const auto& p : ps)
        if (p.shown) out << p.kind;
    return out;
}

// Money signs off, no thousands: plain numbers.
struct PlainMoney {
    // The flag is captured by value because the lambdas stay in the shared configuration after
    // this constructor has returned. Grouping is switched on, which is why one million is expected
    // as "1,000,000.00" further down.
    explicit PlainMoney(bool multiCurrency = false) {
        MoneyDisplayConfig::setSource({.thousandsEnabled = [] { return true; },
                                       .multiCurrencyOpen = [multiCurrency] { return multiCurrency; },
                                       .baseCurrency = [] { return QString("CNY"); }});
    }
    // This installs the user's configuration and does not bring back whatever source was set
    // before. With two PlainMoney objects alive, the later one decides the format, and neither
    // setting is left once they are destroyed.
    ~PlainMoney() { ports::install(&UserApiConfigs::moneyDisplay()); }
};

} // namespace stat_logic_test

using namespace stat_logic_test;
using stat_list::RowKind;

TEST(StatListLogic, PositionsFollowTheResult) {
    // No bills: eight positions, only the grid and the footer shown.
    TimeRangeStatistics empty;
    // The arguments are the result, the side, and whether the notice is shown.
    const auto none = stat_list::positions(empty, 0, false);
    // Hidden rows keep their slot, so the list is as long as getListCount says and fixed indexes
    // stay meaningful. The assertion stops the test here on a wrong size, before the indexing
    // below could run past the end.
    ASSERT_EQ(none.size(), 8);
    EXPECT_EQ(none.size(), empty.getListCount(0));
    EXPECT_EQ(shownKinds(none), (QList<RowKind>{RowKind::Grid, RowKind::Footer}));
    EXPECT_EQ(none[0].kind, RowKind::Notice);
    EXPECT_EQ(none[5].kind, RowKind::TimeHeader);
    EXPECT_EQ(none[6].kind, RowKind::AllRecords);

    // One expense category, two members, day rows with their average and bills.
    TimeRangeStatistics full;
    // Expense side: the eight fixed positions plus one category and two time rows make 11, and all
    // of them are shown.
    full.spendCateStats = QList<CategoryStat>{row(1, 30)};
    full.incomeCateStats = QList<CategoryStat>{row(2, 0, 10, 1), row(3, 0, 5, 1)};
    full.memberStats = QList<MemberStat>{member("a"), member("b")};
    // The average is an ordinary entry of this list, so it takes a Time position of its own.
    full.timeGroupStats = QList<std::shared_ptr<TimeGroupStat>>{timeRow<DayStat>(), timeRow<DayStat>(true)};
    full.billCount = 3;
    const auto spend = stat_list::positions(full, 0, true);
    ASSERT_EQ(spend.size(), full.getListCount(0));
    EXPECT_EQ(shownKinds(spend), (QList<RowKind>{RowKind::Notice, RowKind::Grid, RowKind::Chart, RowKind::MemberPie,
                                                 RowKind::CategoryPie, RowKind::Category, RowKind::TimeHeader,
                                                 RowKind::Time, RowKind::Time, RowKind::AllRecords, RowKind::Footer}));
    // Where the result says each part sits.
    EXPECT_EQ(spend[full.getCateEndPos(0)].kind, RowKind::Category);
    EXPECT_EQ(spend[full.getTimeStatHeaderPos(0)].kind, RowKind::TimeHeader);
    // The index counts inside the group, from zero. The last of two time rows therefore has index
    // 1, whatever its place in the whole list.
    EXPECT_EQ(spend[full.getTimeStatEndPos(0)].index, 1);
    EXPECT_EQ(spend[full.getBillListEntryPos(0)].kind, RowKind::AllRecords);
    EXPECT_EQ(spend[full.getFooterPos(0)].kind, RowKind::Footer);
    // The income side has two category rows.
    EXPECT_EQ(stat_list::positions(full, 1, false).size(), 12);

    // One member: no member pie.
    full.memberStats = QList<MemberStat>{member("a")};
    EXPECT_FALSE(shownKinds(stat_list::positions(full, 0, false)).contains(RowKind::MemberPie));
}

TEST(StatListLogic, TheNoticeStandsForAMonthOverBooksWithDifferentRules) {
    const DateFilter month = DateFilter::newMonthFilter({.month = 3, .year = 2024});
    // This is the case that shows the notice. Each line after it changes one argument, the flag,
    // the count or the period, and that alone hides it.
    EXPECT_TRUE(stat_list::noticeShown(month, 2, false));
    EXPECT_FALSE(stat_list::noticeShown(month, 2, true));
    EXPECT_FALSE(stat_list::noticeShown(month, 1, false));
    EXPECT_FALSE(stat_list::noticeShown(DateFilter::newYearFilter(2024), 2, false));
}

TEST(StatListLogic, TimeTitlesAndPeriodsByGrain) {
    TimeRangeStatistics r;
    // Without time rows there is no grain to name, so the title is empty.
    EXPECT_TRUE(stat_list::timeHeaderTitles(r).table.isEmpty());
    // A single row is enough, since the titles follow from the type of the rows and not from their
    // contents.
    r.timeGroupStats = QList<std::shared_ptr<TimeGroupStat>>{timeRow<MonthStat>()};
    EXPECT_EQ(stat_list::timeHeaderTitles(r).table, "Monthly report");
    EXPECT_EQ(stat_list::timeHeaderTitles(r).firstColumn, "Month");
    r.timeGroupStats = QList<std::shared_ptr<TimeGroupStat>>{timeRow<YearStat>()};
    EXPECT_EQ(stat_list::timeHeaderTitles(r).table, "Annual report");
    EXPECT_EQ(stat_list::timeHeaderTitles(r).firstColumn, "Year");
    r.timeGroupStats = QList<std::shared_ptr<TimeGroupStat>>{timeRow<DayStat>()};
    EXPECT_EQ(stat_list::timeHeaderTitles(r).table, "Daily report");
    EXPECT_EQ(stat_list::timeHeaderTitles(r).firstColumn, "Date");

    DayStat day;
    // A moment in mid-afternoon must widen to its whole day, from 00:00:00 to 23:59:59 inclusive.
    // The expected bounds are built in local time like the input, so the check does not hang on
    // the machine's time zone.
    day.time = QDateTime(QDate(2024, 3, 9), QTime(15, 0)).toSecsSinceEpoch();
    const auto dayPeriod = stat_list::timeRowPeriod(day);
    ASSERT_TRUE(dayPeriod);
    EXPECT_EQ(dayPeriod->getStartDayInSec(), QDateTime(QDate(2024, 3, 9), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(dayPeriod->getEndDayInSec(), QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59)).toSecsSinceEpoch());
    MonthStat month;
    month.year = 2024;
    month.month = 2;
    // Comparing the optional with a plain filter also fails when it is empty, so no separate check
    // for a value is needed.
    EXPECT_EQ(stat_list::timeRowPeriod(month), DateFilter::newMonthFilter({.month = 2, .year = 2024}));
    YearStat year;
    year.year = 2021;
    EXPECT_EQ(stat_list::timeRowPeriod(year), DateFilter::newYearFilter(2021));
    // The average row opens nothing.
    month.isAverage = true;
    // The row still carries February 2024, so the flag alone takes the period away.
    EXPECT_FALSE(stat_list::timeRowPeriod(month));
}

TEST(StatListLogic, CategoryTapsAndPreviousValues) {
    using stat_list::CategoryTap;
    EXPECT_EQ(stat_list::categoryTap(special(Category::FeeCode, 1)), CategoryTap::FeeSheet);
    EXPECT_EQ(stat_list::categoryTap(special(Category::BaoxiaoSpendCode, 1)), CategoryTap::BxManageSpend);
    EXPECT_EQ(stat_list::categoryTap(special(Category::BaoxiaoIncomeCode, 1)), CategoryTap::BxManageIncome);
    EXPECT_EQ(stat_list::categoryTap(special(Category::RefundSpendCode, 1)), CategoryTap::RefundDiff);
    EXPECT_EQ(stat_list::categoryTap(special(Category::RefundIncomeCode, 1)), CategoryTap::RefundDiff);
    // A built category with a code other than the five above gets its own answer and does not fall
    // through to the plain category sheet.
    EXPECT_EQ(stat_list::categoryTap(special(30001, 1)), CategoryTap::Unsupported);
    CategoryStat parent = row(1, 30);
    EXPECT_EQ(stat_list::categoryTap(parent), CategoryTap::CategorySheet);
    // The same category changes its answer once it has children: the tap then leads to the
    // sub-list.
    parent.subList = QList<CategoryStat>{row(11, 10)};
    EXPECT_EQ(stat_list::categoryTap(parent), CategoryTap::SubSheet);

    TimeRangeStatistics r;
    r.spendCateStats = QList<CategoryStat>{row(1, 30), row(2, 20)};
    // There are two ways to have nothing to compare with: no previous result at all, and a
    // previous result that lacks the category. Both give an empty optional rather than 0, which
    // would read as a real amount.
    EXPECT_FALSE(stat_list::previousValue(r, 0, row(1, 30))); // no result before
    r.lastPeriodStat = std::make_shared<TimeRangeStatistics>();
    EXPECT_FALSE(stat_list::previousValue(r, 0, row(1, 30))); // an empty one
    // The previous list is deliberately in another order. Category 1 is first now and second here,
    // and must still find 12, so the match goes by category and not by position.
    r.lastPeriodStat->spendCateStats = QList<CategoryStat>{row(2, 8), row(1, 12)};
    r.lastPeriodStat->incomeCateStats = QList<CategoryStat>{row(3, 0, 40, 1)};
    EXPECT_EQ(stat_list::previousValue(r, 0, row(1, 30)), std::optional<double>(12));
    // Category 3 exists in the previous period with 40, but only among the income rows, so a
    // lookup on the expense side finds nothing.
    EXPECT_FALSE(stat_list::previousValue(r, 0, row(3, 30))); // only the same side counts
    EXPECT_EQ(stat_list::previousValue(r, 1, row(3, 0, 5, 1)), std::optional<double>(40));
}

TEST(StatRowsLogic, SharesBarsBadgesAndReportFigures) {
    PlainMoney money;
    struct ShareCase {
        double value, total;
        QString text;
        double bar;
    };
    // 30 of 120 is 25.0%, and a third keeps two decimals. The small-share wording applies strictly
    // below 2%: exactly 2 of 100 is still written out. The bar never gets shorter than 0.01, so
    // 0.4 of 100 is drawn as 0.01 and not 0.004. A total of zero is treated like a tiny share. The
    // leading space is part of the text.
    for (const ShareCase& c :
         {ShareCase{30, 120, " 25.0%", 0.25}, ShareCase{1, 100, " <2%", 0.01}, ShareCase{0.4, 100, " <2%", 0.01},
          ShareCase{2, 100, " 2.0%", 0.02}, ShareCase{1, 3, " 33.33%", 1.0 / 3}, ShareCase{5, 0, " <2%", 0.01}}) {
        const double s = stat_rows::share(c.value, c.total);
        EXPECT_EQ(stat_rows::shareText(s), c.text) << c.value << "/" << c.total;
        EXPECT_DOUBLE_EQ(stat_rows::barFraction(s), c.bar) << c.value << "/" << c.total;
    }

    // The difference is 0.004, which would print as 0.00, so there is no badge at all.
    EXPECT_FALSE(stat_rows::compareBadge(0, 100.004, 100, ""));
    struct BadgeCase {
        int side;
        double value, previous;
        bool rose;
        QString text;
        int colour;
    };
    // The text is the size of the change without a sign; only the rose flag tells the direction.
    // The colour depends on side and direction together: 1 for spending less or earning more, 0
    // for the opposite.
    for (const BadgeCase& c : {BadgeCase{0, 90, 100, false, "10.00", 1}, BadgeCase{1, 90, 100, false, "10.00", 0},
                               BadgeCase{0, 130, 100, true, "30.00", 0}, BadgeCase{1, 130, 100, true, "30.00", 1}}) {
        const auto badge = stat_rows::compareBadge(c.side, c.value, c.previous, "");
        // An assertion and not an expectation, because the lines below dereference the badge.
        ASSERT_TRUE(badge) << c.side << " " << c.value;
        EXPECT_EQ(badge->rose, c.rose);
        EXPECT_EQ(badge->text, c.text);
        EXPECT_EQ(badge->colourType, c.colour) << c.side << " " << c.value;
    }

    struct ReportCase {
        double amount;
        QString value, balance;
        int colour;
    };
    // The short form starts above one million, not at it: 1,000,000 is written in full while
    // 1,500,000.5 becomes 1.50M. Size counts without the sign, so -1,234,567.89 is shortened too.
    // The balance gets a plus only when positive, and zero shares colour 0 with the negative
    // amounts.
    for (const ReportCase& c :
         {ReportCase{2'500'000, "2.50M", "+2.50M", 1}, ReportCase{1'000'000, "1,000,000.00", "+1,000,000.00", 1},
          ReportCase{1'500'000.5, "1.50M", "+1.50M", 1}, ReportCase{-50, "-50.00", "-50.00", 0},
          ReportCase{0, "0.00", "0.00", 0}, ReportCase{-1'234'567.89, "-1.23M", "-1.23M", 0}}) {
        EXPECT_EQ(stat_rows::reportValue(c.amount, ""), c.value) << c.amount;
        EXPECT_EQ(stat_rows::balanceText(c.amount, ""), c.balance) << c.amount;
        EXPECT_EQ(stat_rows::balanceColourType(c.amount), c.colour) << c.amount;
    }
}

namespace stat_logic_test {
// Joining title and value lets one comparison cover the order, the wording and the amounts of the
// cells.
QStringList titles(const QList<stat_top_items::Cell>& cells) {
    QStringList out;
    for (const auto& c : cells)
        out << c.title + "=" + c.value;
    return out;
}
} // namespace stat_logic_test

TEST(StatTopItemsLogic, AnEmptyPeriodHasThreeCellsAndOnlyTheBalanceOpens) {
    PlainMoney money;
    // The null pointer means there is no average row, so no average cell appears.
    const auto cells = stat_top_items::cells(StatSet(), nullptr, std::nullopt);
    EXPECT_EQ(titles(cells), (QStringList{"Expense=0.00", "Income=0.00", "Balance=0.00"}));
    EXPECT_EQ(cells[0].tap, stat_top_items::Tap::None);
    EXPECT_EQ(cells[1].tap, stat_top_items::Tap::None);
    EXPECT_EQ(cells[2].tap, stat_top_items::Tap::Tips);
    EXPECT_FALSE(stat_top_items::hasStrip(cells.size()));
    // With multi-currency on the base sign stands before every value.
    PlainMoney signs(true);
    // The second PlainMoney has replaced the first one's source, so this call already sees
    // multi-currency; the sign belongs to the base currency CNY.
    EXPECT_EQ(stat_top_items::cells(StatSet(), nullptr, std::nullopt)[0].value, "¥0.00");
}

TEST(StatTopItemsLogic, ExplanationsListTheParts) {
    PlainMoney money;
    StatSet s;
    s.pureSpend = 100;
    s.baoxiaoSpend = 20; // a reimbursement that paid back less than spent
    s.totalBaoXiao = 80;
    s.pureIncome = 30;
    const auto cells = stat_top_items::cells(s, nullptr, std::nullopt);
    EXPECT_EQ(cells[0].tap, stat_top_items::Tap::Tips);
    // The total is the sum of the parts below it, 100 + 20 = 120. Parts that are zero get no line:
    // there is no fee here, while a later test with a fee of 2 expects one.
    EXPECT_EQ(cells[0].tips, "Total Expenses: 120.00\nNet Expenses: 100.00\nReimb. Expenses: 20.00");
    // Income consists of the net 30 only, so there is nothing to break down and the cell does not
    // open.
    EXPECT_EQ(cells[1].tap, stat_top_items::Tap::None);
    EXPECT_EQ(titles(cells), (QStringList{"Expense=120.00", "Income=30.00", "Balance=-90.00", "Reimb.=80.00",
                                          "Reimb. Expenses=20.00"}));
    EXPECT_EQ(cells[4].tap, stat_top_items::Tap::BxManage);
    EXPECT_EQ(cells[4].segment, 1);
    // The balance worked out with both totals positive and the balance signed.
    EXPECT_EQ(cells[2].tips, "Total Income: 30.00\nTotal Expenses: 120.00\nBalance: 30.00 - 120.00 = -90.00");

    StatSet in;
    in.pureIncome = 50;
    in.refundIncome = 5;
    // 50 + 5 = 55, with the total first and its parts after it.
    EXPECT_EQ(stat_top_items::incomeTips(in, std::nullopt),
              "Total Income: 55.00\nNet Income: 50.00\nRefund Income: 5.00");

    // The figures agree with s: expenses of 120 over 3 months average 40.
    auto avg = std::make_shared<MonthStat>();
    avg->isAverage = true;
    avg->averageCount = 3;
    avg->statSet.pureSpend = 40;
    const auto withAverage = stat_top_items::cells(s, avg, std::nullopt);
    // The average cell comes straight after the balance, at the index where the reimbursement cell
    // stood without it.
    EXPECT_EQ(withAverage[3].title, "Average Expense");
    EXPECT_EQ(withAverage[3].value, "40.00");
    EXPECT_EQ(withAverage[3].tips, "Months: 3\nTotal Expenses: 120.00\nAverage Expense: 40.00");
}

TEST(StatTopItemsLogic, EveryCellItsConditionTextAndSheet) {
    PlainMoney money;
    StatSet s;
    // The amounts are nearly all different, so a cell that read the wrong field would show up in
    // the comparison below.
    s.transfer = 10;
    s.creditHuanKuan = 11;
    s.transferFee = 2;
    s.coupon = 3;
    s.refund = 4;
    s.refundIncome = 5;
    s.refundSpend = 6;
    s.imageCount = 3;
    // An amount excluded both ways counts in both cells: 7 + 2 = 9 for income and expense, 7 + 1 =
    // 8 for the budget.
    s.setFlag(7, 1, 2); // both ways, budget only, count only
    const auto cells = stat_top_items::cells(s, nullptr, std::nullopt);
    // The first three cells are the expense, income and balance totals, which have their own
    // tests. The image cell shows a bare count, without decimals.
    EXPECT_EQ(titles(cells).mid(3), (QStringList{"Transfer=10.00", "Repayment=11.00", "Fee=2.00", "Coupon=3.00",
                                                 "Refund=4.00", "Refund Income=5.00", "Refund Expense=6.00",
                                                 "Exclude from I&E=9.00", "Exclude from Budget=8.00", "Images=3"}));
    using stat_top_items::Tap;
    struct Want {
        Tap tap;
        QString title;
        int type, segment;
        bool fee;
    };
    // The entries run parallel to the cells from index 3 on, so a new cell needs a row here at the
    // same place. The sheet title may differ from the cell title, as with Refund and "Refund
    // records". The fee flag is false only for the coupon cell, which shares its sheet kind with
    // the fee cell; the segment likewise separates the two exclusion cells.
    const Want want[] = {{Tap::TypeSheet, "Transfer", 2, 0, true},
                         {Tap::TypeSheet, "Repayment", 3, 0, true},
                         {Tap::TransfeeSheet, "含手续费账单", 0, 0, true},
                         {Tap::TransfeeSheet, "含优惠账单", 0, 0, false},
                         {Tap::TypeSheet, "Refund records", 20, 0, true},
                         {Tap::RefundDiff, "Refund Income", 0, 0, true},
                         {Tap::RefundDiff, "Refund Expense", 0, 0, true},
                         {Tap::FlagSheet, "Exclude from I&E", 0, 0, true},
                         {Tap::FlagSheet, "Exclude from Budget", 0, 1, true},
                         {Tap::None, "", 0, 0, true}};
    for (int i = 0; i < 10; ++i) {
        const auto& c = cells[3 + i];
        EXPECT_EQ(c.tap, want[i].tap) << i;
        EXPECT_EQ(c.sheetTitle, want[i].title) << i;
        EXPECT_EQ(c.billType, want[i].type) << i;
        EXPECT_EQ(c.segment, want[i].segment) << i;
        EXPECT_EQ(c.fee, want[i].fee) << i;
    }
    // The expense explanation lists the fee and the refunded expense.
    EXPECT_EQ(cells[0].tap, Tap::Tips);
    EXPECT_TRUE(cells[0].tips.contains("Fee: 2.00"));
    EXPECT_TRUE(cells[1].tips.endsWith("Refund Income: 5.00"));
}

TEST(StatTopItemsLogic, ColumnsByFormAndTheCollapsedGrid) {
    using stat_top_items::Form;
    struct Case {
        Form form;
        bool landscape;
        int cells, columns;
        double ratio;
    };
    // On a landscape tablet the fifth cell switches from two wide columns to four narrower ones,
    // the same boundary at which hasStrip turns true. Desktop gives the same layout for 3 and 9
    // cells.
    for (const Case& c :
         {Case{Form::Tablet, true, 4, 2, 3}, Case{Form::Tablet, true, 5, 4, 2.5}, Case{Form::Tablet, false, 5, 4, 1.5},
          Case{Form::Desktop, true, 3, 4, 3}, Case{Form::Desktop, true, 9, 4, 3}, Case{Form::Mobile, false, 9, 2, 3}}) {
        const auto cols = stat_top_items::gridColumns(c.form, c.landscape, c.cells);
        EXPECT_EQ(cols.columns, c.columns) << int(c.form) << " " << c.cells;
        EXPECT_DOUBLE_EQ(cols.ratio, c.ratio) << int(c.form) << " " << c.cells;
    }
    EXPECT_FALSE(stat_top_items::hasStrip(4));
    EXPECT_TRUE(stat_top_items::hasStrip(5));
    // Collapsing caps the count at four but does not pad it: three cells stay three.
    EXPECT_EQ(stat_top_items::visibleCount(6, true), 4);
    EXPECT_EQ(stat_top_items::visibleCount(3, true), 3);
    EXPECT_EQ(stat_top_items::visibleCount(6, false), 6);
}

// An empty subclass keeps the base fixture's behaviour and gives these tests a suite name of their
// own.
class StatPeriodLogic : public PeriodClockTest {};

TEST_F(StatPeriodLogic, ArrowsStepMonthsAndYearsUpToTheLastDate) {
    using date_filter_pick::stepped;
    const auto month = [](int y, int m) { return DateFilter::newMonthFilter({.month = m, .year = y}); };
    // An empty max means no limit, and an empty want means the arrow leads nowhere.
    struct Case {
        DateFilter from;
        bool previous;
        std::optional<QDate> max;
        std::optional<DateFilter> want;
    };
    // The limit is compared with the start of the target period. March 2026 is reachable with a
    // limit of 15 March although it ends later, but April is not, and 2026 is not with a limit in
    // July 2025. Stepping back is possible from the last allowed month. January and December carry
    // over into the neighbouring year.
    const Case cases[] = {
        {month(2025, 1), true, std::nullopt, month(2024, 12)},
        {month(2025, 12), false, std::nullopt, month(2026, 1)},
        {DateFilter::newYearFilter(2025), true, std::nullopt, DateFilter::newYearFilter(2024)},
        {DateFilter::newYearFilter(2025), false, std::nullopt, DateFilter::newYearFilter(2026)},
        {DateFilter::newYearFilter(2025), false, QDate(2025, 7, 1), std::nullopt},
        {month(2026, 2), false, QDate(2026, 3, 15), month(2026, 3)},
        {month(2026, 3), false, QDate(2026, 3, 15), std::nullopt},
        {month(2026, 3), true, QDate(2026, 3, 15), month(2026, 2)},
        {DateFilter::newAllFilter(), false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepped(c.from, c.previous, c.max), c.want) << c.from.getTitle().toStdString();
    DateFilter range;
    // From the 3rd to the 3rd is neither a calendar month nor a year, so there is no step size,
    // and the picker falls back to the default month filter.
    range.setTimeRangeFilter(QDateTime(QDate(2025, 1, 3), QTime(0, 0)), QDateTime(QDate(2025, 2, 3), QTime(0, 0)));
    EXPECT_FALSE(date_filter_pick::supportQuickSwitch(range));
    EXPECT_FALSE(stepped(range, true, std::nullopt));
    EXPECT_FALSE(date_filter_pick::supportQuickSwitch(DateFilter::newAllFilter()));
    EXPECT_EQ(date_filter_pick::pickerStart(range), DateFilter::newMonthFilter());
}

TEST_F(StatPeriodLogic, QuickChangesAreDroppedForThreeHundredMilliseconds) {
    // Only one millisecond lies between these values, yet the change is accepted: -1 marks that
    // there was no earlier change and is not a time.
    EXPECT_TRUE(stat_period::acceptChange(-1, 0));
    EXPECT_FALSE(stat_period::acceptChange(1000, 1200));
    EXPECT_FALSE(stat_period::acceptChange(1000, 1299));
    // The bound is inclusive: a gap of 299 is dropped and a gap of 300 passes.
    EXPECT_TRUE(stat_period::acceptChange(1000, 1300));
}

TEST_F(StatPeriodLogic, TheCurrencyListOffersEveryCodeWithItsSign) {
    // With no code or just one there is nothing to choose between, so the action stays hidden.
    EXPECT_FALSE(stat_period::currencyActionShown({}));
    EXPECT_FALSE(stat_period::currencyActionShown({"CNY"}));
    EXPECT_TRUE(stat_period::currencyActionShown({"CNY", "USD"}));
    PlainMoney signs(true);
    // "All" comes first and "Cancel" last, so the code at position i of the input is option i + 1.
    EXPECT_EQ(stat_period::currencyOptions({"CNY", "USD"}), (QStringList{"All", "CNY(¥)", "USD($)", "Cancel"}));
}

TEST(StatBillSheets, AMemberSheetKeepsOneKindOrEveryOtherType) {
    struct Case {
        int kind, type;
        bool kept;
    };
    // Kinds 0 and 1 keep just the type with the same number. Kind -1 is the remainder: it drops
    // types 0 and 1 and keeps the others tried here.
    for (const Case& c : {Case{0, 0, true}, Case{0, 1, false}, Case{1, 1, true}, Case{1, 0, false}, Case{-1, 0, false},
                          Case{-1, 1, false}, Case{-1, 2, true}, Case{-1, 5, true}, Case{-1, 20, true}})
        EXPECT_EQ(stat_bill_sheets::memberKindKeeps(c.kind, c.type), c.kept) << c.kind << " " << c.type;
}

TEST(YearCardLogic, TheReportIsOfferedForPastYearsInJanuaryAndThisYearFromDecember25) {
    using year_card_logic::shareVisibleYear;
    struct Case {
        DateFilter period;
        QDate today;
        int want;
    };
    // Today is passed in, so the edges can be tested without a clock. For last year the window
    // closes after 31 January; for the current year it opens on 25 December. A coming year, a
    // month filter (even December) and the unlimited filter all give -1, meaning no report is
    // offered.
    const Case cases[] = {
        {DateFilter::newYearFilter(2025), QDate(2026, 1, 10), 2025},
        {DateFilter::newYearFilter(2025), QDate(2026, 1, 31), 2025},
        {DateFilter::newYearFilter(2025), QDate(2026, 2, 1), -1},
        {DateFilter::newYearFilter(2026), QDate(2026, 1, 10), -1},
        {DateFilter::newYearFilter(2026), QDate(2026, 12, 24), -1},
        {DateFilter::newYearFilter(2026), QDate(2026, 12, 25), 2026},
        {DateFilter::newYearFilter(2027), QDate(2026, 12, 28), -1},
        {DateFilter::newMonthFilter({.month = 12, .year = 2026}), QDate(2026, 12, 28), -1},
        {DateFilter::newAllFilter(), QDate(2026, 1, 5), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shareVisibleYear(c.period, c.today), c.want) << c.today.toString().toStdString();
}
