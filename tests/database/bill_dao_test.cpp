/*
 * Checks how bills are listed, searched, synchronised, deleted and rewritten by BillDao. Tests
 * describe rows with the short struct B, make() turns them into bills, and ids() reduces a result
 * to its ids in order for comparison. Where a row must hold something a Bill would not produce,
 * such as a NULL or a malformed extra, the test writes it with SQL after saving. Several tests
 * also watch the statements or the log lines instead of the result, or compute the expected rows
 * apart from the DAO.
 */
#include "db_fixture.h"

#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"
#include "utils/clock.h"

#include <QtCore/QLoggingCategory>

namespace bill_dao_test_impl {

// Defaults describe an ordinary bill: waiting to be pushed (status 2; 1 is synced, 0 deleted
// locally), in u1's own book -1. Designated initializers must follow the order of the fields, so a
// new field belongs where its users can still name it in order.
struct B {
    qint64 id;
    qint64 time = 1000;
    int status = 2;
    int type = 0;
    qint64 book = -1;
    QString user = "u1";
    double money = 10;
    std::optional<qint64> cate;
    QString remark;
    int platform = 0;
};

Bill make(const B& b) {
    Bill bill;
    bill.id = b.id;
    bill.time = b.time;
    bill.status = b.status;
    bill.type = b.type;
    bill.bookId = b.book;
    bill.userid = b.user;
    bill.money = b.money;
    bill.cateid = b.cate;
    // An empty remark stays unset, so the column is not filled with an empty text.
    if (!b.remark.isEmpty()) bill.remark = b.remark;
    bill.platform = b.platform;
    return bill;
}

QList<qint64> ids(const QList<Bill>& bills) {
    QList<qint64> out;
    for (const Bill& b : bills)
        out << b.id;
    return out;
}

// The level follows from the parent: 1 without one, 2 below another category.
Category category(qint64 id, const QString& name, qint64 parent = -1, qint64 book = -1) {
    Category c(name, 0);
    c.id = id;
    c.parentId = parent;
    c.level = parent == -1 ? 1 : 2;
    c.bookId = book;
    c.userid = "u1";
    return c;
}

} // namespace bill_dao_test_impl

using namespace bill_dao_test_impl;

class BillDaoTest : public DbTest {
protected:
    void store(const QList<B>& bills) {
        QList<Bill> list;
        for (const B& b : bills)
            list << make(b);
        dao.saveAll(list);
    }
    BillDao dao;
};

TEST_F(BillDaoTest, LinkedBillsAreFetchedFiftyIdsPerQuery) {
    // One spend names 120 refunds that are not among the listed rows, and one that is.
    QList<Bill> bills;
    Bill spend = make({.id = 1, .time = 5000});
    IdAmountMap refunds;
    for (qint64 id = 1000; id < 1120; ++id) {
        refunds << qMakePair(id, 1.0);
        // All lie outside the listed period and belong to another user, and bill 1000 is deleted
        // as well. Links have to be followed regardless of time, owner and status.
        Bill r = make({.id = id, .time = 10, .status = id == 1000 ? 0 : 1, .type = Bill::Refund, .user = "other"});
        bills << r;
    }
    refunds << qMakePair(qint64(2), 1.0);
    spend.extra = BillExtra{};
    spend.extra->rfds = refunds;
    bills << spend << make({.id = 2, .time = 6000, .type = Bill::Refund}); // listed before the spend
    dao.saveAll(bills);

    QStringList batches;
    // The callback writes to a local list, so the trace is removed right after the call under
    // test.
    db().setTrace([&](const QString& sql) {
        // The row reads, not the counts that size their lists.
        if (sql.contains("id IN (") && !sql.contains("COUNT(*)")) batches << sql;
    });
    const QList<Bill> list = dao.listByTime("u1", {-1}, 3000, 6000);
    db().setTrace({});

    ASSERT_EQ(ids(list), (QList<qint64>{2, 1}));
    ASSERT_EQ(batches.size(), 3);
    // 120 refunds have to be fetched, which makes 50, 50 and 20. Refund 2 is among the listed rows
    // and needs no query.
    EXPECT_EQ(batches[0].count('?'), 50);
    EXPECT_EQ(batches[1].count('?'), 50);
    EXPECT_EQ(batches[2].count('?'), 20);
    ASSERT_TRUE(list[1].refundBills());
    EXPECT_EQ(list[1].refundBills()->size(), 121); // a deleted refund of another user included
    EXPECT_EQ(list[1].refundBills()->last().id, 2);
    EXPECT_FALSE(list[0].refundBills());
}

TEST_F(BillDaoTest, ListsByTimeKeepTheirBoundsBooksAndOrder) {
    // Book -1 exists once per user, so u2's bill 4 stays out of u1's list, while book 7 is shared
    // and shows the bills of u2 and u3. Bill 7 lies one second before the period.
    store({{.id = 1, .time = 100},
           {.id = 2, .time = 200},
           {.id = 3, .time = 300, .status = 0},  // deleted locally
           {.id = 4, .time = 201, .user = "u2"}, // another user's local book
           {.id = 5, .time = 150, .book = 7, .user = "u2"},
           {.id = 6, .time = 250, .book = 7, .user = "u3"},
           {.id = 7, .time = 99}});
    EXPECT_EQ(ids(dao.listByTime("u1", {-1}, 100, 300)), (QList<qint64>{2, 1}));
    EXPECT_EQ(ids(dao.listByTime("u1", {-1}, 100, 300, {.order = "time"})), (QList<qint64>{1, 2}));
    EXPECT_EQ(ids(dao.listByTime("u1", {-1, 7}, 100, 300)), (QList<qint64>{6, 2, 5, 1}));
    // The member filter works in a shared book. For the user's own book, in the next check, it has
    // no effect and u1's bills are listed.
    EXPECT_EQ(ids(dao.listByTime("u1", {7}, 0, 300, {.memberId = "u3"})), (QList<qint64>{6}));
    EXPECT_EQ(ids(dao.listByTime("u1", {-1}, 0, 300, {.memberId = "u3"})), (QList<qint64>{2, 1, 7}));
    // No books means no bills, not the bills of all books.
    EXPECT_TRUE(dao.listByTime("u1", {}, 0, 300).isEmpty());
}

