/*
 * Checks the statistics computed on the device from bills: rows per day, month or year with their
 * average, totals per category, and the split by member and currency. Most tests store bills, fix
 * the clock, and pass book, period, member and currency filters to the engine; one hands its bills
 * over directly. Results are flattened to short strings so that titles, amounts and order can be
 * compared at once. Time zone and clock are part of the input here, because day boundaries and the
 * length of a running period depend on them.
 */
#include "db_fixture.h"
#include "support/scoped_tz.h"

#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/value_filters.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "logic/statistics/local_stat_engine.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

#include <qcoro/qcorotask.h>

namespace local_stat_engine_test {

// Local time, so the result depends on the time zone in force at the call. The default of noon
// stays clear of midnight and of clock changes.
qint64 at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

// The id counter is static and keeps rising across tests, so two bills never share an id.
Bill bill(int type, double money, qint64 time, std::optional<qint64> cateid = std::nullopt, QString user = "u1") {
    static qint64 nextId = 5000;
    Bill b;
    b.id = ++nextId;
    b.type = type;
    b.money = money;
    b.time = time;
    b.cateid = cateid;
    b.userid = std::move(user);
    b.status = 1;
    return b;
}

// A parent of -1 gives a first-level category, anything else a sub-category of level 2. The type
// is 0 for spending and 1 for income.
Category cate(qint64 id, int type = 0, qint64 parent = -1) {
    Category c(QString("c%1").arg(id), type);
    c.id = id;
    c.parentId = parent;
    c.level = parent == -1 ? 1 : 2;
    c.bookId = -1;
    c.userid = "u1";
    return c;
}

// Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0.00".
QString money(double v) { return QString::number(Decimal::round2(v) + 0.0, 'f', 2); }

// Renders each row as title, spend and income, for example "2024-03-30 31.00 0.00". An average row
// reads "avg/31 2.00 2.00", where 31 is the number it was divided by. The result is empty if the
// engine gave no time rows.
QStringList timeRows(const TimeRangeStatistics& st) {
    QStringList out;
    if (!st.timeGroupStats) return out;
    for (const auto& r : *st.timeGroupStats) {
        QString title;
        // The row's class tells the grain: a day gives a full date, a month gives "2024-7" without
        // padding, a year just its number. A change of grain thus shows up in the titles.
        if (auto* d = dynamic_cast<const DayStat*>(r.get()))
            title = d->isAverage ? "avg" : date_utils::time2Date(d->time);
        if (auto* m = dynamic_cast<const MonthStat*>(r.get()))
            title = m->isAverage ? "avg" : QString("%1-%2").arg(m->year).arg(m->month);
        if (auto* y = dynamic_cast<const YearStat*>(r.get())) title = y->isAverage ? "avg" : QString::number(y->year);
        out << title + (r->isAverage ? QString("/%1").arg(r->averageCount) : QString()) + " " +
                   money(r->statSet.totalSpend()) + " " + money(r->statSet.totalIncome());
    }
    return out;
}

// A row without a category shows "-", one whose category has no name shows "?".
QStringList cateRows(const std::optional<QList<CategoryStat>>& rows) {
    QStringList out;
    if (!rows) return out;
    for (const CategoryStat& r : *rows)
        out << QString("%1 %2").arg(r.category ? r.category->name.value_or("?") : QString("-"), money(r.getValue()));
    return out;
}

} // namespace local_stat_engine_test

using namespace local_stat_engine_test;

class LocalStatEngineTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        userId = "u1";
        // Category 3 is for income, 4 is a child of 1, and 5 points to a parent 77 that is never
        // stored.
        CategoryDao().saveAll({cate(1), cate(2), cate(3, 1), cate(4, 0, 1), cate(5, 0, 77)});
    }
    void TearDown() override {
        // Tests fix the clock for the whole process, so it must run freely again before the next
        // one.
        Clock::reset();
        DbTest::TearDown();
    }
    TimeRangeStatistics statOf(const DateFilter& period, QList<Book> books = {Book(-1, "u1")},
                               const BookMemberFilter* members = nullptr, const CurrencyFilter* currency = nullptr) {
        BookFilter filter;
        filter.addAll(books);
        // The filters are locals passed by address. That works because waitFor returns only once
        // the coroutine has finished. Members and currency may be null, and the list then holds
        // null entries.
        const TimeRangeStatistics sql = QCoro::waitFor(engine.stat({&filter, &period, members, currency}));
        return sql;
    }
    BillDao dao;
    LocalStatHelper engine;
};

