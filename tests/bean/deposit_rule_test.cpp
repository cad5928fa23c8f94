/*
 * Checks how saving plans turn a deposit rule into dated amounts, a total, a progress share and a
 * date range. SavingPlan::parseDepositRule picks the rule for a mode, calculateAllTransactions
 * lays out its entries, and the plan builds its figures on the same rule. Date tests run in
 * several time zones, since schedules step by local calendar days and not by fixed numbers of
 * seconds. Amounts are mostly compared exactly, because they are counted in cents. The zone must
 * be set before a start time is computed, and must stay in force until the results are turned back
 * into dates.
 */
#include "bean/saving_plan.h"
#include "bean/savingplan/deposit_rule.h"
#include "support/scoped_tz.h"

#include "json_fixture.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace deposit_rule_test_impl {

// Zones with and without daylight saving, on both hemispheres.
const char* const kZones[] = {"UTC", "Europe/Berlin", "America/New_York", "Australia/Sydney"};

// QDateTime takes the date and time as local, so the result depends on the zone in force at the
// call. The same day gives different seconds in Berlin and Sydney.
qint64 localSecs(const QDate& day, const QTime& time = QTime(0, 0)) { return QDateTime(day, time).toSecsSinceEpoch(); }

// Converts back in local time, so it must run under the same zone that produced the entries.
QList<QDate> datesOf(const QList<SavingTransaction>& entries) {
    QList<QDate> out;
    for (const SavingTransaction& t : entries)
        out << QDateTime::fromSecsSinceEpoch(t.time).date();
    return out;
}

// Used for failure messages, to show the whole schedule beside the zone and frequency.
std::string dateList(const QList<QDate>& dates) {
    std::string out;
    for (const QDate& d : dates)
        out += d.toString(Qt::ISODate).toStdString() + " ";
    return out;
}

FixedAmountDepositRule fixedRule(double amount, qint64 start, int period, const char* frequency) {
    FixedAmountDepositRule r;
    r.amount = amount;
    r.start = start;
    r.period = period;
    r.frequency = QString::fromLatin1(frequency);
    return r;
}

