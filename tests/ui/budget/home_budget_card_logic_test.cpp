/*
 * Checks what the home budget card shows by building budget sets and bills in memory and passing
 * the current time in. A budget case runs totalSet to make a set with a known limit and use,
 * figuresOf to turn it into numbers for a given "now", and phoneTexts to turn the set and those
 * numbers into card texts. The other checks cover today's share of the money, the spending of one
 * day's bills, and the date line of a book with custom months.
 */
#include "bean/billlist/home_page_data_list.h"
#include "budget_fixture.h"
#include "support/scoped_tz.h"
#include "ui/home_page/budget/home_budget_card_logic.h"

#include <QtCore/QDateTime>

namespace home_budget_card_logic_test_impl {

using namespace home_budget_card;

// A negative limit puts no budget in the list, so the set has no total and the card reads "Not
// Set". A limit of 0 is still a budget, which the case with spending but no limit depends on.
BudgetSetV2 totalSet(const DateFilter& f, double limit, double used) {
    QList<UserBudget> list;
    if (limit >= 0) list << UserBudget::newFullBudget(f, {.limit = limit});
    BudgetSetV2 set(f);
    set.refresh(list);
    // The use is written straight into the set's own budget after the refresh, so no bills are
    // needed to reach a given figure. A set without a total has nowhere to keep it and drops the
    // value.
    if (UserBudget* t = set.getFullBudget()) t->used = t->totalCateUsed = used;
    return set;
}

// The bills differ in id, money and time alone; the time is in epoch seconds.
Bill spendAt(qint64 id, double money, qint64 time) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u1");
    b.type = Bill::Spend;
    b.money = money;
    b.cateid = 1;
    b.time = time;
    b.status = 1;
    b.bookId = -1;
    return b;
}

// Noon local time keeps the cases away from midnight, so the calendar day decides the result.
QDateTime mayAt(int day) { return QDateTime(QDate(2024, 5, day), QTime(12, 0)); }