TEST_F(BillDaoTest, CategoriesAndParentsAreAttached) {
    CategoryDao().saveAll({category(1, "food"), category(2, "lunch", 1)});
    store({{.id = 1, .time = 100, .cate = 2}, {.id = 2, .time = 90, .cate = 2}, {.id = 3, .time = 80, .cate = 99}});
    const auto list = dao.listByTime("u1", {-1}, 0, 1000, {.loadParentCategory = true});
    ASSERT_EQ(list.size(), 3);
    ASSERT_TRUE(list[0].category && list[0].parentCategory());
    EXPECT_EQ(list[0].category->name, "lunch");
    EXPECT_EQ(list[1].parentCategory()->name, "food");
    // Category 99 is not stored; the bill is still listed, just without a category.
    EXPECT_FALSE(list[2].category);

    // Both bills are in category 2. Asking for its parent 1 finds them because the last argument
    // includes sub categories.
    const auto byCategory = dao.listByCategory("u1", -1, 1, 0, 1000, true);
    EXPECT_EQ(ids(byCategory), (QList<qint64>{1, 2}));
}

TEST_F(BillDaoTest, AccountListsIncludeEverySideOfATransfer) {
    Bill t = make({.id = 3, .time = 300, .type = Bill::Transfer});
    // The transfer's own asset field names no account, so it can be found through its two sides
    // alone: 9 on the one, 8 on the other.
    t.assetid = -1;
    t.fromid = 9;
    t.targetid = 8;
    Bill s = make({.id = 2, .time = 200});
    s.assetid = 9;
    Bill zero = make({.id = 1, .time = 0});
    zero.assetid = 9;
    dao.saveAll({t, s, zero});
    // The start is exclusive and the end inclusive: with 0 and 200, bill 2 at 200 is listed and
    // bill 1 at 0 is not. It takes a start of -1 to see a bill at time 0, and without options it
    // stays out too.
    EXPECT_EQ(ids(dao.listByAsset("u1", 9)), (QList<qint64>{3, 2}));
    EXPECT_EQ(ids(dao.listByAsset("u1", 9, {.startTimeInSec = -1})), (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(ids(dao.listByAsset("u1", 9, {.startTimeInSec = 0, .endTimeInSec = 200})), (QList<qint64>{2}));
    EXPECT_EQ(ids(dao.listByAsset("u1", 8)), (QList<qint64>{3}));
}

TEST_F(BillDaoTest, UnsyncedBillsForThePush) {
    QList<Bill> bills;
    // Every third bill is a local deletion, which has to be pushed as well. Every fifth has no
    // user: 46 of 230, made while signed out and counted for whoever asks.
    for (int i = 0; i < 230; ++i)
        bills << make({.id = 100 + i, .time = 1000 + i, .status = i % 3 == 0 ? 0 : 2, .user = i % 5 ? "u1" : ""});
    // Three rows that must not be pushed: a synced one, a pack and another user's.
    bills << make({.id = 1, .status = 1}) << make({.id = 2, .type = Bill::BaoxiaoPack})
          << make({.id = 3, .user = "someone"});
    dao.saveAll(bills);

    EXPECT_EQ(dao.getUnSyncCount("u1"), 230);
    EXPECT_EQ(dao.getUnSyncCount("nobody"), 46); // only the bills made while signed out
    const auto push = dao.listUnSync("u1", 200);
    ASSERT_EQ(push.size(), 200);
    // The 200 that fit are taken from the newest end: the last bill made has id 100 + 229.
    EXPECT_EQ(push.first().id, 329); // newest first
    const auto screen = dao.listUnSync("u1", 20000);
    EXPECT_EQ(screen.size(), 230);
    for (const Bill& b : screen) {
        EXPECT_NE(b.type, Bill::BaoxiaoPack);
        EXPECT_NE(b.status, 1);
    }
}

TEST_F(BillDaoTest, PushAnswerRenumbersConflictsWithoutTouchingOtherBills) {
    // New ids are drawn from a range that depends on the clock; pinning it keeps the draws in the
    // range filled below.
    Clock::setFixedMs(1'700'000'000'000);
    // Half of the ids that can be drawn now are taken.
    db().execute("WITH RECURSIVE n(x) AS (SELECT 100000 UNION ALL SELECT x + 2 FROM n WHERE x < 199998) "
                 "INSERT INTO user_bill (id, userid, money, status, remark) "
                 "SELECT ? + x, 'u1', 1, 1, 'keep' FROM n",
                 {qint64(1'700'000'000'000) * 1'000'000});
    dao.saveAll(
        {make({.id = 5, .status = 2, .remark = "conflict"}), make({.id = 6}), make({.id = 7}), make({.id = 8})});

    // With half of the range taken, an even draw that ignored taken ids would get through five
    // rounds about once in 32 runs.
    for (int round = 0; round < 5; ++round) {
        // After the first round the bill no longer has id 5, so it is found again by its remark.
        const qint64 conflicting =
            round == 0 ? 5 : db().query("SELECT id FROM user_bill WHERE remark='conflict'").first()["id"].get<qint64>();
        dao.saveSyncResultV1(SyncDataSet{.conf_ids = QList<qint64>{conflicting}});
    }
    // New and updated bills become synced, and deleted ones are removed for good.
    dao.saveSyncResultV1(
        SyncDataSet{.new_ids = QList<qint64>{6}, .update_ids = QList<qint64>{7}, .del_ids = QList<qint64>{8}});
    // BillDaoTest has no TearDown of its own, so the test releases the clock itself.
    Clock::reset();

    EXPECT_EQ(count("SELECT count(*) FROM user_bill WHERE remark='keep' AND status=1"), 50'000);
    const auto moved = db().query("SELECT id, status FROM user_bill WHERE remark='conflict'");
    ASSERT_EQ(moved.size(), 1);
    // The renumbered bill is still waiting, so it goes out again under its new id.
    EXPECT_EQ(moved.first()["status"], 2);
    EXPECT_EQ(QString::number(moved.first()["id"].get<qint64>()).size(), 19);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill WHERE id IN (6,7) AND status=1"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill WHERE id IN (5,8)"), 0);
}

TEST_F(BillDaoTest, PulledPageReplacesAndDeletes) {
    // Local rows: synced, waiting change (updated at 100), waiting deletion, and one to delete.
    Bill synced = make({.id = 1, .status = 1, .remark = "local"});
    Bill waitingOlder = make({.id = 2, .status = 2, .remark = "local"});
    waitingOlder.updatetime = 100;
    Bill waitingNewer = make({.id = 3, .status = 2, .remark = "local"});
    waitingNewer.updatetime = 100;
    Bill deletedHere = make({.id = 4, .status = 0, .remark = "local"});
    deletedHere.updatetime = 100;
    dao.saveAll({synced, waitingOlder, waitingNewer, deletedHere, make({.id = 5, .status = 2})});

    // What happens to a waiting change depends on the update times: a pulled 100 against the local
    // 100 is not later and loses, 101 wins. For a synced row the time does not matter, as 50
    // shows, and a local deletion wins even against 500.
    struct Case {
        qint64 id;
        qint64 pulledUpdate;
        const char* remarkAfter;
        int statusAfter;
    } cases[] = {
        {1, 50, "server", 1},  // a synced row takes the server's copy
        {2, 100, "local", 2},  // a waiting change meets its own echo: kept
        {3, 101, "server", 1}, // a later edit from elsewhere replaces it
        {4, 500, "local", 0},  // a waiting deletion stays deleted
        {6, 1, "server", 1},   // a new bill arrives
    };
    SyncResultPull page;
    for (const Case& c : cases) {
        Bill b = make({.id = c.id, .status = 1, .remark = "server"});
        b.updatetime = c.pulledUpdate;
        // Category 4 arrives on the bills and category 5 in the page's own list; both have to be
        // stored.
        b.category = std::make_shared<const Category>(category(4, "car"));
        page.changes << b;
    }
    page.deletes = QList<qint64>{5};
    page.categories = {category(5, "home")};
    dao.savePullResult(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto row = db().query("SELECT remark, status FROM user_bill WHERE id=?", {c.id});
        ASSERT_EQ(row.size(), 1);
        EXPECT_EQ(row.first()["remark"], c.remarkAfter);
        EXPECT_EQ(row.first()["status"], c.statusAfter);
    }
    EXPECT_FALSE(dao.findById(5)); // pulled deletes remove a waiting row too
    EXPECT_EQ(count("SELECT count(*) FROM category WHERE id IN (4,5)"), 2);
}

TEST_F(BillDaoTest, PushAnswerMarksOnlyRowsUnchangedSinceSent) {
    store({{.id = 1, .remark = "a"}, {.id = 2, .remark = "b"}, {.id = 3, .remark = "c"}, {.id = 4, .remark = "d"}});
    // The rows as they were sent. The answer is later compared with this copy, so it must be taken
    // before the edits that follow.
    const QHash<qint64, zdb::Row> sent = dao.rawRowsOf({1, 2, 3});
    // Saving under an existing id replaces the row: bill 2 now has another remark and bill 3 is
    // deleted, both after the copy was taken.
    store({{.id = 2, .remark = "edited in flight"}, {.id = 3, .status = 0, .remark = "c"}});
    dao.saveSyncResultV1(SyncDataSet{.new_ids = QList<qint64>{1, 2}, .update_ids = QList<qint64>{3, 4}}, &sent);
    const auto status = [&](qint64 id) { return count("SELECT status FROM user_bill WHERE id=?", {id}); };
    EXPECT_EQ(status(1), 1);
    EXPECT_EQ(status(2), 2); // edited while the batch was out: sent again
    EXPECT_EQ(status(3), 0); // deleted meanwhile: the deletion is pushed next
    EXPECT_EQ(status(4), 2); // never sent
}

TEST_F(BillDaoTest, ClearingABookIncludesItsLastSecond) {
    // The last second of the first day. A limit that left out its end would keep bill 2 and also
    // bill 6 of the shared book.
    const qint64 end = 86'399;
    store({{.id = 1, .time = 0},
           {.id = 2, .time = end},
           {.id = 3, .time = end + 1},
           {.id = 4, .time = 10, .user = "u2"},
           {.id = 5, .time = 10, .book = 3, .user = "u2"},
           {.id = 6, .time = end, .book = 3, .user = "u3"}});
    EXPECT_EQ(dao.clearBook("u1", -1, 0, end), 2);
    // Book 3 is shared, so the bills of u2 and u3 both go; in book -1 above, u2's bill stayed.
    EXPECT_EQ(dao.clearBook("u1", 3, 0, end), 2);
    EXPECT_EQ(ids(dao.listAll({}, {}, {.orderCols = {{"id", true}}})), (QList<qint64>{3, 4}));
}

// A book's deletions take one road when few of the table's bills go and another when most do:
// both must remove exactly the matching rows (a NULL column never matches) and leave every other
// row, its columns and the indexes as they were, also inside an outer transaction.
TEST_F(BillDaoTest, BookDeletionsRemoveExactlyTheMatchingRowsWhateverTheirShare) {
    struct Case {
        const char* name;
        int bookBills; // bills of the book (three in four synced) beside nine other rows
        bool clear;    // clearBook over [100, 199], else deleteSyncedOfBook
        qint64 book;
        bool inOuterTransaction = false;
    };
    const Case cases[] = {
        {"few synced go", 4, false, 3},
        {"most synced go", 200, false, 3},
        {"most synced of -1 go", 200, false, -1},
        {"few of a range go", 4, true, 3},
        {"most of a range go", 200, true, 3},
        {"most of a range of -1 go", 200, true, -1},
        {"most go, outer transaction", 200, false, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same ids, so each one starts from an empty table.
        db().exec("DELETE FROM user_bill");
        QList<Bill> bills;
        for (int i = 0; i < c.bookBills; ++i) {
            // Of 200 bills, 150 are synced, and 150 lie in the range 100 to 199, because the times
            // run from 100 to 249 and then start again.
            Bill b = make({.id = 1000 + i, .time = 100 + i % 150, .status = i % 4 == 0 ? 2 : 1, .book = c.book});
            // Some rows carry a remark or images, so that a row which is kept but loses a column
            // shows up in the comparison.
            if (i % 3 == 0) b.remark = QStringLiteral("r%1").arg(i);
            if (i % 5 == 0) b.images = QStringList{QStringLiteral("k%1").arg(i)};
            bills << b;
        }
        bills << make({.id = 1, .time = 150, .status = 1, .book = 4})                    // another book
              << make({.id = 2, .time = 150, .status = 0, .book = c.book})               // deleted here
              << make({.id = 3, .time = 150, .status = 1, .book = c.book, .user = "u2"}) // another member
              << make({.id = 4, .time = 99, .status = 1, .book = c.book})                // before the range
              << make({.id = 5, .time = 200, .status = 1, .book = c.book});              // after it
        dao.saveAll(bills);
        // Four rows with one NULL each, in status, time, book and user. They are there to show
        // that a NULL in a tested column does not count as a match.
        db().execute("INSERT INTO user_bill (id, money, bookid, userid, time, status) VALUES "
                     "(6, 1, ?, 'u1', 150, NULL), (7, 1, ?, 'u1', NULL, 1), (8, 1, NULL, 'u1', 150, 1), "
                     "(9, 1, ?, NULL, 150, 1)",
                     {c.book, c.book, c.book});
        // Works out from the raw rows which bills should go, so the expectation does not lean on
        // the DAO's own SQL. With 200 bills in book 3, the 150 synced ones go together with rows
        // 3, 4, 5, 7 and 9: 155 of 209.
        const auto goes = [&](const zdb::Row& r) {
            const auto num = [&](const char* k) {
                // A NULL gives an empty optional, which equals no number, just as NULL matches
                // nothing in SQL.
                return r[k].is_number() ? std::optional(r[k].get<qint64>()) : std::nullopt;
            };
            if (num("bookid") != c.book) return false;
            // Book -1 is private, so the owner counts there; in a shared book the bills of other
            // members go too.
            if (c.book == -1 && (!r["userid"].is_string() || r["userid"] != "u1")) return false;
            if (c.clear) return num("time") && *num("time") >= 100 && *num("time") <= 199;
            return num("status") == 1;
        };
        QList<zdb::Row> kept;
        qint64 going = 0;
        for (const zdb::Row& r : db().query("SELECT * FROM user_bill ORDER BY id")) {
            if (goes(r))
                ++going;
            else
                kept << r;
        }
        // Guards against a case that would pass simply because nothing had to be deleted.
        ASSERT_GT(going, 0);
        std::optional<zdb::Transaction> outer;
        // Opened for one case alone; the DAO's own work then has to fit inside a transaction that
        // somebody else commits.
        if (c.inOuterTransaction) outer.emplace(db());
        EXPECT_EQ(c.clear ? dao.clearBook("u1", c.book, 100, 199) : dao.deleteSyncedOfBook("u1", c.book), going);
        if (outer) outer->commit();
        // Compares whole rows, so a changed column is noticed as well as a missing or surplus row.
        EXPECT_EQ(db().query("SELECT * FROM user_bill ORDER BY id"), kept);
        // Counts once through the index and once without any index. The numbers differ if the
        // deletion left index entries behind or lost some.
        EXPECT_EQ(count("SELECT count(*) FROM user_bill INDEXED BY idx_bill_book_time WHERE bookid=?", {c.book}),
                  count("SELECT count(*) FROM user_bill NOT INDEXED WHERE bookid=?", {c.book}));
        EXPECT_EQ(db().query("PRAGMA integrity_check").first()["integrity_check"], "ok");
    }
    // A deletion undone by its outer transaction leaves everything.
    const qint64 before = count("SELECT count(*) FROM user_bill");
    {
        // No commit follows, so leaving the block rolls the deletion back although the DAO call
        // itself succeeded.
        zdb::Transaction outer(db());
        EXPECT_GT(dao.clearBook("u1", 3, 0, 1000), 0);
    }
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), before);
}

