/*
 * Checks the installment arithmetic without a server: how a total is split over periods, which
 * bills a plan previews, when the next repayment falls and how many periods lie behind. A split is
 * a pair, one value for the odd period and one for each of the others, and the remainder type
 * decides which comes first. generatePlanBills applies it to principal and interest separately and
 * gives each period its date. Tests that compare midnights set the time zone themselves.
 */
#include "bean/installment.h"
#include "support/scoped_tz.h"
#include "ui/cycle/installment/installment_utils_logic.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

namespace installment_utils_test {

using namespace installment_utils;

Installment planOf(double money, double fee, int count, const QString& feetype, const QString& lefttype,
                   const QDateTime& start) {
    Installment p = Installment::newInstance();
    p.totalmoney = money;
    p.totalfee = fee;
    p.totalcount = count;
    // The start is held in whole seconds, so tests use start times without milliseconds to compare
    // exactly.
    p.starttime = start.toSecsSinceEpoch();
    InstallmentData d;
    d.feetype = feetype;
    d.lefttype = lefttype;
    d.remark = QStringLiteral("Phone");
    p.data = d;
    return p;
}

} // namespace installment_utils_test

using namespace installment_utils_test;

TEST(InstallmentSplit, EachRemainderTypeSplitsInWholeCents) {
    struct Case {
        double total;
        int count;
        const char* type;
        double a;
        double b;
    };
    // For "first", "rndf" and "intf", a is the first period and b each later one; for "last",
    // "rnd" and "intl", a is each earlier period and b the last. 100 over 6 shows the three ways
    // to cut a share: down to the cent (16.66, remainder 16.70), to the nearest cent (16.67,
    // remainder 16.65) and down to whole units (16, remainder 20).
    const Case cases[] = {
        {100, 6, "first", 16.70, 16.66},   {100, 6, "last", 16.66, 16.70},    {100, 6, "rndf", 16.65, 16.67},
        {100, 6, "rnd", 16.67, 16.65},     {100, 6, "intf", 20, 16},          {100, 6, "intl", 16, 20},
        {100, 4, "first", 25, 25},         {100, 4, "intl", 25, 25},          {100.50, 2, "intf", 50.25, 50.25},
        {100.50, 2, "intl", 50.25, 50.25}, {1000, 12, "first", 83.37, 83.33}, {1000, 12, "intf", 87, 83},
        {1000, 12, "intl", 83, 87},        {0.05, 7, "rndf", 0.05, 0},        {0.05, 7, "rnd", 0, 0.05},
        {0.87, 3, "first", 0.29, 0.29},    {0.87, 3, "rndf", 0.29, 0.29},     {0.87, 3, "intf", 0.29, 0.29},
        {0.87, 3, "rnd", 0.29, 0.29},      {100, 6, "weekly", 0, 0},          {100, 4, "", 0, 0},
        {100, 0, "first", 0, 0},
    };
    // A total that divides evenly in cents is not cut to whole units, so 100.50 over 2 stays
    // 50.25. Rounding 0.05 over 7 to 0.01 would need 0.06 for six periods, so the share drops to 0
    // and one period takes everything. An unknown type or no periods gives two zeros.
    for (const Case& c : cases) {
        const auto got = getInstallmentLeftValue(c.count, QString::fromLatin1(c.type), c.total);
        EXPECT_DOUBLE_EQ(got.first, c.a) << c.total << "/" << c.count << " " << c.type;
        EXPECT_DOUBLE_EQ(got.second, c.b) << c.total << "/" << c.count << " " << c.type;
    }
}

TEST(InstallmentSplit, PeriodsAddUpToTheTotalForEveryType) {
    for (const char* type : {"first", "last", "rndf", "rnd", "intf", "intl"}) {
        for (qint64 total : {1LL, 5LL, 87LL, 10000LL, 123457LL}) {
            for (int n : {1, 2, 3, 7, 12, 36}) {
                const auto s = splitCents(total, n, QString::fromLatin1(type));
                const bool first = installment_utils::isFirstFamily(QString::fromLatin1(type));
                // The common share is weighted n - 1 and the odd period once. With n = 1 that
                // weight is 0, so the odd period alone must equal the total.
                const qint64 sum = first ? s.first + (n - 1) * s.second : (n - 1) * s.first + s.second;
                EXPECT_EQ(sum, total) << type << " " << total << "/" << n;
                // The sum would still be right with a negative odd period, for example -1 cent
                // beside six of 1 cent for a total of 5, so the sign needs its own check.
                EXPECT_GE(std::min(s.first, s.second), 0) << type << " " << total << "/" << n;
            }
        }
    }
}

TEST(InstallmentPlanBills, DatesClampToEachMonthAndLaterPeriodsStartAtMidnight) {
    for (const char* tz : {"UTC", "Europe/Berlin", "America/Santiago"}) {
        // The zone lasts for one pass of the loop, and start is built inside it so that 10:30 is
        // wall time there.
        testenv::ScopedTz zone(tz);
        const QDateTime start(QDate(2024, 1, 31), QTime(10, 30));
        const auto bills = generatePlanBills(planOf(1200, 0, 4, "ave", "first", start));
        ASSERT_EQ(bills.size(), 4) << tz;
        // The first bill keeps the time of the start; the later ones lie at the start of their
        // day.
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(bills[0].time), start) << tz;
        // Dates are counted from the start and not from the date before, so the plan returns to 31
        // March after 29 February.
        const QDate later[] = {QDate(2024, 2, 29), QDate(2024, 3, 31), QDate(2024, 4, 30)};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(QDateTime::fromSecsSinceEpoch(bills[i + 1].time), later[i].startOfDay()) << tz << " " << i;

        const auto december =
            generatePlanBills(planOf(100, 0, 2, "ave", "first", QDateTime(QDate(2024, 12, 15), QTime(9, 0))));
        // The month count has to carry over into the next year.
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(december[1].time).date(), QDate(2025, 1, 15)) << tz;
    }
}