// Month steps go from the previous entry, not from the start, so a day cut short by February stays
// short: 31 January, 29 February, then 29 March and not 31 March.
TEST(DepositRule, FixedScheduleStepsByCalendarAndCarriesTheClampedDay) {
    // firstDates may be shorter than size: the first row lists four dates of a schedule of twelve.
    struct Case {
        const char* frequency;
        QDate start;
        int period;
        QList<QDate> firstDates; // the schedule starts with these
        int size;
    };
    // A leap day moves to 1 March in a plain year instead of being cut to the 28th. An unknown
    // frequency such as "fortnight" does not step, so its entries share the start date. A period
    // of zero or less gives an empty schedule.
    const Case cases[] = {
        {"month", {2024, 1, 31}, 12, {{2024, 1, 31}, {2024, 2, 29}, {2024, 3, 29}, {2024, 4, 29}}, 12},
        {"month", {2025, 1, 31}, 4, {{2025, 1, 31}, {2025, 2, 28}, {2025, 3, 28}, {2025, 4, 28}}, 4},
        {"month", {2024, 11, 15}, 3, {{2024, 11, 15}, {2024, 12, 15}, {2025, 1, 15}}, 3},
        {"quarter", {2023, 11, 30}, 3, {{2023, 11, 30}, {2024, 2, 29}, {2024, 5, 29}}, 3},
        {"quarter", {2024, 11, 30}, 4, {{2024, 11, 30}, {2025, 2, 28}, {2025, 5, 28}, {2025, 8, 28}}, 4},
        {"year", {2024, 2, 29}, 3, {{2024, 2, 29}, {2025, 3, 1}, {2026, 3, 1}}, 3},
        {"day", {2026, 10, 23}, 4, {{2026, 10, 23}, {2026, 10, 24}, {2026, 10, 25}, {2026, 10, 26}}, 4},
        {"week", {2026, 3, 1}, 6, {{2026, 3, 1}, {2026, 3, 8}, {2026, 3, 15}, {2026, 3, 22}, {2026, 3, 29}}, 6},
        {"fortnight", {2024, 5, 5}, 3, {{2024, 5, 5}, {2024, 5, 5}, {2024, 5, 5}}, 3},
        {"month", {2024, 1, 1}, 0, {}, 0},
        {"month", {2024, 1, 1}, -2, {}, 0},
    };
    for (const char* zone : kZones) {
        testenv::ScopedTz tz(zone);
        for (const Case& c : cases) {
            // The start is computed inside the zone loop because a case stores a calendar date,
            // and its seconds differ per zone.
            const auto entries = fixedRule(100, localSecs(c.start), c.period, c.frequency).calculateAllTransactions();
            const auto dates = datesOf(entries);
            const std::string where = std::string(zone) + " " + c.frequency + " " + dateList(dates);
            // Stops the test on a wrong count, so the date comparison below does not add a second,
            // less clear failure.
            ASSERT_EQ(dates.size(), c.size) << where;
            EXPECT_EQ(dates.mid(0, c.firstDates.size()), c.firstDates) << where;
            for (const SavingTransaction& t : entries) {
                EXPECT_DOUBLE_EQ(t.amount, 100) << where;
                // Planned entries are not yet deposits: they carry no record and an empty plan id.
                EXPECT_FALSE(t.hasRecord());
                EXPECT_EQ(t.planid, "");
            }
        }
        // Follows the cut day through the whole year: the 29 reached in February is still the day
        // in December.
        const auto monthly = fixedRule(100, localSecs({2024, 1, 31}), 12, "month").calculateAllTransactions();
        EXPECT_EQ(datesOf(monthly).last(), QDate(2024, 12, 29)) << zone;
    }
}

// Day and week steps keep the time of day of the start, while month steps after the first entry
// land on local midnight.
TEST(DepositRule, StepsKeepTheStartsTimeOfDayOrFallOnMidnight) {
    for (const char* zone : kZones) {
        testenv::ScopedTz tz(zone);
        const QTime nine(9, 0);
        // Daily across the end of summer time in Europe and North America, weekly across both starts.
        for (const char* frequency : {"day", "week"}) {
            // Twelve days from 23 October 2026 run to 3 November, past the clock changes of 25
            // October in Berlin and 1 November in New York. Twelve weeks from 1 March pass 8 and
            // 29 March, when those zones change again.
            const QDate from = QString(frequency) == "day" ? QDate(2026, 10, 23) : QDate(2026, 3, 1);
            const auto entries = fixedRule(5, localSecs(from, nine), 12, frequency).calculateAllTransactions();
            const int step = QString(frequency) == "day" ? 1 : 7;
            for (int i = 0; i < entries.size(); ++i) {
                const QDateTime at = QDateTime::fromSecsSinceEpoch(entries[i].time);
                EXPECT_EQ(at.date(), from.addDays(i * step)) << zone << " " << frequency << " " << i;
                // Adding 86400 seconds instead of a calendar day would give 8:00 here after clocks
                // go back.
                EXPECT_EQ(at.time(), nine) << zone << " " << frequency << " " << i;
            }
        }
        const qint64 start = localSecs({2024, 1, 31}, QTime(10, 30));
        const auto monthly = fixedRule(5, start, 3, "month").calculateAllTransactions();
        // The first entry is the start itself, 10:30 included; the two after it fall on midnight.
        EXPECT_EQ(monthly[0].time, start) << zone;
        EXPECT_EQ(monthly[1].time, localSecs({2024, 2, 29})) << zone;
        EXPECT_EQ(monthly[2].time, localSecs({2024, 3, 29})) << zone;
    }
}

