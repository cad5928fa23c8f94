/*
 * Holds statistics summed by the database to the same figures added up bill by bill, first for
 * BillDao::statByTime, then for LocalStatHelper with its rows by time, category and member. Seeded
 * random bills are saved, results are flattened by the describe functions into lines of text, and
 * the lines are compared, so a failure names the figure that differs. Later tests check that
 * LocalStatTally agrees for shuffled bills, that forEachByTime streams the bills listByTime
 * returns, and that a visitor's exception leaves the connection usable. Tests that fix the Clock
 * reset it at their end.
 */
#include "db_fixture.h"
#include "support/scoped_tz.h"

#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/value_filters.h"
#include "bean/stat/bill_stat_item.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "logic/statistics/local_stat_engine.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QRandomGenerator>
#include <sqlite3.h>

#include <random>
#include <stdexcept>

namespace bill_stats_test {

// Every amount and counter of a set, named, amounts to the cent.
QStringList describe(const StatSet& s) {
    QStringList out;
    const auto money = [&](const char* name, double v) {
        // Adding 0.0 turns a negative zero into a plain one, so -0.00 and 0.00 give the same line.
        // Rounding to the cent drops the tiny differences left by adding the same doubles in
        // another order.
        out << QString("%1=%2").arg(name, QString::number(Decimal::round2(v) + 0.0, 'f', 2));
    };
    const auto count = [&](const char* name, int v) { out << QString("%1=%2").arg(name).arg(v); };
// #f makes the field name the label, so label and value cannot drift apart. A field added to
// StatSet has to be listed here as well, or the comparisons do not see it.
#define ZV_MONEY(f) money(#f, s.f)
#define ZV_COUNT(f) count(#f, s.f)
    ZV_MONEY(incomeIn);
    ZV_MONEY(baoxiaoIn);
    ZV_MONEY(refundIn);
    ZV_MONEY(transferIn);
    ZV_MONEY(creditHuanKuanIn);
    ZV_MONEY(zhaiwuShouKuanIn);
    ZV_MONEY(zhaiwuLixiInflow);
    ZV_MONEY(pureIncome);
    ZV_MONEY(baoxiaoIncome);
    ZV_MONEY(refundIncome);
    ZV_MONEY(refundSpend);
    ZV_MONEY(zhaiwuDebtIn);
    ZV_MONEY(zhaiwuLixiIncome);
    ZV_MONEY(spendOut);
    ZV_MONEY(baoxiaoOut);
    ZV_MONEY(transferOut);
    ZV_MONEY(transferFeeOut);
    ZV_MONEY(creditHuanKuanOut);
    ZV_MONEY(zhaiwuLoanOut);
    ZV_MONEY(zhaiwuHuanKuanOut);
    ZV_MONEY(zhaiwuLixiOutflow);
    ZV_MONEY(pureSpend);
    ZV_MONEY(baoxiaoSpend);
    ZV_MONEY(transferFee);
    ZV_MONEY(zhaiwuLixiSpend);
    ZV_MONEY(totalBaoXiao);
    ZV_MONEY(notBaoXiao);
    ZV_MONEY(hasBaoXiao);
    ZV_MONEY(baoxiaoWithRefund);
    ZV_MONEY(transfer);
    ZV_COUNT(transferCount);
    ZV_MONEY(creditHuanKuan);
    ZV_COUNT(creditHuanKuanCount);
    ZV_COUNT(spendCount);
    ZV_COUNT(incomeCount);
    ZV_COUNT(totalBaoXiaoCount);
    ZV_COUNT(notBaoXiaoCount);
    ZV_MONEY(coupon);
    ZV_MONEY(edBaoxiao);
    ZV_MONEY(refund);
    ZV_COUNT(refundCount);
    ZV_MONEY(totalFlagBoth);
    ZV_MONEY(totalFlagNotBudget);
    ZV_MONEY(totalFlagNotCount);
    ZV_COUNT(imageCount);
#undef ZV_MONEY
#undef ZV_COUNT
    money("totalIncome", s.totalIncome());
    money("totalSpend", s.totalSpend());
    return out;
}

QStringList describe(const BillStats& st) {
    QStringList out = describe(st.total);
    out << QString("bills=%1").arg(st.bills)
        << QString("flaggedNotBudget=%1").arg(QString::number(Decimal::round2(st.flaggedNotBudget), 'f', 2));
    // The categories are described in the order they come, so a different order fails as well. An
    // id whose category is not stored shows as in [0/8 cat=-], and a missing id as none.
    for (const BillCategorySum& g : st.categories) {
        const QString head = QString("[%1/%2 cat=%3] ")
                                 .arg(g.type)
                                 .arg(g.cateid ? QString::number(*g.cateid) : QString("none"))
                                 .arg(g.category ? g.category->name.value_or("?") : QString("-"));
        out << head + QString("bills=%1 booked=%2/%3 use=%4/%5")
                          .arg(g.bills)
                          .arg(QString::number(Decimal::round2(g.booked) + 0.0, 'f', 2))
                          .arg(g.bookedCount)
                          .arg(QString::number(Decimal::round2(g.spendUse) + 0.0, 'f', 2))
                          .arg(g.spendUseCount);
        for (const QString& line : describe(g.statSet))
            out << head + line;
    }
    return out;
}

Category cate(qint64 id, qint64 parent = -1) {
    Category c(QString("c%1").arg(id), 0);
    c.id = id;
    c.parentId = parent;
    c.level = parent == -1 ? 1 : 2;
    c.bookId = -1;
    c.userid = "u1";
    return c;
}

// A few thousand bills of every kind the statistics meet.
QList<Bill> randomBills(int n) {
    // Fixed seeds give the same bills on each run. Draws from more do not move the sequence of
    // rng, so changing what more decides leaves the amounts, times and types as they were.
    QRandomGenerator rng(20240601);
    QRandomGenerator more(7);
    // A value listed more often is drawn more often: type 0 has 4 of the 14 places.
    const int types[] = {0, 0, 0, 0, 1, 1, 2, 3, 5, 10, 11, 4, 20, 21};
    QList<Bill> out;
    QList<qint64> refunds;
    QList<qint64> records;
    for (int i = 0; i < n; ++i) {
        Bill b;
        // The steps of 4096 keep ids unique while n is at most 4096: a draw of 2 at i = 5 gives
        // 1000 + 8192 + 5 = 9197. The cast is needed because the product can pass 4 billion. No id
        // falls below 1000, which leaves 999 free for a link to no bill.
        b.id = 1000 + qint64(rng.bounded(1000000)) * 4096 + i; // unique, not in time order
        b.userid = rng.bounded(6) == 0 ? QString("u2") : QString("u1");
        b.bookId = rng.bounded(5) == 0 ? 7 : -1;
        // Spread over 400 days from 14 November 2023 (UTC), which takes in the months of 2024 that
        // the filters below ask for.
        b.time = 1'700'000'000 + qint64(rng.bounded(400 * 86400));
        b.type = types[rng.bounded(int(std::size(types)))];
        const quint32 status = rng.bounded(10);
        b.status = status == 0 ? 0 : (status < 3 ? 2 : 1);
        const quint32 kind = rng.bounded(20);
        b.money = kind == 0   ? -double(rng.bounded(5000)) / 100.0
                  : kind == 1 ? double(rng.bounded(10000)) / 100.0 + 0.004 // parts of a cent that never tie
                  : kind == 2 ? 0.0
                              : double(rng.bounded(50000)) / 100.0;
        // The upper bound is excluded, so the ids run from 1 to 8, and 8 has no stored category.
        // About one bill in eight gets no category.
        if (b.type != 2 && b.type != 3 && rng.bounded(8) != 0) b.cateid = rng.bounded(1, 9);
        if (b.type == 2 || b.type == 3) {
            // Accounts 1 to 3 on one side and 4 to 6 on the other, so the two sides never name the
            // same account.
            b.fromid = rng.bounded(1, 4);
            b.targetid = rng.bounded(4, 7);
            const quint32 fee = rng.bounded(4);
            if (fee == 1) b.ensureExtra().transfee = 2;
            if (fee == 2) b.ensureExtra().transfee = -1.5;
        } else {
            b.assetid = rng.bounded(1, 7);
        }
        if (rng.bounded(12) == 0) b.setFlag(int(rng.bounded(1, 4)));
        if (rng.bounded(15) == 0) {
            CurrencyExtra c;
            c.srcSymbol = rng.bounded(2) ? QString("USD") : QString("CNY");
            c.srcValue = double(rng.bounded(10000)) / 100.0;
            c.baseSymbol = QString("CNY");
            c.baseValue = b.money;
            c.targetSymbol = QString("USD");
            c.targetValue = c.srcValue;
            b.setCurrencyExtra(c);
        }
        if (rng.bounded(25) == 0) b.images = QStringList{"a.jpg", "b.jpg"};
        if (rng.bounded(30) == 0) b.ensureExtra().tagIDs = QStringList{"t1"};
        // Named and unnamed members, a third book and an orphan sub-category.
        const quint32 who = more.bounded(10);
        if (who == 0) b.userid = "u3";
        // u2 appears as Bob, as Bobby and without a name, so a member row can show which bill its
        // name was taken from, and both ways of summing must pick the same.
        if (b.userid == "u1" && more.bounded(3) == 0) b.setUserName(QString("Ann"));
        if (b.userid == "u2" && more.bounded(2) == 0)
            b.setUserName(more.bounded(2) ? QString("Bob") : QString("Bobby"));
        if (more.bounded(6) == 0) b.bookId = 8;
        if (b.cateid && more.bounded(20) == 0) b.cateid = 9;
        // The ids are kept for the second loop, since a bill can link to one generated after it.
        // They are taken whatever the user, book or status, so a link may lead to a deleted bill
        // or into another book.
        if (b.type == Bill::Refund) refunds << b.id;
        if (b.type == Bill::BaoxiaoRecord) records << b.id;
        out << b;
    }
    // Links: spends and reimbursable spends refunded, reimbursable spends reimbursed (some by the
    // older mark only), some links to bills that do not exist.
    for (Bill& b : out) {
        if ((b.type == 0 || b.type == 5 || b.type == 1) && !refunds.isEmpty() && rng.bounded(6) == 0) {
            IdAmountMap rf;
            rf << qMakePair(refunds[rng.bounded(int(refunds.size()))], 1.0);
            if (rng.bounded(3) == 0) rf << qMakePair(qint64(999), 1.0);
            b.ensureExtra().rfds = rf;
        }
        if (b.type == 5 && !records.isEmpty()) {
            // About a third get a link to a record, a third only the mark, and a third neither.
            const quint32 r = rng.bounded(3);
            if (r == 0) {
                IdAmountMap bx;
                bx << qMakePair(records[rng.bounded(int(records.size()))], 1.0);
                b.ensureExtra().bxs = bx;
            } else if (r == 1) {
                b.ensureExtra().baoxiaoed = 1;
            }
        }
    }
    return out;
}

QStringList describeCategories(const QString& head, const QList<CategoryStat>& rows) {
    QStringList out;
    for (const CategoryStat& r : rows) {
        // -9 stands for a value that is not set; -1 would not do, since cate() uses it as the
        // parent of a top category.
        const Category* c = r.category.get();
        const QString row = head + QString("[%1 %2 type=%3 level=%4 parent=%5 special=%6 self=%7] ")
                                       .arg(c ? QString::number(c->id.value_or(-9)) : QString("-"))
                                       .arg(c ? c->name.value_or("?") : QString("-"))
                                       .arg(c ? c->type : -9)
                                       .arg(c ? c->level.value_or(-9) : -9)
                                       .arg(c ? c->parentId.value_or(-9) : -9)
                                       .arg(c && c->isSpecialType)
                                       .arg(QString::number(Decimal::round2(r.selfValue) + 0.0, 'f', 2));
        for (const QString& line : describe(r.statSet))
            out << row + line;
        // Sub rows carry the head of their parent in front, so the same category under another
        // parent gives other lines.
        if (r.subList) out << describeCategories(row + "sub ", *r.subList);
    }
    return out;
}

// Every row, sum, count, title, order and name of a result.
QStringList describe(const TimeRangeStatistics& st) {
    QStringList out = describe(st.statSet);
    out << QString("bills=%1").arg(st.billCount) << "currencies=" + st.currencies.join(',');
    // A missing list is written out as such, which tells it from an empty one that adds no line.
    if (st.timeGroupStats) {
        for (const auto& row : *st.timeGroupStats) {
            QString head;
            if (auto* d = dynamic_cast<const DayStat*>(row.get()))
                head = QString("[day %1 %2").arg(d->title).arg(d->time);
            else if (auto* m = dynamic_cast<const MonthStat*>(row.get()))
                head = QString("[month %1 %2-%3").arg(m->title).arg(m->year).arg(m->month);
            else if (auto* y = dynamic_cast<const YearStat*>(row.get()))
                head = QString("[year %1 %2").arg(y->title).arg(y->year);
            head += QString(" avg=%1/%2] ").arg(row->isAverage).arg(row->averageCount);
            for (const QString& line : describe(row->statSet))
                out << head + line;
        }
    } else {
        out << "no time rows";
    }
    for (const auto* list : {&st.spendCateStats, &st.incomeCateStats}) {
        out << (list == &st.spendCateStats ? "spend:" : "income:");
        if (*list) out << describeCategories({}, **list);
    }
    if (st.memberStats) {
        for (const MemberStat& m : *st.memberStats)
            for (const QString& line : describe(m.statSet))
                out << QString("[member %1 %2] ").arg(m.userid, m.userName) + line;
    }
    return out;
}

// The lines where two descriptions part, for a short failure message.
std::string firstDifferences(const QStringList& a, const QStringList& b) {
    std::string out;
    int shown = 0;
    // value(i) gives an empty string past the end, so the extra lines of the longer list are shown
    // too. The cap of 6 matters when one line is missing: the lines after it are shifted and
    // nearly all of them could differ.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()) && shown < 6; ++i) {
        if (a.value(i) == b.value(i)) continue;
        out += "\n  " + a.value(i).toStdString() + "\n  " + b.value(i).toStdString();
        ++shown;
    }
    return out;
}

class BillStatsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        userId = "u1";
        // Category 8 is not stored; 4 and 5 are sub-categories; 9 is one whose parent is gone.
        CategoryDao().saveAll({cate(1), cate(2), cate(3), cate(4, 1), cate(5, 2), cate(6), cate(7), cate(9, 99)});
    }
    BillDao dao;
};

TEST_F(BillStatsTest, DatabaseSumsGiveTheSameSetsAsEveryBillOneByOne) {
    dao.saveAll(randomBills(4000));
    // Both the bills that meet plainBillCondition and those that do not must be there in number.
    // With either kind missing, the comparisons below would leave it untested.
    ASSERT_GT(count("SELECT count(*) FROM user_bill WHERE " + BillDao::plainBillCondition()), 1000);
    ASSERT_GT(count("SELECT count(*) FROM user_bill WHERE NOT " + BillDao::plainBillCondition()), 1000);
    const qint64 from = 1'700'000'000;
    // 4'000'000'000 lies behind the latest time randomBills can give, which is below
    // 1'734'560'000, so these cases take in the whole time span.
    const struct {
        const char* name;
        QList<qint64> books;
        qint64 start, end;
        BillStatOptions options;
    } cases[] = {
        {"all time, local book", {-1}, 0, 4'000'000'000, {}},
        {"a month", {-1}, from + 30 * 86400, from + 61 * 86400 - 1, {}},
        {"two books", {-1, 7}, from, from + 200 * 86400, {}},
        {"budget", {-1}, from, from + 400 * 86400, {.forBudget = true}},
        {"entered in the base currency", {-1}, 0, 4'000'000'000, {.currency = QString("CNY")}},
        {"entered in another currency", {-1}, 0, 4'000'000'000, {.currency = QString("USD")}},
        {"converted", {-1, 7}, 0, 4'000'000'000, {.convertCurrency = QString("USD")}},
        {"one member of a shared book", {7}, 0, 4'000'000'000, {.memberId = QString("u2")}},
    };
    for (const auto& c : cases) {
        // Only sqlSums differs between the two calls, so a difference in the result comes from the
        // way of summing.
        BillStatOptions perBill = c.options;
        perBill.sqlSums = false;
        const BillStats sql = dao.statByTime("u1", c.books, c.start, c.end, c.options);
        const BillStats each = dao.statByTime("u1", c.books, c.start, c.end, perBill);
        EXPECT_GT(sql.bills, 0) << c.name;
        EXPECT_EQ(describe(sql), describe(each)) << c.name;

        // And the one-by-one sums are those of the bill list.
        StatSet listed;
        // The list is narrowed by currency and member alone; forBudget and convertCurrency act on
        // each bill in fromBill2. copy has to add to what listed already holds, or only the last
        // bill would count.
        for (const Bill& b : dao.listByTime("u1", c.books, c.start, c.end,
                                            {.currency = c.options.currency, .memberId = c.options.memberId}))
            listed.copy(BillStatItem::fromBill2(b, c.options.forBudget, {.convertCurrency = c.options.convertCurrency})
                            .statSet);
        EXPECT_EQ(describe(each.total), describe(listed)) << c.name;
    }
}

// Category ids on both sides of the small ids the database sums keep in a table, stored or not.
TEST_F(BillStatsTest, DatabaseSumsOfLargeAndNegativeCategoryIdsAreThoseOfEachBill) {
    CategoryDao().saveAll({cate(1023), cate(1024), cate(7'000'000'000)});
    const qint64 ids[] = {-3, 0, 1, 1023, 1024, 1025, 7'000'000'000, -9'000'000'000};
    QList<Bill> bills;
    for (int i = 0; i < 64; ++i) {
        Bill b;
        b.id = 100 + i;
        b.userid = "u1";
        b.bookId = -1;
        b.time = 1'700'000'000 + i;
        b.status = 1;
        b.type = i % 4;
        // Amounts lie between -1.00 and 3.99: i = 14 gives 518 % 500 - 100 = -82, so -0.82, and i
        // = 27 gives 3.99.
        b.money = double((i * 37) % 500 - 100) / 100.0;
        // Each id goes to seven bills, because the eight values of i divisible by 9 skip each
        // place in ids once. 1, 1023, 1024 and 7'000'000'000 are stored as categories, the other
        // four are not.
        if (i % 9 != 0) b.cateid = ids[i % std::size(ids)];
        bills << b;
    }
    dao.saveAll(bills);
    // Were one of them not plain, its id might be summed bill by bill, and the database sums for
    // it would go untested.
    ASSERT_EQ(count("SELECT count(*) FROM user_bill WHERE " + BillDao::plainBillCondition()), 64);
    const BillStats sql = dao.statByTime("u1", {-1}, 0, 4'000'000'000);
    const BillStats each = dao.statByTime("u1", {-1}, 0, 4'000'000'000, {.sqlSums = false});
    EXPECT_EQ(sql.bills, 64);
    EXPECT_EQ(describe(sql), describe(each));
}

TEST_F(BillStatsTest, StatisticsFromDatabaseSumsEqualTheWalkOverTheListedBills) {
    // Berlin skips an hour on 31 March 2024, a day inside several of the periods below, and
    // Shanghai does not. Steps of 86400 seconds would put bills near midnight on the wrong day
    // there.
    for (const char* tz : {"Europe/Berlin", "Asia/Shanghai"}) {
        testenv::ScopedTz zone(tz);
        dao.saveAll(randomBills(4000));
        // Set after the zone switch, because this local noon is 10:00 UTC in Berlin and 04:00 UTC
        // in Shanghai. With the real clock, figures that depend on today could change from run to
        // run.
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
        Book local(-1, "u1"), shared(7, "u1"), m15(8, "u1");
        m15.config = BookConfig(QString("m15"));
        const QDate from(2024, 3, 30);
        // The cases count both end days: from.addDays(364) is the 365th day, so the two range
        // cases stand one day apart.
        const auto range = [](QDate a, QDate b) {
            DateFilter f;
            f.setTimeRangeFilter(a.startOfDay(), b.startOfDay());
            return f;
        };
        const struct {
            const char* name;
            QList<Book> books;
            DateFilter period;
            QStringList members;
            QString currency;
        } cases[] = {
            {"a month", {local}, DateFilter::newMonthFilter({.month = 3, .year = 2024}), {}, {}},
            {"a month of a book from the 15th", {m15}, DateFilter::newMonthFilter({.month = 5, .year = 2024}), {}, {}},
            {"a year", {local}, DateFilter::newYearFilter(2024), {}, {}},
            {"all time", {local}, DateFilter::newAllFilter(), {}, {}},
            {"365 days", {local}, range(from, from.addDays(364)), {}, {}},
            {"366 days", {local}, range(from, from.addDays(365)), {}, {}},
            {"two books", {local, shared}, DateFilter::newYearFilter(2024), {}, {}},
            {"three books, all time", {local, shared, m15}, DateFilter::newAllFilter(), {}, {}},
            {"members", {shared, m15}, DateFilter::newAllFilter(), {"u2", "u3"}, {}},
            {"members of a month", {shared}, DateFilter::newMonthFilter({.month = 4, .year = 2024}), {"u1", "u3"}, {}},
            {"another currency", {local, shared}, DateFilter::newAllFilter(), {}, "USD"},
            {"the base currency", {local, shared}, DateFilter::newYearFilter(2024), {}, "CNY"},
            {"members and a currency", {shared}, DateFilter::newAllFilter(), {"u2"}, "USD"},
        };
        LocalStatHelper engine;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tz) + ": " + c.name);
            BookFilter books;
            books.addAll(c.books);
            BookMemberFilter members;
            for (const QString& m : c.members)
                members.addMember(BookMember(c.books.first().bookid, std::nullopt, m));
            CurrencyFilter currency(c.currency);
            // The list holds bare pointers to locals of this round. That works because waitFor
            // blocks until the task is done, so the filters outlive it. A currency that is not set
            // leaves its place null.
            const QList<const FilterBase*> filters{nullptr, &books, &c.period, &members,
                                                   c.currency.isEmpty() ? nullptr : &currency};
            const TimeRangeStatistics sql = QCoro::waitFor(engine.stat(filters));
            const TimeRangeStatistics walked = QCoro::waitFor(engine.stat(filters, {.sqlSums = false}));
            EXPECT_GT(sql.billCount, 0);
            EXPECT_EQ(describe(sql), describe(walked)) << firstDifferences(describe(sql), describe(walked));

            // The walk is processStat over listByTime's bills with the same row filter.
            const QString target = c.currency.isEmpty() ? QString("CNY") : c.currency;
            const std::optional<BookConfig> config = books.getBookConfig();
            const QList<qint64> r = BookConfig::getTimeRangeByDateFilter(c.period, config ? &*config : nullptr);
            QList<qint64> ids;
            for (const Book& b : c.books)
                ids << b.bookid;
            BillDao::TimeOptions o;
            // Members come before currency: with both given, the rows are narrowed by member
            // alone, and USD acts only as the target of processStat.
            if (!c.members.isEmpty())
                o.memberIds = c.members;
            else if (!c.currency.isEmpty())
                o.currency = c.currency;
            const QList<Bill> listed = dao.listByTime("u1", ids, r[0], r[1], o);
            TimeRangeStatistics direct = QCoro::waitFor(engine.processStat(listed, &books, target, c.period));
            // describe prints the currencies too; taken over from walked, they leave the sums and
            // rows to be compared.
            direct.currencies = walked.currencies;
            EXPECT_EQ(describe(direct), describe(walked)) << firstDifferences(describe(direct), describe(walked));
        }
        // The fixed clock would otherwise last into later tests. The checks in the loop use
        // EXPECT, which does not leave the function, so this line is reached after a failed case
        // too.
        Clock::reset();
        db().execute("DELETE FROM user_bill");
    }
}

TEST_F(BillStatsTest, ATallyOfBillsInAnyOrderGivesTheStatisticsOfTheWholeList) {
    dao.saveAll(randomBills(3000));
    Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    Book local(-1, "u1");
    BookFilter books;
    books.addAll({local});
    LocalStatHelper engine;
    const struct {
        const char* name;
        DateFilter period;
    } cases[] = {{"a month", DateFilter::newMonthFilter({.month = 3, .year = 2024})},
                 {"a year", DateFilter::newYearFilter(2024)},
                 {"all time", DateFilter::newAllFilter()}};
    for (const auto& [name, period] : cases) {
        SCOPED_TRACE(name);
        const QList<qint64> r = BookConfig::getTimeRangeByDateFilter(period, nullptr);
        const QList<Bill> listed = dao.listByTime("u1", {-1}, r[0], r[1]);
        ASSERT_GT(listed.size(), 10);
        const TimeRangeStatistics whole = QCoro::waitFor(engine.processStat(listed, &books, "CNY", period));

        // All but the last few in a shuffled order, then those one by one, as saves bring them.
        QList<Bill> shuffled = listed;
        // A fixed seed keeps a failure repeatable.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
        LocalStatTally tally(&books, "CNY", period);
        // With 13 bills this adds 0 to 9, and the loop further down adds 10 to 12. result() is
        // called in between, so asking for a result must leave the tally able to take more bills.
        for (qsizetype i = 0; i + 3 < shuffled.size(); ++i)
            tally.add(shuffled[i]);
        (void)tally.result();
        for (qsizetype i = std::max<qsizetype>(0, shuffled.size() - 3); i < shuffled.size(); ++i)
            tally.add(shuffled[i]);
        const TimeRangeStatistics added = tally.result();
        EXPECT_EQ(describe(added), describe(whole)) << firstDifferences(describe(added), describe(whole));
    }
    Clock::reset();
}

TEST_F(BillStatsTest, StreamedBillsAreTheListedBillsWithTheirLinks) {
    dao.saveAll(randomBills(1500));
    // A list that is not set reads null and an empty one reads as nothing, so the two are told
    // apart. Three decimals keep an amount such as 12.344 distinct from 12.34.
    const auto summary = [](const Bill& b) {
        QStringList parts{QString::number(b.id), b.category ? b.category->name.value_or("?") : QString("-"),
                          b.parentCategory() ? b.parentCategory()->name.value_or("?") : QString("-")};
        for (const auto* list : {&b.refundBills(), &b.baoxiaoBills()}) {
            QStringList ids;
            if (*list) {
                for (const Bill& s : **list)
                    ids << QString::number(s.id);
            } else {
                ids << "null";
            }
            parts << ids.join('+');
        }
        parts << QString::number(b.tagList() ? b.tagList()->size() : -1) << QString::number(b.money, 'f', 3)
              << (b.extra ? QString::number(b.extra->flag) : QString("no extra"));
        return parts.join(' ');
    };
    for (const bool parents : {false, true}) {
        const BillDao::TimeOptions options{.loadParentCategory = parents};
        QStringList listed;
        for (const Bill& b : dao.listByTime("u1", {-1}, 0, 4'000'000'000, options))
            listed << summary(b);
        QStringList streamed;
        dao.forEachByTime("u1", {-1}, 0, 4'000'000'000, options, [&](const Bill& b) { streamed << summary(b); });
        EXPECT_EQ(streamed, listed);
    }
    // Without the linked bills: the same bills, each with neither list.
    QStringList listed, streamed;
    // Copied by value, since both linked lists are taken off. The expected lines then read null
    // twice, so a stream without linked bills must leave the lists unset, not empty.
    for (Bill b : dao.listByTime("u1", {-1}, 0, 4'000'000'000, {.loadParentCategory = true})) {
        b.editSide().refundBills.reset();
        b.editSide().baoxiaoBills.reset();
        listed << summary(b);
    }
    dao.forEachByTime("u1", {-1}, 0, 4'000'000'000, {.loadParentCategory = true, .loadLinkedBills = false},
                      [&](const Bill& b) { streamed << summary(b); });
    EXPECT_EQ(streamed, listed);
}

TEST_F(BillStatsTest, AVisitorThatThrowsEndsTheReadAndLeavesNoStatementRunning) {
    QList<Bill> bills;
    for (int i = 1; i <= 10; ++i) {
        Bill b;
        b.id = i;
        b.userid = "u1";
        b.time = 100 + i;
        b.status = 1;
        b.money = i;
        bills << b;
    }
    dao.saveAll(bills);
    int seen = 0;
    // The exception has to come out of forEachByTime with its type kept, and the count of 3 below
    // shows that no bill is visited after it.
    EXPECT_THROW(dao.forEachByTime("u1", {-1}, 0, 1000, {},
                                   [&](const Bill&) {
                                       if (++seen == 3) throw std::runtime_error("stop");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(seen, 3);
    // Walks the prepared statements of the connection. A busy one has been stepped but neither
    // finished nor reset, and would keep its read open.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db().handle(), nullptr); s; s = sqlite3_next_stmt(db().handle(), s))
        EXPECT_FALSE(sqlite3_stmt_busy(s)) << sqlite3_sql(s);

    // The connection is usable: a write commits and the next read sees every bill.
    bills.first().money = 50;
    dao.saveAll({bills.first()});
    seen = 0;
    double sum = 0;
    dao.forEachByTime("u1", {-1}, 0, 1000, {}, [&](const Bill& b) {
        ++seen;
        sum += b.money;
    });
    EXPECT_EQ(seen, 10);
    // 1 + 2 + ... + 10 is 55; with 50 in place of 1 it is 104. Whole numbers of this size are
    // exact in a double, so plain equality works.
    EXPECT_EQ(sum, 104);
}

} // namespace bill_stats_test