TEST(InstallmentPlanBills, AmountsAndDescriptionsFollowTheInterestType) {
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0));
    struct Case {
        const char* feetype;
        const char* lefttype;
        QList<double> money;
        QStringList desc;
    };
    // 100 principal and 2 interest over 3 periods. In the first row both parts put their remainder
    // first: 33.34 + 0.68 = 34.02, then 33.33 + 0.66 = 33.99. The text names principal (本金) and
    // interest (利息), and leaves the interest out where a period bears none. An unknown remainder
    // type still yields three bills, with zero amounts and no text.
    const Case cases[] = {
        {"ave",
         "first",
         {34.02, 33.99, 33.99},
         {"本金 33.34 + 利息 0.68", "本金 33.33 + 利息 0.66", "本金 33.33 + 利息 0.66"}},
        {"last", "last", {33.33, 33.33, 35.34}, {"本金 33.33", "本金 33.33", "本金 33.34 + 利息 2.00"}},
        {"first", "rnd", {35.33, 33.33, 33.34}, {"本金 33.33 + 利息 2.00", "本金 33.33", "本金 33.34"}},
        {"ave", "weekly", {0, 0, 0}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        const auto bills = generatePlanBills(planOf(100, 2, 3, c.feetype, c.lefttype, start));
        ASSERT_EQ(bills.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(bills[i].money, c.money[i]) << c.feetype << " " << c.lefttype << " " << i;
            EXPECT_EQ(bills[i].descinfo.value_or(QString()), c.desc[i]) << c.feetype << " " << c.lefttype << " " << i;
            EXPECT_EQ(bills[i].type, 0);
            EXPECT_EQ(bills[i].remark, QStringLiteral("Phone"));
        }
    }
}

TEST(InstallmentPlanBills, PreviewStopsAtOneHundredTwentyPeriods) {
    const auto bills =
        generatePlanBills(planOf(1500, 0, 150, "ave", "first", QDateTime(QDate(2024, 1, 1), QTime(9, 0))));
    EXPECT_EQ(bills.size(), kMaxPreviewBills);
    // 1500 over 150 is 10, so the split uses all 150 periods even though fewer are shown; divided
    // by the capped number, the amount would be higher.
    EXPECT_DOUBLE_EQ(bills.last().money, 10);
    EXPECT_TRUE(generatePlanBills(planOf(100, 0, 0, "ave", "first", QDateTime::currentDateTime())).isEmpty());
}

TEST(InstallmentNextDate, RepaymentDayClampsToTheMonth) {
    testenv::ScopedTz zone("Europe/Berlin");
    const QDateTime start31(QDate(2024, 12, 31), QTime(10, 0));
    struct Case {
        QDateTime start;
        QDateTime now;
        QDate next;
    };
    // These results follow from comparing day numbers before clamping. On 28 February, 28 is below
    // 31, so the date stays in this month and is today. On 31 March it is not below, so 30 April
    // is next. For a start still ahead, the answer is the month after the start.
    const Case cases[] = {
        {start31, QDateTime(QDate(2025, 2, 15), QTime(12, 0)), QDate(2025, 2, 28)},
        {start31, QDateTime(QDate(2025, 3, 31), QTime(12, 0)), QDate(2025, 4, 30)},
        {start31, QDateTime(QDate(2025, 2, 28), QTime(12, 0)), QDate(2025, 2, 28)},
        {start31, QDateTime(QDate(2025, 12, 20), QTime(12, 0)), QDate(2025, 12, 31)},
        {QDateTime(QDate(2026, 3, 10), QTime(9, 0)), QDateTime(QDate(2025, 1, 1), QTime(9, 0)), QDate(2026, 4, 10)},
    };
    for (const Case& c : cases) {
        const QDateTime next = getInstallmentNextRepeatDate(c.start.toSecsSinceEpoch(), c.now);
        EXPECT_EQ(next, c.next.startOfDay()) << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST(InstallmentExecutedPeriods, CountsPeriodDatesBeforeToday) {
    struct Case {
        QDate start;
        QDate today;
        int count;
    };
    // A date that falls on today is not counted: 15 March to 15 May gives March and April. 30
    // January to 31 March counts 30 January, 29 February and 30 March. From 29 February 2024 the
    // twelfth date is 29 January 2025, and the clamped 28 February is today.
    const Case cases[] = {
        {QDate(2025, 3, 15), QDate(2025, 5, 15), 2},  {QDate(2025, 3, 2), QDate(2025, 3, 31), 1},
        {QDate(2025, 2, 1), QDate(2025, 3, 31), 2},   {QDate(2024, 1, 30), QDate(2024, 3, 31), 3},
        {QDate(2024, 2, 29), QDate(2025, 2, 28), 12}, {QDate(2025, 3, 31), QDate(2025, 3, 31), 0},
        {QDate(2025, 4, 1), QDate(2025, 3, 31), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(executedPeriods(c.start, c.today), c.count) << c.start.toString().toStdString();
}