TEST(DepositRule, GrowingAndShrinkingAmountsAndTotals) {
    // Here first and last are amounts, not dates, and total is what the rule reports for itself.
    struct Case {
        SavingsMode mode;
        const char* rule;
        int size;
        double first, last;
        double total;
    };
    // Totals follow from the terms: 52 + 51 + ... + 1 is 1378, and 52 + 50 + ... + 2 is 702 with
    // zeros after that. Growing by 0.1 for 365 days gives 0.1 * 66795 = 6679.5. The 36 mode
    // ignores the period of 12 in its map and still yields 36 entries, and the 12 mode needs no
    // period at all.
    const Case cases[] = {
        {SavingsMode::reverseWeekly52, R"({"initialAmount":52,"increment":1,"start":0})", 52, 52, 1, 1378},
        {SavingsMode::reverseWeekly52, R"({"initialAmount":52,"increment":2,"start":0})", 52, 52, 0, 702},
        {SavingsMode::weekly52, R"({"initialAmount":10,"increment":10,"start":0})", 52, 10, 520, 13780},
        {SavingsMode::daily365, R"({"initialAmount":1,"increment":1,"start":0})", 365, 1, 365, 66795},
        {SavingsMode::daily365, R"({})", 365, 0, 0, 0},
        {SavingsMode::daily365, R"({"initialAmount":0.1,"increment":0.1})", 365, 0.1, 36.5, 6679.5},
        {SavingsMode::fixedAmount36, R"({"amount":10,"start":0,"period":12,"frequency":"day"})", 36, 10, 10, 360},
        {SavingsMode::fixedAmount12, R"({"amount":1.1,"start":0})", 12, 1.1, 1.1, 13.2},
        {SavingsMode::fixedAmount, R"({"amount":1.1,"start":0,"period":3,"frequency":"month"})", 3, 1.1, 1.1, 3.3},
    };
    for (const Case& c : cases) {
        const auto rule = SavingPlan::parseDepositRule(c.mode, J(c.rule));
        ASSERT_TRUE(rule) << c.rule;
        const auto entries = rule->calculateAllTransactions();
        ASSERT_EQ(entries.size(), c.size) << c.rule;
        EXPECT_EQ(entries.first().amount, c.first) << c.rule;
        EXPECT_EQ(entries.last().amount, c.last) << c.rule;
        // Exact comparison is intended: three times 1.1 in doubles is 3.3000000000000003, and the
        // total must be 3.3.
        EXPECT_EQ(rule->calculateTotalAmount(), c.total) << c.rule;
    }

    // Shrinking by 2 from 52 reaches 0 at the 27th entry and stays there, never below.
    const auto reverse =
        SavingPlan::parseDepositRule(SavingsMode::reverseWeekly52, J(R"({"initialAmount":52,"increment":2,"start":0})"))
            ->calculateAllTransactions();
    // Index 25 is the last positive term: 52 - 2 * 25 = 2.
    EXPECT_EQ(reverse[25].amount, 2);
    for (int i = 26; i < 52; ++i) {
        EXPECT_EQ(reverse[i].amount, 0.0) << i;
        // Negative zero equals 0.0, so the comparison above cannot tell them apart; the sign bit
        // can.
        EXPECT_FALSE(std::signbit(reverse[i].amount)) << i;
    }

    // Terms are counted to the cent, not summed as doubles: the third of 0.10 by 0.10 is 0.30.
    const auto daily =
        SavingPlan::parseDepositRule(SavingsMode::daily365, J(R"({"initialAmount":0.1,"increment":0.1,"start":0})"))
            ->calculateAllTransactions();
    // Adding 0.1 three times as doubles gives 0.30000000000000004, which would fail this exact
    // check.
    EXPECT_EQ(daily[2].amount, 0.3);
    // Likewise 0.1 * 7 in doubles is 0.7000000000000001.
    EXPECT_EQ(daily[6].amount, 0.7);
}