TEST_F(BillDaoTest, MaintenanceDeletionsReportWhatTheyRemoved) {
    // A reimbursement record names the spend it belongs to in bxsid; of the two records, just the
    // one for bill 7 may go.
    Bill record = make({.id = 20, .type = Bill::BaoxiaoRecord});
    record.extra = BillExtra{.bxsid = 7};
    Bill other = make({.id = 21, .type = Bill::BaoxiaoRecord});
    other.extra = BillExtra{.bxsid = 8};
    dao.saveAll({record, other, make({.id = 7, .type = Bill::Baoxiao})});
    EXPECT_EQ(dao.deleteBaoxiaoEdBills("u1", {make({.id = 7})}), 1);
    EXPECT_TRUE(dao.findById(21));

    store({{.id = 30, .status = 1}, {.id = 31, .status = 2}, {.id = 32, .status = 0}});
    // Just bill 30 is synced. Bill 31 and the rows left from above still wait to be pushed, and 32
    // is a deletion that has yet to be sent.
    EXPECT_EQ(dao.deleteSyncedData(), 1);
    EXPECT_EQ(dao.deleteImportList("u1", 0), 0);
}

// Plans, repeat tasks, imports and reimbursements share the pack ids; the bill's source tells
// them apart, so an import of the same number as a plan neither lists nor deletes its bills.
TEST_F(BillDaoTest, PackReadsAndImportDeletionKeepToTheirKind) {
    // The same pack id by default for all kinds, so that platform and type alone tell them apart.
    auto packed = [](qint64 id, int platform, int type = 0, qint64 pack = 1001, QString user = "u1") {
        Bill b = make({.id = id, .time = 1000 + id, .status = 1, .type = type, .user = user, .platform = platform});
        b.packId = pack;
        return b;
    };
    dao.saveAll({packed(1, 121), packed(2, 121),    // the plan's periods
                 packed(3, 0), packed(4, 66),       // imported, by the file's platform
                 packed(5, 0, Bill::BaoxiaoRecord), // an imported reimbursement record
                 packed(6, 120), packed(7, 1),      // a repeat task's bills, new and old source
                 packed(8, 0, 0, 1002),             // another import
                 packed(9, 0, 0, 1001, "u2")});     // another user's import
    const struct {
        BillPackKind kind;
        QList<qint64> ids;
    } cases[] = {
        {BillPackKind::Any, {7, 6, 5, 4, 3, 2, 1}}, {BillPackKind::Installment, {2, 1}}, {BillPackKind::Repeat, {7, 6}},
        {BillPackKind::Import, {5, 4, 3}},          {BillPackKind::Baoxiao, {5}},
    };
    // The imported reimbursement record 5 belongs to two kinds, Import and Baoxiao, so the lists
    // overlap.
    for (const auto& c : cases)
        EXPECT_EQ(ids(dao.listByPackId("u1", 1001, {.kind = c.kind})), c.ids) << int(c.kind);

    // Removes 3, 4 and 5. The other import has another pack id and bill 9 another owner, so both
    // stay.
    EXPECT_EQ(dao.deleteImportList("u1", 1001), 3);
    EXPECT_EQ(ids(dao.listByPackId("u1", 1001)), (QList<qint64>{7, 6, 2, 1})) << "the plan and the task keep theirs";
    EXPECT_EQ(ids(dao.listByPackId("u1", 1002)), QList<qint64>{8});
    EXPECT_EQ(ids(dao.listByPackId("u2", 1001)), QList<qint64>{9});
}

