/*
 * Checks the statement-cycle arithmetic, titles, collapse keys and totals text of the bill group
 * types. The tests build groups straight from a Unix time, without a list around them, and compare
 * the text they return. Results depend on three pieces of shared state: the local time zone, the
 * fixed clock and the loaded language. So a test sets what it depends on before it builds a group,
 * and calendar dates become seconds after the zone is in place.
 */
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_group.h"

#include "generated/s.h"
#include "utils/app_locale.h"
#include "utils/clock.h"
#include "utils/tz_fixture.h"

#include <gtest/gtest.h>

TEST(CreditCycle, StartCreditMonthByStatementDay) {
    ScopedTimeZone zone("Asia/Shanghai");
    struct Case {
        QDate date;
        int statedate;
        bool statein;
        std::pair<int, int> cycle;
    };
    // With statein true the statement day still belongs to the closing cycle: for day 5, 5 March
    // gives March and 6 March gives April. With false it opens the next one, so 5 March already
    // gives April. Past the statement day in December the year rolls over too, as 20 December 2024
    // gives January 2025.
    const Case cases[] = {
        {QDate(2024, 3, 5), 5, true, {2024, 3}},    {QDate(2024, 3, 6), 5, true, {2024, 4}},
        {QDate(2024, 3, 5), 5, false, {2024, 4}},   {QDate(2024, 3, 4), 5, false, {2024, 3}},
        {QDate(2024, 12, 20), 10, true, {2025, 1}}, {QDate(2024, 12, 10), 10, true, {2024, 12}},
    };
    for (const Case& c : cases) {
        // The last second of the date shows that the whole statement day counts, not just its
        // midnight.
        const qint64 t = localSecs(c.date.year(), c.date.month(), c.date.day(), 23, 59, 59);
        EXPECT_EQ(RangeBillListCredit::getStartCreditMonth(t, c.statedate, c.statein), c.cycle)
            << c.date.toString(Qt::ISODate).toStdString() << " day " << c.statedate;
    }
    // A zero time means no date and gives the pair -1, -1 instead of a month in 1970.
    EXPECT_EQ(RangeBillListCredit::getStartCreditMonth(0, 5, true), std::make_pair(-1, -1));
}

TEST(CreditCycle, DateRangeOfTheCycle) {
    ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        QDate groupDate;
        int statedate;
        bool statein;
        const char* range;
    };
    // A statement day beyond the end of a month is cut to its last day. For day 30 and 31 January
    // 2023 the cycle opens on 01/31 and closes on 02/28, or on 02/29 in 2024. For day 31 the
    // February closing is cut the same way, so March runs from 03/01 to 03/31. The last two rows
    // expect an empty text.
    const Case cases[] = {
        {QDate(2024, 3, 10), 5, true, "03/06 - 04/05"},
        {QDate(2024, 3, 10), 5, false, "03/05 - 04/04"},
        {QDate(2024, 3, 10), 31, true, "03/01 - 03/31"},
        {QDate(2024, 3, 10), 29, true, "03/01 - 03/29"},
        {QDate(2023, 3, 10), 29, true, "03/01 - 03/29"},
        {QDate(2023, 1, 31), 30, true, "01/31 - 02/28"},
        {QDate(2024, 1, 31), 30, true, "01/31 - 02/29"},
        {QDate(2024, 12, 20), 10, true, "12/11 - 01/10"},
        {QDate(2024, 3, 10), 1, true, ""},
        {QDate(2024, 3, 10), 0, false, ""},
    };
    for (const Case& c : cases) {
        const BillGroupCredit g(localSecs(c.groupDate.year(), c.groupDate.month(), c.groupDate.day(), 12), c.statedate,
                                c.statein, std::nullopt);
        EXPECT_EQ(g.getDateRange(), QLatin1String(c.range))
            << c.groupDate.toString(Qt::ISODate).toStdString() << " day " << c.statedate;
    }
}

TEST(BillGroupTitles, DayTitlesCountCalendarDays) {
    ScopedTimeZone zone("Europe/Berlin");
    const S& s = S::of();
    struct Case {
        QDateTime now;
        QDateTime group;
        bool showYear;
        QString title;
    };
    // Elapsed hours would mislead here. From 30 March 23:45 to 1 April 00:30 is 23 h 45 min, yet
    // two dates apart. From 27 October 00:15 to 28 October 23:30 is 48 h 15 min, as the clocks go
    // back, yet still yesterday. The first row's group lies later than the clock and is still
    // today.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QDateTime(QDate(2024, 3, 5), QTime(23, 0)), false,
         "03.05 " + s.date_today()},
        {QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QDateTime(QDate(2024, 3, 5), QTime(1, 0)), true,
         "2024.03.05 " + s.date_today()},
        {QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QDateTime(QDate(2024, 3, 1), QTime(12, 0)), false,
         "03.01 " + s.week_friday()},
        {QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QDateTime(QDate(2024, 3, 3), QTime(12, 0)), false,
         "03.03 " + s.date_qiantian()},
        // The night after a 23-hour day: 24 hours back is still two days ago by the calendar.
        {QDateTime(QDate(2024, 4, 1), QTime(0, 30)), QDateTime(QDate(2024, 3, 31), QTime(12, 0)), false,
         "03.31 " + s.date_yesterday()},
        {QDateTime(QDate(2024, 4, 1), QTime(0, 30)), QDateTime(QDate(2024, 3, 30), QTime(23, 45)), false,
         "03.30 " + s.date_qiantian()},
        {QDateTime(QDate(2024, 10, 28), QTime(23, 30)), QDateTime(QDate(2024, 10, 27), QTime(0, 15)), false,
         "10.27 " + s.date_yesterday()},
    };
    for (const Case& c : cases) {
        // Today is taken from this clock, so it has to be set before the title is built.
        Clock::setFixed(c.now);
        const BillGroupDay g(c.group.toSecsSinceEpoch(), c.showYear);
        EXPECT_EQ(g.getTitle(), c.title);
    }
}