TEST(DepositRule, GrowingSchedulesStepByCalendarDays) {
    for (const char* zone : kZones) {
        testenv::ScopedTz tz(zone);
        const qint64 start = localSecs({2026, 10, 20}, QTime(8, 15));
        // Just the start is set; the entry count belongs to the rule type and does not depend on
        // the amounts.
        DepositRule365Daily daily;
        daily.start = start;
        const auto days = daily.calculateAllTransactions();
        DepositRule52Week weekly;
        weekly.start = start;
        const auto weeks = weekly.calculateAllTransactions();
        ASSERT_EQ(days.size(), 365);
        ASSERT_EQ(weeks.size(), 52);
        EXPECT_EQ(days[0].time, start);
        // Asserts inside the loop stop at the first wrong day, since one bad step would shift the
        // days after it too.
        for (int i = 1; i < 365; ++i) {
            const QDateTime at = QDateTime::fromSecsSinceEpoch(days[i].time);
            ASSERT_EQ(at.date(), QDate(2026, 10, 20).addDays(i)) << zone << " " << i;
            ASSERT_EQ(at.time(), QTime(8, 15)) << zone << " " << i;
        }
        for (int i = 1; i < 52; ++i)
            ASSERT_EQ(QDateTime::fromSecsSinceEpoch(weeks[i].time).date(), QDate(2026, 10, 20).addDays(7 * i)) << zone;
    }
    // Read from an empty map the 365-day rule starts at time 0.
    EXPECT_EQ(SavingPlan::parseDepositRule(SavingsMode::daily365, J("{}"))->calculateAllTransactions()[0].time, 0);
}

TEST(DepositRule, RandomAndCustomHaveNoScheduleAndTheirOwnTotals) {
    // A random rule knows the bounds of a deposit but not how many there will be, so it has
    // neither a schedule nor a total.
    const auto random = SavingPlan::parseDepositRule(SavingsMode::random, J(R"({"min":1.5,"max":20.0})"));
    EXPECT_TRUE(random->calculateAllTransactions().isEmpty());
    EXPECT_FALSE(random->calculateTotalAmount());
    const auto custom = SavingPlan::parseDepositRule(SavingsMode::custom, J(R"({"total":800})"));
    EXPECT_TRUE(custom->calculateAllTransactions().isEmpty());
    EXPECT_EQ(custom->calculateTotalAmount(), 800);
    // Without dates in the map the start reads as 0 but the end is empty, so the two sides mark
    // absence differently.
    EXPECT_EQ(custom->rangeStart(), 0);
    EXPECT_FALSE(custom->rangeEnd());
    // A null rule gives no rule without throwing, unlike the empty array in the next test, which
    // is refused with a BeanError.
    EXPECT_FALSE(SavingPlan::parseDepositRule(SavingsMode::custom, Json(nullptr)));
}