TEST_F(BillDaoTest, RenamingAnAccountRewritesDescriptions) {
    Bill transfer = make({.id = 1, .time = 10, .type = Bill::Transfer});
    transfer.fromid = 9;
    transfer.descinfo = "Cash->Cash card";
    Bill emptyTransfer = make({.id = 2, .time = 10, .type = Bill::Transfer});
    emptyTransfer.fromid = 9;
    Bill spend = make({.id = 3, .time = 10});
    spend.assetid = 9;
    spend.descinfo = "Cash";
    dao.saveAll({transfer, emptyTransfer, spend});
    // Bills are found through either account field, fromid or assetid. Bill 2 has no description,
    // so it is not counted and does not get one.
    EXPECT_EQ(dao.changeAssetName("u1", 9, "Cash", "Wallet"), 2);
    EXPECT_EQ(dao.findById(1)->descinfo, "Wallet->Wallet card");
    EXPECT_EQ(dao.findById(2)->descinfo, std::nullopt);
    EXPECT_EQ(dao.findById(3)->descinfo, "Wallet");
}

TEST_F(BillDaoTest, SavingBillsStoresAllOrNone) {
    Bill good = make({.id = 1});
    good.category = std::make_shared<const Category>(category(4, "car"));
    Bill bad = make({.id = 2});
    bad.category = std::make_shared<const Category>(category(4, "car again"));
    // Both bills bring category 4 under different names; the first one is kept.
    dao.saveAll({good, bad});
    EXPECT_EQ(db().query("SELECT name FROM category WHERE id=4").first()["name"], "car");

    db().exec("CREATE TRIGGER refuse BEFORE INSERT ON user_bill WHEN NEW.id = 12 BEGIN SELECT RAISE(ABORT, 'no'); END");
    // RAISE(ABORT) undoes the insert of bill 12 alone, so 10 and 11 disappear because the batch
    // runs in a transaction.
    EXPECT_THROW(dao.saveAll({make({.id = 10}), make({.id = 11}), make({.id = 12})}), zdb::SqlError);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill WHERE id >= 10"), 0);
}