// Older days name their weekday in the language shown, with or without the year.
TEST(BillGroupTitles, WeekdaysFollowTheLanguage) {
    ScopedTimeZone zone("Europe/Berlin");
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    // The loaded language is global, so it is remembered here and put back at the end for the
    // tests that follow.
    const QString before = S::localeName();
    const struct {
        const char* locale;
        qint64 group;
        bool showYear;
        QString title;
    } cases[] = {
        {"en_US", QDateTime(QDate(2024, 3, 1), QTime(12, 0)).toSecsSinceEpoch(), true,
         QStringLiteral("2024.03.01 Fri")},
        {"en_US", QDateTime(QDate(2023, 12, 31), QTime(12, 0)).toSecsSinceEpoch(), true,
         QStringLiteral("2023.12.31 Sun")},
        {"en_US", QDateTime(QDate(2024, 2, 26), QTime(12, 0)).toSecsSinceEpoch(), false, QStringLiteral("02.26 Mon")},
        {"zh_CN", QDateTime(QDate(2024, 3, 1), QTime(12, 0)).toSecsSinceEpoch(), true,
         QStringLiteral("2024.03.01 周五")},
    };
    for (const auto& c : cases) {
        S::load(l10n::AppLocale::fromName(QString::fromLatin1(c.locale)));
        EXPECT_EQ(BillGroupDay(c.group, c.showYear).getTitle(), c.title) << c.locale;
    }
    S::load(l10n::AppLocale::fromName(before));
}

TEST(BillGroupTitles, CollapseKeysAndFixedTitles) {
    ScopedTimeZone zone("Asia/Shanghai");
    const qint64 t = localSecs(2024, 3, 5, 10);
    // The day key parts its numbers with underscores, while the month key runs them together:
    // 2024, 3 and 5 become 202435.
    EXPECT_EQ(BillGroupDay(t, false).getCollapseKey(), QStringLiteral("d2024_3_5"));
    EXPECT_EQ(BillGroupMonth(t, std::nullopt).getCollapseKey(), QStringLiteral("m202435"));
    EXPECT_EQ(BillGroupCredit(t, 5, true, std::nullopt).getCollapseKey(), QStringLiteral("cr202435"));
    EXPECT_EQ(BillGroupDebt().getCollapseKey(), QStringLiteral("debt_group"));
    EXPECT_EQ(BillGroupSingle().getCollapseKey(), QStringLiteral("single_group"));
    EXPECT_EQ(BillGroupDebt().getTitle(), S::of().bill_list_title());
    EXPECT_EQ(BillGroupSingle().getTitle(), S::of().bill_count_suffix());
    // A month group's title is that of its month, whatever the day.
    EXPECT_EQ(BillGroupMonth(t, std::nullopt).getTitle(),
              BillGroupMonth(localSecs(2024, 3, 28), std::nullopt).getTitle());
    EXPECT_NE(BillGroupMonth(t, std::nullopt).getTitle(),
              BillGroupMonth(localSecs(2024, 4, 1), std::nullopt).getTitle());
}

TEST(BillGroupTotals, TotalsLine) {
    const S& s = S::of();
    // With no income the space that would part the two amounts stays in front of the spend text.
    BillGroupDay spendOnly(1700000000, false);
    spendOnly.statSet.addPureSpend(12.5);
    EXPECT_EQ(spendOnly.getTotal(), " " + s.spend_short() + ":12.50");

    BillGroupDay mixed(1700000000, false);
    mixed.statSet.addPureIncome(100);
    mixed.statSet.addTotalBaoXiao(40);
    EXPECT_EQ(mixed.getTotal(), s.income_short() + ":100.00 " + s.baoxiao() + ":40.00");

    BillGroupDay empty(1700000000, false);
    EXPECT_EQ(empty.getTotal(), QString());

    // A credit group shows flows through the card instead of income and spend: inflow is 100 +
    // 0.25 = 100.25, outflow 30 + 1.5 = 31.50 with the transfer fee included.
    BillGroupCredit card(1700000000, 5, true, std::nullopt);
    card.statSet.addSpendOut(30);
    card.statSet.addTransferFeeOut(1.5);
    card.statSet.transferIn += 100;
    card.statSet.addRefundIn(0.25);
    EXPECT_EQ(card.getTotal(), s.inflow() + ":100.25 " + s.outflow() + ":31.50");
}