TEST(DepositRule, ReadersRefuseMissingKeysAndWrongKinds) {
    struct Case {
        SavingsMode mode;
        const char* rule;
        bool reads;
    };
    // Whole numbers are accepted for amounts but not for random bounds: min 1.0 reads and min 1
    // does not. A start must be whole, so 1.5 is refused. The daily rule can do without its keys
    // yet still refuses a wrong kind, while the weekly rule needs its start. Custom needs a total
    // and takes a null end.
    const Case cases[] = {
        {SavingsMode::fixedAmount, R"({"amount":5,"start":0,"period":3,"frequency":"week"})", true},
        {SavingsMode::fixedAmount, R"({"amount":5,"start":0,"period":3})", false},
        {SavingsMode::fixedAmount, R"({"amount":"5","start":0,"period":3,"frequency":"week"})", false},
        {SavingsMode::fixedAmount, R"({"amount":5,"start":1.5,"period":3,"frequency":"week"})", false},
        {SavingsMode::fixedAmount, R"({"amount":5,"start":0,"period":"3","frequency":"week"})", false},
        {SavingsMode::fixedAmount, R"({"amount":5,"start":0,"period":3,"frequency":7})", false},
        {SavingsMode::fixedAmount12, R"({"amount":5,"start":0})", true},
        {SavingsMode::fixedAmount36, R"({"amount":5})", false},
        {SavingsMode::daily365, R"({})", true},
        {SavingsMode::daily365, R"({"increment":"x"})", false},
        {SavingsMode::weekly52, R"({"initialAmount":1,"increment":1})", false},
        {SavingsMode::reverseWeekly52, R"({"initialAmount":1,"increment":1,"start":0})", true},
        {SavingsMode::random, R"({"min":1.5,"max":9.5})", true},
        {SavingsMode::random, R"({"min":1.0,"max":9.0})", true},
        {SavingsMode::random, R"({"min":1,"max":9.5})", false},
        {SavingsMode::random, R"({"min":1.5})", false},
        {SavingsMode::custom, R"({"total":5,"start":10,"end":null})", true},
        {SavingsMode::custom, R"({"start":10})", false},
        {SavingsMode::custom, R"({"total":5,"end":"soon"})", false},
        {SavingsMode::custom, R"([])", false},
    };
    for (const Case& c : cases) {
        bool read = true;
        // parseDepositRule signals a bad rule by throwing, so the outcome is recorded as a flag
        // and compared with the table.
        try {
            SavingPlan::parseDepositRule(c.mode, J(c.rule));
        } catch (const BeanError&) {
            read = false;
        }
        EXPECT_EQ(read, c.reads) << savingsModeName(c.mode).toStdString() << " " << c.rule;

        // A plan whose rule does not read is not a plan: list readers drop it.
        Json plan = J(R"({"name":"n","createtime":1})");
        plan["mode"] = savingsModeName(c.mode).toStdString();
        plan["rule"] = J(c.rule);
        // The plan reader turns the same failure into an empty result instead of letting the
        // exception through.
        EXPECT_EQ(SavingPlan::fromJson(plan).has_value(), c.reads) << c.rule;
    }
}

TEST(DepositRule, WritersGiveTheirKeysInOrder) {
    const auto month12 =
        SavingPlan::parseDepositRule(SavingsMode::fixedAmount12, J(R"({"amount":5,"start":7,"period":3})"));
    // The given period of 3 is replaced by the mode's own 12 and the month frequency is filled in.
    // The whole amount 5 comes out as 5.0, so it is held as a double.
    EXPECT_EQ(month12->toJson().dump(), R"({"amount":5.0,"start":7,"period":12,"frequency":"month"})");
    const auto weekly =
        SavingPlan::parseDepositRule(SavingsMode::weekly52, J(R"({"start":7,"increment":2,"initialAmount":1})"));
    // Output order is fixed by the writer: the input here lists the keys differently and has no
    // period.
    EXPECT_EQ(weekly->toJson().dump(), R"({"initialAmount":1.0,"increment":2.0,"period":52,"start":7})");
    const auto custom = SavingPlan::parseDepositRule(SavingsMode::custom, J(R"({"total":5})"));
    // Missing dates are written out, the start as 0 and the end as null.
    EXPECT_EQ(custom->toJson().dump(), R"({"total":5.0,"start":0,"end":null})");
    const auto back = SavingPlan::parseDepositRule(SavingsMode::fixedAmount12, month12->toJson());
    // What the writer gives can be read again in the same mode and written back unchanged.
    EXPECT_EQ(back->toJson(), month12->toJson());
}

// The mode given to the parser and the one stored in the plan must agree, so both come from one
// argument.
SavingPlan planOf(SavingsMode mode, const char* rule, double saved) {
    SavingPlan p;
    p.mode = mode;
    p.setRule(SavingPlan::parseDepositRule(mode, J(rule)));
    p.savedAmount = saved;
    return p;
}