// ---------------------------------------------------------------------------------------------
// search

class BillSearchTest : public BillDaoTest {
protected:
    void SetUp() override {
        BillDaoTest::SetUp();
        userId = "u1";
        // Lunch lies below Food, which lets a search for the parent's name find its bills. The
        // percent sign in the third name tests literal matching.
        CategoryDao().saveAll({category(1, "Food"), category(2, "Lunch", 1), category(3, "100% cotton")});
    }
    // Takes the query by value so that it can fill in u1's own book when a case names none.
    QList<qint64> find(BillSearchQuery q) {
        if (q.bookIds.isEmpty()) q.bookIds = {-1};
        return ids(dao.search("u1", q));
    }
};

TEST_F(BillSearchTest, KeywordsAreTakenLiterally) {
    store({{.id = 1, .time = 10, .remark = "(A note"},
           {.id = 2, .time = 20, .remark = "a note"},
           {.id = 3, .time = 30, .cate = 3},
           {.id = 4, .time = 40, .cate = 2},
           {.id = 5, .time = 50, .remark = "paid 5% tip"},
           {.id = 6, .time = 60, .cate = 1},
           {.id = 7, .time = 70, .money = 12.5}});
    // A keyword is looked for in the remark, the category name and the amount. "%" finds the
    // remark of bill 5 and the category of bill 3; as a wildcard it would find all seven. With sub
    // set, "food" also finds bill 4, whose category lies below Food.
    struct Case {
        QString keyword;
        bool sub;
        QList<qint64> want;
    };
    const Case cases[] = {
        {"(a", false, {1}},     {"%", false, {5, 3}}, {"_", false, {}},     {"food", false, {6}},
        {"food", true, {6, 4}}, {"lunch", true, {4}}, {"12.5", false, {7}}, {"", false, {7, 6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find({.keyword = c.keyword, .includeSubCategories = c.sub}), c.want) << c.keyword.toStdString();
}

TEST_F(BillSearchTest, ColumnFiltersNarrowTheQuery) {
    store({{.id = 1, .time = 10, .platform = 120},
           {.id = 2, .time = 20, .platform = 1},
           {.id = 3, .time = 30, .platform = 121},
           {.id = 4, .time = 40, .platform = 122},
           {.id = 5, .time = 50, .money = 60},
           {.id = 6, .time = 60, .status = 0}});
    struct Case {
        const char* name;
        BillSearchQuery query;
        QList<qint64> want;
    };
    // Source 120 covers both platforms of repeat tasks, 120 and 1. A bound of -1 is no bound, and
    // with a maximum below the minimum neither applies, so the 60 and the 10s are all listed. The
    // period includes both ends. Bill 6 is deleted and missing throughout.
    const Case cases[] = {
        {"repeat tasks", {.source = 120}, {2, 1}},
        {"imports", {.source = 1}, {4}},
        {"installments", {.source = 121}, {3}},
        {"by hand", {.source = 0}, {5}},
        {"min only", {.minMoney = 20, .maxMoney = -1}, {5}},
        {"max only", {.minMoney = -1, .maxMoney = 50}, {4, 3, 2, 1}},
        {"max below min", {.minMoney = 60, .maxMoney = 50}, {5, 4, 3, 2, 1}},
        {"period", {.allTime = false, .start = 20, .end = 40}, {4, 3, 2}},
        {"oldest first", {.allTime = false, .start = 20, .end = 30, .newestFirst = false}, {2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.query), c.want) << c.name;
}

namespace bill_dao_test_impl {

struct LogLine {
    QString category;
    QtMsgType type;
    QString text;
};
// A Qt message handler is a plain function and cannot capture anything, so the target list is
// reached through this pointer. While it is null, lines are dropped.
QList<LogLine>* g_logLines = nullptr;

void keepLine(QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
    // The category of a message may be a null pointer, which is turned into an empty name.
    if (g_logLines) g_logLines->append({QString::fromLatin1(ctx.category ? ctx.category : ""), type, text});
}

} // namespace bill_dao_test_impl

using namespace bill_dao_test_impl;

TEST_F(BillDaoTest, QueryTimingsAreDebugLinesOfTheDatabaseCategory) {
    store({{.id = 1, .time = 100}, {.id = 2, .time = 200}});
    QList<LogLine> lines;
    // Set before the handler is installed, so that no line arrives without a list to go to.
    g_logLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    dao.listByTime("u1", {-1}, 0, 300); // off by default
    // Refers to the list, so each call counts the lines that have arrived up to then.
    const auto dbLines = [&lines] {
        return std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.category == "zelvo.db"; });
    };
    // Counted before debug output is turned on, otherwise the second call's lines would be
    // included.
    const auto quiet = dbLines();
    QLoggingCategory::setFilterRules("zelvo.db.debug=true");
    dao.listByTime("u1", {-1}, 0, 300);
    QLoggingCategory::setFilterRules(QString());
    // The handler is taken out before the pointer is cleared, and both happen while the local list
    // still exists.
    qInstallMessageHandler(previous);
    g_logLines = nullptr;

    EXPECT_EQ(quiet, 0);
    bool timed = false;
    for (const LogLine& l : lines) {
        // The 2 is the number of bills in the period, so the line has to report the rows given.
        if (l.category == "zelvo.db" && l.type == QtDebugMsg && l.text.contains("gave 2 in")) timed = true;
    }
    EXPECT_TRUE(timed);
}

TEST_F(BillDaoTest, ReimbursementListsKeepTheirRowsAndLinks) {
    // Reimbursable spends of the book in every state, beside rows none of the lists may show.
    QList<Bill> bills;
    // Returns a reference into the list so that extra can be set on the spot. It must not be kept,
    // because the next append may move the elements.
    auto add = [&](const B& b) -> Bill& { return bills.emplaceBack(make(b)); };
    add({.id = 1, .time = 100, .status = 1, .type = Bill::Baoxiao});
    // Bill 2 counts as reimbursed through its link to record 10, bill 3 through its flag alone.
    add({.id = 2, .time = 300, .status = 1, .type = Bill::Baoxiao}).ensureExtra().bxs = IdAmountMap{{10, 5.0}};
    add({.id = 3, .time = 200, .status = 1, .type = Bill::Baoxiao}).ensureExtra().baoxiaoed = 1;
    add({.id = 4, .time = 400, .status = 0, .type = Bill::Baoxiao});
    add({.id = 5, .time = 500, .status = 1, .type = Bill::Baoxiao, .book = 7});
    add({.id = 6, .time = 600, .status = 1, .type = Bill::Spend});
    add({.id = 7, .time = 250, .status = 1, .type = Bill::Baoxiao, .remark = "Taxi"}).ensureExtra().rfds =
        IdAmountMap{{11, 1.0}};
    add({.id = 10, .time = 700, .status = 1, .type = Bill::BaoxiaoRecord});
    add({.id = 11, .time = 800, .status = 1, .type = Bill::Refund});
    dao.saveAll(bills);

    struct Case {
        BXFilterType type;
        QString keyword;
        QList<qint64> ids;
    };
    // The reimbursed and the open spends together make up All, ordered by time: 300, 250, 200,
    // 100. The keyword matches the remark "Taxi" whatever its case.
    const Case cases[] = {
        {BXFilterType::Not, {}, {7, 1}},  {BXFilterType::OnlyHas, {}, {2, 3}}, {BXFilterType::All, {}, {2, 7, 3, 1}},
        {BXFilterType::All, "taxi", {7}}, {BXFilterType::Not, "n99", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.keyword + QString::number(int(c.type))).toStdString());
        const QList<Bill> list = dao.loadBaoxiao("u1", -1, c.type, c.keyword, false);
        ASSERT_EQ(ids(list), c.ids);
        for (const Bill& b : list) {
            if (b.id == 2) {
                ASSERT_TRUE(b.baoxiaoBills());
                EXPECT_EQ(ids(*b.baoxiaoBills()), QList<qint64>{10});
            }
            // Bill 7 has a refund but no reimbursement, so it counts as open and still needs its
            // link loaded.
            if (b.id == 7) {
                ASSERT_TRUE(b.refundBills());
                EXPECT_EQ(ids(*b.refundBills()), QList<qint64>{11});
            }
        }
    }
}