TEST(HomeBudgetCardLogic, PhoneCardFiguresAndTexts) {
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    const DateFilter april = DateFilter::newMonthFilter({.month = 4, .year = 2024});
    struct Case {
        const char* what;
        DateFilter period;
        double limit, used; // limit < 0: no total budget
        QDateTime now;
        QString left, right;
        // The share of the limit that is left, from 0 to 1: 510 / 900 when 390 is used. Going over
        // a limit above zero turns it to a full 1 in the spend colour, while a limit of 0 leaves
        // the bar empty.
        double fill;
        int colour;
    };
    // Today counts as a day left: from 15 to 31 May there are 17 days, and (900 - 390) / 17 gives
    // 30.00. On the 31st one day remains, so the average equals the whole 510.00.
    const QList<Case> cases = {
        {"within, with the average over the 17 days left", may, 900, 390, mayAt(15),
         "Left:510.00 | Avg. Daily Left:30.00", "Total:900.00", 510.0 / 900, kIncomeColour},
        {"over budget: the excess, a full spend bar, no average", may, 500, 650, mayAt(15), "Exceeded:150.00",
         "Total:500.00", 1, kSpendColour},
        {"nothing left: an empty bar, no average", may, 500, 500, mayAt(15), "Left:0.00", "Total:500.00", 0,
         kIncomeColour},
        {"no limit but spending", may, 0, 80, mayAt(15), "Exceeded:80.00", "Total:0.00", 0, kIncomeColour},
        {"a past month has no average", april, 900, 390, mayAt(15), "Left:510.00", "Total:900.00", 510.0 / 900,
         kIncomeColour},
        {"the last day: the average is all that is left", may, 900, 390, mayAt(31),
         "Left:510.00 | Avg. Daily Left:510.00", "Total:900.00", 510.0 / 900, kIncomeColour},
        {"no total budget", may, -1, 0, mayAt(15), "Not Set", "Not Set", 0, kIncomeColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BudgetSetV2 set = totalSet(c.period, c.limit, c.used);
        const Figures f = figuresOf(set, Book(), c.now);
        const PhoneTexts t = phoneTexts(set, f);
        EXPECT_EQ(t.left, c.left);
        EXPECT_EQ(t.right, c.right);
        EXPECT_NEAR(f.fill, c.fill, 1e-6);
        EXPECT_EQ(f.colour, c.colour);
        EXPECT_EQ(t.title, "Monthly Budget");
    }
}

TEST(HomeBudgetCardLogic, ScreenReadersHearTheTotalWithoutTheAverage) {
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    BudgetSetV2 set = totalSet(may, 900, 390);
    EXPECT_EQ(phoneTexts(set, figuresOf(set, Book(), mayAt(15))).accessible, "Total Budget Left:510.00  Total:900.00");
    // A year without a total: the title still follows the set's period, though there is no budget
    // to take it from.
    BudgetSetV2 none = totalSet(DateFilter::newYearFilter(2024), -1, 0);
    const PhoneTexts t = phoneTexts(none, figuresOf(none, Book(), mayAt(15)));
    EXPECT_EQ(t.accessible, "Total Budget Not Set");
    EXPECT_EQ(t.title, "Annual Budget");
}

TEST(HomeBudgetCardLogic, AverageCountsCalendarDaysAcrossAClockChange) {
    // The zone has to be in force before the filter and the time are built, because both are made
    // from local dates.
    testenv::ScopedTz tz("Europe/Berlin");
    const DateFilter march = DateFilter::newMonthFilter({.month = 3, .year = 2024});
    const BudgetSetV2 set = totalSet(march, 700, 0);
    // 25 to 31 March are seven days, though one of them has 23 hours.
    const Figures f = figuresOf(set, Book(), QDateTime(QDate(2024, 3, 25), QTime(23, 30)));
    // The average is optional, so its presence is asserted before it is dereferenced. Here 700
    // over seven days gives 100.
    ASSERT_TRUE(f.average);
    EXPECT_EQ(*f.average, Money::of(100));
}

TEST(HomeBudgetCardLogic, TodayPartNeverGoesBelowZeroAndTodaysSpendIsTodaysGroup) {
    // The first amount is what today may use, the second what it has used: 30 - 45 would be -15
    // and is held at zero, while 30 - 12 leaves 18, a ratio of 18 / 30 = 0.6.
    const Today over = todayOf(Money::of(30), Money::of(45));
    EXPECT_EQ(over.leftToday, Money());
    EXPECT_EQ(over.ratio, 0);
    const Today within = todayOf(Money::of(30), Money::of(12));
    EXPECT_EQ(within.leftToday, Money::of(18));
    EXPECT_NEAR(within.ratio, 0.6, 1e-9);

    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    HomePageDataList data(may);
    const auto at = [](int day) { return QDateTime(QDate(2024, 5, day), QTime(9, 0)).toSecsSinceEpoch(); };
    // The bill of the 14th must stay out, so the 15th sums to 45 + 5 = 50. A day without bills and
    // a null list both count as zero.
    data.refresh(QList<Bill>{spendAt(1, 10, at(14)), spendAt(2, 45, at(15)), spendAt(3, 5, at(15))}, may);
    EXPECT_EQ(todaySpend(&data, QDate(2024, 5, 15)), Money::of(50));
    EXPECT_EQ(todaySpend(&data, QDate(2024, 5, 16)), Money());
    EXPECT_EQ(todaySpend(nullptr, QDate(2024, 5, 16)), Money());
}

TEST(HomeBudgetCardLogic, CustomMonthsShowTheirRange) {
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    const BudgetSetV2 set = totalSet(may, 900, 0);
    Book plain;
    EXPECT_TRUE(customRangeLine(set, plain).isEmpty());
    Book custom;
    // With a month start of 5, May runs from 5 May up to the day before the next start, 4 June.
    // The plain book above has no such range and gets an empty line.
    custom.config = BookConfig(BookConfig::buildRangeValue(5));
    EXPECT_EQ(customRangeLine(set, custom), "2024-05-05 ~ 2024-06-04");
}

} // namespace home_budget_card_logic_test_impl

using namespace home_budget_card_logic_test_impl;