TEST(SavingPlanProgress, SharesAreCountedToTheCentAndCapped) {
    struct Case {
        SavingsMode mode;
        const char* rule;
        double saved;
        double percent, fraction;
    };
    // Saving 250 of 200 is capped at 100 percent. As doubles 0.3 / 0.4 falls just under 0.75,
    // while 30 cents of 40 is exactly 0.75. A random plan has no total to measure against, so its
    // progress stays 0.
    const Case cases[] = {
        {SavingsMode::custom, R"({"total":200})", 250, 100, 1},
        {SavingsMode::custom, R"({"total":200})", 75, 37.5, 0.375},
        {SavingsMode::custom, R"({"total":0.4})", 0.3, 75, 0.75},
        {SavingsMode::fixedAmount, R"({"amount":1.1,"start":0,"period":3,"frequency":"day"})", 3.3, 100, 1},
        {SavingsMode::custom, R"({"total":100})", 0, 0, 0},
        {SavingsMode::random, R"({"min":1.5,"max":2.5})", 40, 0, 0},
    };
    for (const Case& c : cases) {
        const SavingPlan p = planOf(c.mode, c.rule, c.saved);
        EXPECT_EQ(p.getProgress(), c.percent) << c.rule << " " << c.saved;
        // Passing false asks for the same share as a fraction of 1 instead of a percentage.
        EXPECT_EQ(p.getProgress(false), c.fraction) << c.rule << " " << c.saved;
    }
}

TEST(SavingPlanProgress, TotalIsKeptForTheRecordsLife) {
    SavingPlan p = planOf(SavingsMode::custom, R"({"total":100})", 0);
    // This first call fixes the total at 100. Without it the plan would have nothing kept when the
    // rule changes below.
    EXPECT_EQ(p.getTotalAmount(), 100);
    p.setRule(SavingPlan::parseDepositRule(SavingsMode::custom, J(R"({"total":500})")));
    EXPECT_EQ(p.getTotalAmount(), 100);
    // A copy takes the kept total along, not just the rule.
    EXPECT_EQ(SavingPlan(p).getTotalAmount(), 100);
    // A fresh record reads the new rule.
    EXPECT_EQ(SavingPlan::fromJson(p.toJson())->getTotalAmount(), 500);
}

TEST(SavingPlanDates, RangeShowsWhatTheRuleHas) {
    testenv::ScopedTz tz("Europe/Berlin");
    const qint64 may1 = localSecs({2026, 5, 1}, QTime(23, 30));
    // Midnight in Berlin on 31 August is 22:00 UTC on the 30th, so a range formatted in UTC would
    // show the wrong day.
    const qint64 aug31 = localSecs({2026, 8, 31});
    struct Case {
        SavingsMode mode;
        Json rule;
        std::optional<QString> range;
    };
    // A start or end of 0 counts as not set, and with neither there is no range. The weekly rule
    // has no end to show, so its start stands alone. A fixed amount plan gives no range even
    // though its rule has a start.
    const Case cases[] = {
        {SavingsMode::custom, Json{{"total", 5}, {"start", may1}, {"end", aug31}}, "2026-05-01~2026-08-31"},
        {SavingsMode::custom, Json{{"total", 5}, {"start", may1}}, "2026-05-01"},
        {SavingsMode::custom, Json{{"total", 5}, {"start", 0}, {"end", aug31}}, "2026-08-31"},
        {SavingsMode::custom, Json{{"total", 5}, {"start", 0}, {"end", 0}}, std::nullopt},
        {SavingsMode::weekly52, Json{{"initialAmount", 1}, {"increment", 1}, {"start", may1}}, "2026-05-01"},
        {SavingsMode::fixedAmount, Json{{"amount", 1}, {"start", may1}, {"period", 3}, {"frequency", "month"}},
         std::nullopt},
        {SavingsMode::random, Json{{"min", 1.5}, {"max", 2.5}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SavingPlan p;
        p.mode = c.mode;
        // The map is assigned directly, without parseDepositRule, so the range has to be worked
        // out from the stored JSON.
        p.rule = c.rule;
        EXPECT_EQ(p.getDateRange(), c.range) << c.rule.dump();
    }
}

} // namespace deposit_rule_test_impl
