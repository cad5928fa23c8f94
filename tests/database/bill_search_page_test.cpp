#include "db_fixture.h"

#include "database/bill_dao.h"

#include <algorithm>

// A search read in pages gives the bills of the whole search, each once, in list order over
// every book, whatever the page size, however many bills share a second.
namespace bill_search_page_test {

QList<Bill> bills() {
    QList<Bill> out;
    for (int i = 1; i <= 90; ++i) {
        Bill b;
        b.id = i;
        b.userid = "u1";
        b.bookId = i % 5 == 0 ? 5 : -1;
        b.time = 1000 + (i * 7 % 23) * 10; // up to seven bills in one second, not in id order
        b.packId = i % 4 == 0 ? 300 + i % 3 : -1;
        b.status = i % 17 == 0 ? 0 : 1; // some deleted
        b.type = i % 6 == 0 ? 1 : 0;
        b.money = 1 + i % 9;
        b.remark = i % 2 ? QString("coffee %1").arg(i) : QString("tea");
        b.assetid = i % 3 == 0 ? 4 : -1;
        out << b;
    }
    return out;
}

QList<qint64> idsOf(const QList<Bill>& bills) {
    QList<qint64> out;
    for (const Bill& b : bills)
        out << b.id;
    return out;
}

// Every page of the search with this page size, joined.
QList<qint64> paged(const BillSearchQuery& q, int limit, int* pages = nullptr) {
    BillSearchCursor cursor;
    QList<qint64> out;
    int n = 0;
    for (bool more = true; more && n < 1000; ++n) {
        const BillSearchPage page = BillDao().searchPage("u1", q, cursor, limit);
        EXPECT_LE(page.bills.size(), limit);
        out += idsOf(page.bills);
        more = page.hasMore;
    }
    if (pages) *pages = n;
    return out;
}

// The whole search at once, in list order over the books.
QList<qint64> whole(const BillSearchQuery& q) {
    QList<Bill> all = BillDao().search("u1", q);
    std::stable_sort(all.begin(), all.end(), [&](const Bill& a, const Bill& b) {
        const auto ka = std::tie(a.time, a.packId, a.id);
        const auto kb = std::tie(b.time, b.packId, b.id);
        return q.newestFirst ? kb < ka : ka < kb;
    });
    return idsOf(all);
}

class BillSearchPageTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        userId = "u1";
        BillDao().saveAll(bills());
    }
};

TEST_F(BillSearchPageTest, PagesJoinToTheWholeSearchInListOrder) {
    const struct {
        const char* name;
        BillSearchQuery query;
    } cases[] = {
        {"every bill of the local book", {.bookIds = {-1}}},
        {"oldest first", {.bookIds = {-1}, .newestFirst = false}},
        {"a keyword over two books", {.keyword = "coffee", .bookIds = {-1, 5}}},
        {"two books oldest first", {.keyword = "coffee", .bookIds = {5, -1}, .newestFirst = false}},
        {"a period", {.allTime = false, .start = 1050, .end = 1150, .bookIds = {-1, 5}}},
        // The account test runs on the bills read: pages come out short, none is lost.
        {"an account", {.bookIds = {-1, 5}, .assetIds = {4}}},
        {"nothing found", {.keyword = "juice", .bookIds = {-1}}},
    };
    for (const auto& c : cases) {
        const QList<qint64> want = whole(c.query);
        ASSERT_TRUE(c.query.keyword == "juice" || want.size() > 5) << c.name;
        for (int limit : {1, 3, 7, 50, 500}) {
            int pages = 0;
            EXPECT_EQ(paged(c.query, limit, &pages), want) << c.name << ", pages of " << limit;
            EXPECT_LE(pages, 90 / limit + 2) << c.name << ", pages of " << limit;
        }
    }
}

// A page reads one statement over the bills per book and walks the search index, never the table.
TEST_F(BillSearchPageTest, EachPageIsOneIndexedStatementPerBook) {
    QStringList statements;
    db().setTrace([&](const QString& sql) {
        if (sql.contains("user_bill")) statements << sql;
    });
    for (const auto& books : {QList<qint64>{-1}, QList<qint64>{-1, 5}}) {
        BillSearchCursor cursor;
        for (int page = 0; page < 3; ++page) {
            statements.clear();
            BillDao().searchPage("u1", {.keyword = "coffee", .bookIds = books}, cursor, 4);
            EXPECT_EQ(statements.size(), books.size()) << statements.join("\n").toStdString();
            for (const QString& sql : statements) {
                QStringList plan;
                for (const auto& row : db().query("EXPLAIN QUERY PLAN " + sql))
                    plan << QString::fromStdString(row["detail"].get<std::string>());
                EXPECT_TRUE(plan.join("\n").contains("USING COVERING INDEX idx_bill_search"))
                    << plan.join("\n").toStdString();
                for (const QString& p : plan)
                    EXPECT_FALSE(p.startsWith("SCAN user_bill")) << p.toStdString();
            }
        }
    }
    db().setTrace({});
}

} // namespace bill_search_page_test