TEST_F(LocalStatEngineTest, DayRowsNewestFirstAndTheAverageDividesByCalendarDays) {
    for (const char* tz : {"Europe/Berlin", "UTC"}) {
        testenv::ScopedTz zone(tz);
        // Both rounds share one database, and the timestamps from at() differ between the zones,
        // so the bills are stored anew each time.
        db().execute("DELETE FROM user_bill");
        dao.saveAll({bill(0, 10, at(2024, 3, 2)), bill(0, 21, at(2024, 3, 2, 8)), bill(0, 31, at(2024, 3, 30)),
                     bill(1, 62, at(2024, 3, 31, 23))});
        // A past month: every one of March's 31 days, also across the change to summer time.
        Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
        TimeRangeStatistics st = statOf(DateFilter::newMonthFilter({.month = 3, .year = 2024}));
        // The two bills of 2 March make one row of 10 + 21 = 31. The average divides the spend of
        // 31 + 31 = 62 and the income of 62 by 31 days, not by the three days that have bills.
        EXPECT_EQ(timeRows(st), (QStringList{"2024-03-31 0.00 62.00", "2024-03-30 31.00 0.00", "2024-03-02 31.00 0.00",
                                             "avg/31 2.00 2.00"}))
            << tz;
        // The day row's time is its newest bill's.
        EXPECT_EQ(static_cast<const DayStat*>(st.timeGroupStats->at(2).get())->time, at(2024, 3, 2)) << tz;
        // The running month: the days so far, today included.
        Clock::setFixed(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
        EXPECT_EQ(timeRows(statOf(DateFilter::newMonthFilter({.month = 3, .year = 2024}))).last(), "avg/31 2.00 2.00");
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        // Bills after today: up to the newest bill's day.
        EXPECT_EQ(timeRows(statOf(DateFilter::newMonthFilter({.month = 3, .year = 2024}))).last(), "avg/31 2.00 2.00");
        // With the late bills gone, today is the limit again: 31 spent over 10 days gives 3.10.
        db().execute("DELETE FROM user_bill WHERE time>?", {at(2024, 3, 5)});
        EXPECT_EQ(timeRows(statOf(DateFilter::newMonthFilter({.month = 3, .year = 2024}))).last(), "avg/10 3.10 0.00");
    }
}

TEST_F(LocalStatEngineTest, GrainsAndAveragesOfYearsRangesAndAllTime) {
    testenv::ScopedTz zone("Europe/Berlin");
    Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
    dao.saveAll({bill(0, 30, at(2024, 1, 5)), bill(0, 60, at(2024, 7, 5)), bill(1, 90, at(2024, 7, 9)),
                 bill(0, 12, at(2023, 2, 1)), bill(0, 8, at(2025, 3, 30))});
    // A year: one row per month with bills, averaged over those months, not over 12.
    EXPECT_EQ(timeRows(statOf(DateFilter::newYearFilter(2024))),
              (QStringList{"2024-7 60.00 90.00", "2024-1 30.00 0.00", "avg/2 45.00 45.00"}));
    // All time gives one row per year. The spend is 8 + 90 + 12 = 110, and 110 / 3 = 36.67; the
    // income is 90 / 3 = 30.
    EXPECT_EQ(timeRows(statOf(DateFilter::newAllFilter())),
              (QStringList{"2025 8.00 0.00", "2024 90.00 90.00", "2023 12.00 0.00", "avg/3 36.67 30.00"}));
    DateFilter range;
    // 2024-03-30 to 2025-03-30 are 366 calendar days, though one of them has 23 hours.
    range.setTimeRangeFilter(QDate(2024, 3, 30).startOfDay(), QDate(2025, 3, 30).startOfDay());
    // 366 days are long enough for rows per year. The January bill lies before the start, so 2024
    // has only 60, and the average is (8 + 60) / 2 = 34.
    EXPECT_EQ(timeRows(statOf(range)), (QStringList{"2025 8.00 0.00", "2024 60.00 90.00", "avg/2 34.00 45.00"}));
    // One day less, 365 in all, switches to rows per day. The range ends at the start of 30 March,
    // yet the bill at noon that day is included, so the end day counts in full.
    range.setTimeRangeFilter(QDate(2024, 3, 31).startOfDay(), QDate(2025, 3, 30).startOfDay());
    EXPECT_EQ(timeRows(statOf(range)).first(), "2025-03-30 8.00 0.00");
    // 68 / 365 = 0.186 and 90 / 365 = 0.247, rounded to two places.
    EXPECT_EQ(timeRows(statOf(range)).last(), "avg/365 0.19 0.25");
    // Only a start: no time rows, no average.
    DateFilter open;
    open.start = QDate(2024, 1, 1).startOfDay();
    const TimeRangeStatistics st = statOf(open);
    EXPECT_FALSE(st.timeGroupStats);
    // The totals are still computed without time rows: 30 + 60 + 8, leaving out the 12 from 2023.
    EXPECT_EQ(money(st.statSet.totalSpend()), "98.00");
}

TEST_F(LocalStatEngineTest, CategoriesSpecialEntriesAndOrphanParents) {
    Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    const qint64 t = at(2024, 5, 3);
    QList<Bill> bills;
    // A reimbursable spend of 100 reimbursed with 80, one of 50 reimbursed with 70.
    for (const auto& [amount, back] : {std::pair{100.0, 80.0}, std::pair{50.0, 70.0}}) {
        Bill b = bill(Bill::Baoxiao, amount, t, 2);
        Bill record = bill(Bill::BaoxiaoRecord, back, t);
        // The extra data holds the reimbursed amount under the record's id, and the record itself
        // is attached below. Records are not added to the list of bills.
        b.ensureExtra().bxs = IdAmountMap{{record.id, back}};
        b.editSide().baoxiaoBills = QList<Bill>{record};
        bills << b;
    }
    Bill fee = bill(Bill::Transfer, 100, t);
    fee.ensureExtra().transfee = 3;
    bills << fee << bill(0, 40, t, 4) << bill(0, 5, t, 1) << bill(0, 7, t, 5);
    for (Bill& b : bills) {
        // These bills do not come out of the database, so their categories have to be attached by
        // hand. The transfer has none and is skipped.
        if (!b.cateid) continue;
        if (auto c = CategoryDao().findById(*b.cateid)) b.category = std::make_shared<const Category>(*c);
    }
    BookFilter books{Book(-1, "u1")};
    const TimeRangeStatistics st = QCoro::waitFor(
        engine.processStat(bills, &books, "CNY", DateFilter::newMonthFilter({.month = 5, .year = 2024})));
    // Category 2 gets the shortfall of 20; category 1 holds its sub-category 4; 5's parent is gone.
    EXPECT_EQ(cateRows(st.spendCateStats),
              (QStringList{"c1 45.00", "c2 20.00", "77 7.00", "Fee 3.00", "Reimb. Expenses 20.00"}));
    // The second bill got back 70 for 50, and the surplus of 20 counts as income.
    EXPECT_EQ(cateRows(st.incomeCateStats), (QStringList{"Reimb. Income 20.00"}));
    const CategoryStat& c1 = st.spendCateStats->at(0);
    // selfValue leaves out the sub-categories, so it holds just the bill booked on category 1
    // itself.
    EXPECT_EQ(money(c1.selfValue), "5.00");
    ASSERT_TRUE(c1.hasSubList());
    EXPECT_EQ(c1.subList->first().category->name, "c4");
    // Index 3 is the fee row. Its category carries a reserved id and the special mark, which tell
    // it apart from the stored categories.
    const Category& special = *st.spendCateStats->at(3).category;
    EXPECT_TRUE(special.isSpecialType);
    EXPECT_EQ(special.id, LocalStatHelper::kFee);
    EXPECT_EQ(special.icon, "assets/icons/cate_special_fee.png");
    // The reimbursement records attached to two of the bills are not counted as bills of their
    // own.
    EXPECT_EQ(st.bills.size(), bills.size());
    EXPECT_EQ(st.billCount, bills.size());
}

TEST_F(LocalStatEngineTest, OnlyTransfersGiveTimeRowsButNoCategories) {
    Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    dao.saveAll({bill(Bill::Transfer, 100, at(2024, 5, 3)), bill(Bill::Transfer, 50, at(2024, 5, 4))});
    const TimeRangeStatistics st = statOf(DateFilter::newMonthFilter({.month = 5, .year = 2024}));
    EXPECT_EQ(money(st.statSet.transfer), "150.00");
    EXPECT_EQ(st.statSet.transferCount, 2);
    // The category lists are present but empty, unlike the absent ones that missing filters give
    // in the last test.
    EXPECT_TRUE(st.spendCateStats->isEmpty());
    EXPECT_TRUE(st.incomeCateStats->isEmpty());
    // A day with nothing but transfers still gets its row, with zero spend and income.
    EXPECT_EQ(timeRows(st), (QStringList{"2024-05-04 0.00 0.00", "2024-05-03 0.00 0.00", "avg/31 0.00 0.00"}));
}

TEST_F(LocalStatEngineTest, MembersCurrenciesAndBookRules) {
    Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    Bill usd = bill(0, 70, at(2024, 5, 3), 1, "u2");
    CurrencyExtra c;
    c.srcSymbol = QString("USD");
    // This bill counts as 10 when the statistics are in USD and as 70 in the base currency.
    c.srcValue = 10;
    c.baseSymbol = QString("CNY");
    c.baseValue = 70;
    usd.setCurrencyExtra(c);
    Bill named = bill(0, 5, at(2024, 5, 1), 1, "u2");
    named.setUserName(QString("Bob"));
    dao.saveAll({usd, named, bill(0, 20, at(2024, 5, 4), 1, "u3"), bill(0, 1, at(2024, 5, 20), 1, "u1")});
    Book shared(7, "u1");
    // Moves the stored bills into book 7 directly in the table, so that they belong to the shared
    // book.
    db().execute("UPDATE user_bill SET bookid=7");

    // Without members: every currency met, newest first; with a currency filter only its bills.
    CurrencyFilter dollars("USD");
    TimeRangeStatistics st =
        statOf(DateFilter::newMonthFilter({.month = 5, .year = 2024}), {shared}, nullptr, &dollars);
    // The newest bill, of 20 May, is in CNY and the USD bill is from 3 May, hence this order. The
    // list names CNY even though the filter keeps only USD bills in the total.
    EXPECT_EQ(st.currencies, (QStringList{"CNY", "USD"}));
    EXPECT_EQ(money(st.statSet.totalSpend()), "10.00");

    // Members and a currency: bills of every currency, in that currency; no currency collected.
    BookMemberFilter members;
    members.addMember(BookMember(7, std::nullopt, "u2"));
    members.addMember(BookMember(7, std::nullopt, "u3"));
    st = statOf(DateFilter::newMonthFilter({.month = 5, .year = 2024}), {shared}, &members, &dollars);
    EXPECT_TRUE(st.currencies.isEmpty());
    // 10 for the USD bill plus 5 and 20, which carry no currency data and enter with their plain
    // amounts. The 1 spent by u1 is left out, as u1 is not among the members.
    EXPECT_EQ(money(st.statSet.totalSpend()), "35.00");
    QStringList names;
    for (const MemberStat& m : *st.memberStats)
        names << m.userid + "=" + m.userName + " " + money(m.statSet.totalSpend());
    // Bob's name comes from the one bill of u2 that carries it, although u2's newer bill has none.
    // Without a name on any bill the member is shown as "None".
    EXPECT_EQ(names, (QStringList{"u2=Bob 15.00", "u3=None 20.00"}));

    // Two books of different rules: the calendar month; one book from the 15th: its own month.
    Book m15(7, "u1");
    m15.config = BookConfig(QString("m15"));
    Book plain(-1, "u1");
    // The whole of May without a currency filter: 70 + 5 + 20 + 1 = 96.
    EXPECT_EQ(money(statOf(DateFilter::newMonthFilter({.month = 5, .year = 2024}), {m15, plain}).statSet.totalSpend()),
              "96.00");
    // With the month starting on the 15th, May begins on 15 May. Only the bill of 20 May falls
    // into it.
    EXPECT_EQ(money(statOf(DateFilter::newMonthFilter({.month = 5, .year = 2024}), {m15}).statSet.totalSpend()),
              "1.00");
}

TEST_F(LocalStatEngineTest, MissingFiltersGiveAnEmptyResultAndAveragesDivideTotals) {
    BookFilter none;
    DateFilter month = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    // No filters at all, a period without a book filter, and a book filter that holds no book. All
    // three end in an empty result and not in an error.
    for (const QList<const FilterBase*>& filters :
         {QList<const FilterBase*>{}, QList<const FilterBase*>{&month}, QList<const FilterBase*>{&none, &month}}) {
        const TimeRangeStatistics st = QCoro::waitFor(engine.stat(filters));
        EXPECT_FALSE(st.timeGroupStats);
        EXPECT_FALSE(st.spendCateStats);
        EXPECT_EQ(st.billCount, 0);
    }
    StatSet total;
    total.addPureSpend(100);
    total.addPureIncome(31);
    // Dividing by zero periods gives no value at all, so callers must check the result before
    // using it.
    EXPECT_FALSE(LocalStatHelper::getAverageStatSet(total, 0));
    const StatSet avg = *LocalStatHelper::getAverageStatSet(total, 3);
    // The average is not rounded here; rounding to two places is left to whoever displays it.
    EXPECT_DOUBLE_EQ(avg.pureSpend, 100.0 / 3);
    EXPECT_DOUBLE_EQ(avg.pureIncome, 31.0 / 3);
}
