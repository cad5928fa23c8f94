/*
 * Checks, row by row, which day a repeat rule runs next and how a rule and its end are put into
 * words. A row of next-day data holds a rule, a start date, a pretended current time and the
 * expected day. The helper sets the time zone first, then fixes the shared clock for each row,
 * asks for the next run and compares, and releases the clock at the end. The main rows run both in
 * UTC and in Berlin, and a second set aims at the days around Berlin's clock changes.
 */
#include "bean/repeat_task.h"
#include "support/scoped_tz.h"
#include "ui/cycle/repeattask/repeat_task_utils_logic.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

namespace repeat_task_utils_test {

using namespace repeat_task_utils;

// The start is kept as text because one row feeds a start that cannot be read as a date and
// expects no next run from it.
struct NextCase {
    const char* kind;
    QStringList values;
    const char* start;
    QDateTime now;
    const char* next; // "" for none
};

// Noon is the default because it lies far from midnight and from the night hours in which Berlin
// changes its clocks.
QDateTime nowAt(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// Rows with "today" at noon unless the hour matters. The rule's listed days are calendar days: a
// day a month lacks is skipped, a future start is itself the next run when the rule selects it.
QList<NextCase> nextCases() {
    // In these rows the answer lies after today even when the rule selects today: monthly day 15
    // asked on 15 May gives 15 June. Monthly day 32 stands for the last day, so 31 January leads
    // to 28 February in 2026 and to 29 February in 2024. Steps count from the start: step 3 from 1
    // May passes the 4th, 7th, 10th and 13th, so on the 13th the next run is the 16th. A step of 0
    // gives the following day.
    return {
        {"day", {}, "2026-05-10", nowAt(2026, 5, 10), "2026-05-11"},
        {"day", {}, "2026-05-20", nowAt(2026, 5, 10), "2026-05-20"},
        {"week", {"1", "3"}, "2026-05-13", nowAt(2026, 5, 13), "2026-05-18"},
        {"week", {"3"}, "2026-05-13", nowAt(2026, 5, 13), "2026-05-20"},
        {"week", {"3", "5"}, "2026-05-01", nowAt(2026, 5, 13), "2026-05-15"},
        {"week", {"3"}, "2026-05-20", nowAt(2026, 5, 13), "2026-05-20"},
        {"week", {"5", "4"}, "2026-05-01", nowAt(2026, 5, 13), "2026-05-15"},
        {"month", {"15"}, "2026-05-01", nowAt(2026, 5, 14), "2026-05-15"},
        {"month", {"15"}, "2026-05-01", nowAt(2026, 5, 15), "2026-06-15"},
        {"month", {"15"}, "2026-06-15", nowAt(2026, 5, 14), "2026-06-15"},
        {"month", {"31"}, "2026-04-01", nowAt(2026, 4, 15), "2026-05-31"},
        {"month", {"29"}, "2026-01-01", nowAt(2026, 2, 10), "2026-03-29"},
        {"month", {"32"}, "2026-01-01", nowAt(2026, 1, 31), "2026-02-28"},
        {"month", {"32"}, "2024-01-01", nowAt(2024, 1, 31), "2024-02-29"},
        {"month", {"5", "32"}, "2026-01-01", nowAt(2026, 1, 31), "2026-02-05"},
        {"month", {"31"}, "2026-01-01", nowAt(2026, 5, 31), "2026-07-31"},
        {"month", {"10"}, "2026-01-01", nowAt(2026, 12, 20), "2027-01-10"},
        {"month", {"0", "40"}, "2026-01-01", nowAt(2026, 1, 5), ""},
        {"year", {"2-29"}, "2026-01-01", nowAt(2026, 2, 28), "2028-02-29"},
        {"year", {"2-30"}, "2026-01-01", nowAt(2026, 2, 28), ""},
        {"year", {"3-15", "12-1"}, "2026-01-01", nowAt(2026, 3, 15), "2026-12-01"},
        {"year", {"3-15"}, "2027-06-01", nowAt(2026, 1, 5), "2028-03-15"},
        {"year", {}, "2026-01-01", nowAt(2026, 1, 5), ""},
        {"bystep", {"15"}, "2026-05-10", nowAt(2026, 5, 10, 10), "2026-05-25"},
        {"bystep", {"3"}, "2026-05-01", nowAt(2026, 5, 13, 10), "2026-05-16"},
        {"bystep", {"0"}, "2026-05-01", nowAt(2026, 5, 13, 10), "2026-05-14"},
        {"bystep", {"7"}, "2026-06-01", nowAt(2026, 5, 13), "2026-06-01"},
        {"hourly", {"1"}, "2026-05-01", nowAt(2026, 5, 13), ""},
        {"day", {}, "not a date", nowAt(2026, 5, 13), ""},
    };
}

void expectNextDates(const char* zone, const QList<NextCase>& cases) {
    testenv::ScopedTz tz(zone);
    for (const NextCase& c : cases) {
        Clock::setFixedMs(c.now.toMSecsSinceEpoch());
        const auto next = getNextRepeatTime({c.kind, c.values}, QString::fromLatin1(c.start));
        const QString where = QStringLiteral("%1 %2 %3 at %4 in %5")
                                  .arg(c.kind, c.values.join(','), c.start, c.now.toString(Qt::ISODate), zone);
        // An empty expected text means no next run. The loop goes on instead of returning, so the
        // clock is still released after it.
        if (!*c.next) {
            EXPECT_FALSE(next) << where.toStdString();
            continue;
        }
        ASSERT_TRUE(next) << where.toStdString();
        EXPECT_EQ(next->date().toString(Qt::ISODate), QString::fromLatin1(c.next)) << where.toStdString();
        // A run falls on the local start of its day, so a result with the right date but an hour
        // off fails here.
        EXPECT_EQ(next->time(), QTime(0, 0)) << where.toStdString();
    }
    Clock::reset();
}

} // namespace repeat_task_utils_test

using namespace repeat_task_utils_test;

TEST(RepeatNextDate, EachRuleGivesItsNextRunDayInZonesWithAndWithoutSummerTime) {
    expectNextDates("UTC", nextCases());
    expectNextDates("Europe/Berlin", nextCases());
}

TEST(RepeatNextDate, DaysAreCalendarDaysAcrossTheSummerTimeChanges) {
    // The day summer time ends has 25 hours; the month it starts has one day of 23.
    expectNextDates("Europe/Berlin", {
                                         {"day", {}, "2026-10-01", nowAt(2026, 10, 25, 0, 30), "2026-10-26"},
                                         {"day", {}, "2026-10-01", nowAt(2026, 10, 25, 23, 30), "2026-10-26"},
                                         {"bystep", {"1"}, "2026-03-01", nowAt(2026, 4, 1, 0, 30), "2026-04-02"},
                                         {"bystep", {"7"}, "2026-03-22", nowAt(2026, 3, 29, 0, 30), "2026-04-05"},
                                     });
}

TEST(RepeatTexts, DescriptionsNameTheKindAndItsDays) {
    // A weekday number outside the known names stays as it is, and a step rule without a value
    // shows N. An unknown kind adds no name, but its values still appear in brackets.
    const std::pair<RepeatConfig, const char*> cases[] = {
        {{"day", {}}, "Daily"},
        {{"week", {"1", "7"}}, "Weekly(Mon,Sun)"},
        {{"week", {"1", "3"}}, "Weekly(Mon,Wed)"},
        {{"week", {"9"}}, "Weekly(9)"},
        {{"month", {"1", "15", "32"}}, "Monthly(1,15,End of Month)"},
        {{"month", {"32"}}, "Monthly(End of Month)"},
        {{"year", {"3-15", "12-1"}}, "Yearly(3-15,12-1)"},
        {{"bystep", {"15"}}, "Every 15 Days"},
        {{"bystep", {"3"}}, "Every 3 Days"},
        {{"bystep", {}}, "Every N Days"},
        {{"other", {}}, ""},
        {{"other", {"a", "b"}}, "(a,b)"},
    };
    for (const auto& [rule, text] : cases)
        EXPECT_EQ(getRepeatDescription(rule), QString::fromUtf8(text)) << rule.type.toStdString();
}

TEST(RepeatTexts, EndTextsPutTheCountBeforeTheDate) {
    // The pair is date and count. A positive count wins over a date, a count of -1 leaves the date
    // to decide, and an empty date with count 0 is not supported.
    const std::pair<std::optional<RepeatEnd>, const char*> cases[] = {
        {std::nullopt, "Never End"},
        {RepeatEnd{std::nullopt, 5}, "End after  5  executions."},
        {RepeatEnd{QStringLiteral("2026-12-31"), -1}, "End by  2026-12-31 "},
        {RepeatEnd{QString(), 0}, "Not Supported"},
        {RepeatEnd{QStringLiteral("2026-12-31"), 3}, "End after  3  executions."},
    };
    for (const auto& [end, text] : cases)
        EXPECT_EQ(getRepeatEnd(end), QString::fromUtf8(text));
}