TEST_F(BillDaoTest, ReimbursableSpendsComeNewestFirstAsSQLiteOrdersThem) {
    // Equal times ranked by pack (a NULL pack last) and id.
    struct Row {
        qint64 id;
        qint64 time;
        std::optional<qint64> pack;
    };
    // Five bills share time 500. Pack 7 comes first with id 5 before 4, then -1, then -5, then the
    // NULL, which SQLite ranks below any number.
    const Row rows[] = {{1, 500, std::nullopt}, {2, 500, -1}, {3, 500, -5}, {4, 500, 7}, {5, 500, 7},
                        {6, 900, -1},           {7, 100, 3}};
    QList<Bill> bills;
    for (const Row& r : rows)
        bills << make({.id = r.id, .time = r.time, .status = 1, .type = Bill::Baoxiao});
    dao.saveAll(bills);
    for (const Row& r : rows)
        db().execute("UPDATE user_bill SET packid=? WHERE id=?", {r.pack ? QVariant(*r.pack) : QVariant(), r.id});
    // Asks the database anew on each call, so it can be used again after the time of bill 7 has
    // changed.
    const auto sqliteOrder = [this] {
        QList<qint64> out;
        for (const auto& r :
             db().query("SELECT id FROM user_bill WHERE type=5 ORDER BY time DESC, packid DESC, id DESC"))
            out << r["id"].get<qint64>();
        return out;
    };
    const QList<qint64> expected{6, 5, 4, 2, 3, 1, 7};
    // Confirms the handwritten list against SQLite first, so that a failure below points to the
    // DAO.
    ASSERT_EQ(sqliteOrder(), expected);
    // None of the bills is reimbursed, so both lists hold the same rows.
    for (BXFilterType type : {BXFilterType::Not, BXFilterType::All})
        EXPECT_EQ(ids(dao.loadBaoxiao("u1", -1, type, std::nullopt, false)), expected);

    // A time the reader takes from a blob, which SQLite ranks above every number.
    db().execute("UPDATE user_bill SET time=CAST('150' AS BLOB) WHERE id=7");
    const QList<Bill> list = dao.loadBaoxiao("u1", -1, BXFilterType::Not, std::nullopt, false);
    // Bill 7 moves from last to first: its time reads as 150, but the order has to follow the
    // stored blob rather than the number.
    EXPECT_EQ(ids(list), sqliteOrder());
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().id, 7);
    EXPECT_EQ(list.first().time, 150);
}

