/*
 * Checks how a plan's computed schedule is merged with the deposits really made. A deposit that
 * fits a planned cell in day and amount marks that cell, another gets a cell of its own in time
 * order, and a plan without a schedule shows its deposits unchanged. The data is built in memory;
 * planned and deposit times both depend on the local zone, so the main cases run in two of them.
 */
#include "bean/saving_plan.h"
#include "support/scoped_tz.h"
#include "ui/savingplan/details/saving_detail_logic.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace saving_detail_merge_test_impl {

// Reads day and time in the local zone, so a ScopedTz has to be in place before the call.
qint64 at(const QDate& day, const QTime& time) { return QDateTime(day, time).toSecsSinceEpoch(); }

SavingTransaction deposit(const QString& id, double amount, qint64 time) {
    SavingTransaction t;
    t.transid = id;
    t.planid = "p";
    t.userid = "u";
    t.amount = amount;
    t.time = time;
    return t;
}

SavingPlan weeklyOf20(const QDate& start) {
    SavingPlan p;
    p.mode = SavingsMode::weekly52;
    // A zero increment keeps each week at 20, so the cases differ only in the deposits.
    p.rule = Json{{"initialAmount", 20}, {"increment", 0}, {"start", at(start, QTime(0, 0))}};
    return p;
}

TEST(SavingDetailMerge, ADepositOfTheSameDayAndAmountMarksItsCellOthersAddCells) {
    // Berlin leaves summer time within these 52 weeks, so stepping by a fixed number of seconds
    // would drift off midnight there.
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        testenv::ScopedTz tz(zone);
        const QDate start(2026, 9, 7);
        const SavingPlan plan = weeklyOf20(start);
        const QDate third = start.addDays(14);
        struct Case {
            const char* what;
            QList<SavingTransaction> deposits;
            int size;
            int recorded;
        };
        // A size of 53 means the 52 planned cells plus one extra. 20.004 gets its own cell
        // although it would print as 20.00. Of two equal deposits on one day, the first uses up
        // the planned cell and the second adds another, giving 53 cells with 2 recorded.
        const Case cases[] = {
            {"none", {}, 52, 0},
            {"20.00 on a planned day, later that day", {deposit("a", 20, at(third, QTime(18, 45)))}, 52, 1},
            {"20.00 between planned days", {deposit("a", 20, at(third.addDays(2), QTime(9, 0)))}, 53, 1},
            {"20.004 on a planned day", {deposit("a", 20.004, at(third, QTime(9, 0)))}, 53, 1},
            {"25 on a planned day", {deposit("a", 25, at(third, QTime(9, 0)))}, 53, 1},
            {"two on one planned day",
             {deposit("a", 20, at(third, QTime(9, 0))), deposit("b", 20, at(third, QTime(10, 0)))},
             53,
             2},
        };
        for (const Case& c : cases) {
            const auto entries = saving_detail::getAllScheduledTransactions(plan, c.deposits);
            ASSERT_EQ(entries.size(), c.size) << zone << " " << c.what;
            int recorded = 0;
            for (int i = 0; i < entries.size(); ++i) {
                recorded += entries[i].hasRecord() ? 1 : 0;
                if (i > 0) EXPECT_LE(entries[i - 1].time, entries[i].time) << c.what;
            }
            EXPECT_EQ(recorded, c.recorded) << zone << " " << c.what;
        }
    }
}

TEST(SavingDetailMerge, CentsScheduleMatchesTheDepositItPlanned) {
    SavingPlan plan;
    plan.mode = SavingsMode::daily365;
    const qint64 start = at(QDate(2026, 3, 1), QTime(0, 0));
    plan.rule = Json{{"initialAmount", 0.1}, {"increment", 0.1}, {"start", start}};
    // The third cell plans 0.1 + 2 × 0.1, which doubles can make 0.30000000000000004. It must
    // still match a deposit of 0.3, so the amounts cannot be compared bit for bit.
    const auto entries =
        saving_detail::getAllScheduledTransactions(plan, {deposit("a", 0.3, at(QDate(2026, 3, 3), QTime(12, 0)))});
    ASSERT_EQ(entries.size(), 365);
    EXPECT_TRUE(entries[2].hasRecord());
    EXPECT_EQ(saving_detail::entryKey(entries[2]), "20260303_0.30");
}

TEST(SavingDetailMerge, PlansWithoutAScheduleShowTheirDepositsAsRead) {
    SavingPlan plan;
    plan.mode = SavingsMode::custom;
    plan.rule = Json{{"total", 500}};
    const QList<SavingTransaction> deposits{deposit("b", 5, 300), deposit("a", 7, 100)};
    const auto entries = saving_detail::getAllScheduledTransactions(plan, deposits);
    // The later deposit stays first (300 before 100): this path does not sort by time.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].transid, "b");
    EXPECT_EQ(entries[1].transid, "a");
}

} // namespace saving_detail_merge_test_impl