TEST_F(BillDaoTest, ReimbursementStatesOfStoredExtraTextsMatchTheBillReader) {
    // The stored text of a reimbursable spend's extra, and the list that shows it ("" for none:
    // the reader refuses the row).
    struct Case {
        const char* extra; // nullptr: SQL NULL
        const char* list;
    };
    // A spend counts as reimbursed if bxs has an entry or baoxiaoed gives at least 1 as a number,
    // so 1.5 and "1" count while 0.5 and true do not. An entry in bxs is enough even with
    // baoxiaoed 0. Entries of the wrong type and unfinished JSON make the reader refuse the row.
    const Case cases[] = {
        {nullptr, "Not"},
        {"null", "Not"},
        {"[1,2]", ""},
        {"{}", "Not"},
        {"{\"baoxiaoed\":0}", "Not"},
        {"{\"baoxiaoed\":1}", "OnlyHas"},
        {"{\"baoxiaoed\":1.0}", "OnlyHas"},
        {"{\"baoxiaoed\":1.5}", "OnlyHas"},
        {"{\"baoxiaoed\":\"1\"}", "OnlyHas"},
        {"{\"baoxiaoed\":\"0\"}", "Not"},
        {"{\"baoxiaoed\":true}", "Not"},
        {"{\"baoxiaoed\":0.5}", "Not"},
        {"{\"bxs\":{}}", "Not"},
        {"{\"bxs\":[]}", "Not"},
        {"{\"bxs\":null}", "Not"},
        {"{\"bxs\":{\"10\":5}}", "OnlyHas"},
        {"{ \"bxs\": {\"10\": 5}, \"baoxiaoed\": 0 }", "OnlyHas"},
        {"{ \"baoxiaoed\" : 1 }", "OnlyHas"},
        {"{\"baoxiaoed\":0,\"bxs\":{\"10\":5.5,\"11\":1}}", "OnlyHas"},
        {"{\"bxs\":{\"10\":{\"a\":1}}}", ""},
        {"{\"bxs\":[5]}", ""},
        {"{\"bxs\":\"{}\"}", ""},
        {"{\"transfee\":{},\"baoxiaoed\":1}", ""},
        {"{\"baoxiaoed\":1", ""},
    };
    QList<Bill> bills;
    // The time falls as the index rises, so newest first equals the order of the cases and the
    // expected lists can be filled in one pass.
    for (int i = 0; i < int(std::size(cases)); ++i)
        bills << make({.id = 100 + i, .time = 1000 - i, .status = 1, .type = Bill::Baoxiao});
    dao.saveAll(bills);
    for (int i = 0; i < int(std::size(cases)); ++i)
        db().execute("UPDATE user_bill SET extra=? WHERE id=?",
                     {cases[i].extra ? QVariant(QString::fromUtf8(cases[i].extra)) : QVariant(), 100 + i});

    QList<qint64> notReimbursed, reimbursed;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        if (QLatin1String(cases[i].list) == QLatin1String("Not")) notReimbursed << 100 + i;
        if (QLatin1String(cases[i].list) == QLatin1String("OnlyHas")) reimbursed << 100 + i;
    }
    EXPECT_EQ(ids(dao.loadBaoxiao("u1", -1, BXFilterType::Not, std::nullopt, false)), notReimbursed);
    EXPECT_EQ(ids(dao.loadBaoxiao("u1", -1, BXFilterType::OnlyHas, std::nullopt, false)), reimbursed);
    QList<qint64> all;
    for (const Bill& b : dao.loadBaoxiao("u1", -1, BXFilterType::All, std::nullopt, false)) {
        all << b.id;
        // The bill's own test has to agree with the list that the stored text put it in.
        EXPECT_EQ(b.hasBaoxiaoedCompat(), reimbursed.contains(b.id)) << b.id;
    }
    // All mixes both states by time, while the expected ids are two lists one after the other, so
    // both sides are sorted. Refused rows must be missing here too.
    std::sort(all.begin(), all.end());
    QList<qint64> both = notReimbursed + reimbursed;
    std::sort(both.begin(), both.end());
    EXPECT_EQ(all, both);
}

TEST_F(BillDaoTest, ReplacingACategoryMovesOnlyTheCallersBillsToTheReplacementsBook) {
    store({{.id = 1, .book = -1, .cate = 7},                  // the caller's, another book: moves
           {.id = 2, .book = 40, .cate = 7},                  // already in the book
           {.id = 3, .book = -1, .user = "other", .cate = 7}, // someone else's: keeps its book
           {.id = 4, .book = -1, .user = "", .cate = 7},      // signed out: the caller's
           {.id = 5, .book = -1, .cate = 8}});                // another category
    struct Case {
        const char* name;
        std::optional<qint64> book;
        qint64 replacement;
        // Bill 3 belongs to someone else: it takes the new category but keeps book -1 throughout.
        // Without a named book, just the category changes, and a replacement of 0 leaves the bills
        // with category -1.
        QList<std::pair<std::optional<qint64>, qint64>> expected; // cateid and book of bills 1..5
    } cases[] = {
        {"into another book", 40, 9, {{9, 40}, {9, 40}, {9, -1}, {9, 40}, {8, -1}}},
        {"no book named", std::nullopt, 7, {{7, 40}, {7, 40}, {7, -1}, {7, 40}, {8, -1}}},
        {"no replacement", 40, 0, {{-1, 40}, {-1, 40}, {-1, -1}, {-1, 40}, {8, -1}}},
    };
    // The cases build on each other without a reset: 7 becomes 9, 9 becomes 7 again, and 7 is then
    // removed. Their order therefore matters.
    qint64 from = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dao.replaceCategory("u1", from, c.replacement, c.book);
        for (qint64 id = 1; id <= 5; ++id) {
            const std::optional<Bill> b = dao.findById(id);
            ASSERT_TRUE(b) << id;
            EXPECT_EQ(b->cateid, c.expected[id - 1].first) << id;
            EXPECT_EQ(b->bookId, c.expected[id - 1].second) << id;
        }
        // The next case starts from the category the bills have now, which is -1 after a removal.
        from = c.replacement > 0 ? c.replacement : -1;
    }
}
