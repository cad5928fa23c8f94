#include "db_fixture.h"

#include "database/bill_dao.h"

namespace query_plan_test_impl {

Bill billOfU1(qint64 id) {
    Bill b;
    b.id = id;
    b.userid = "u1";
    b.time = 100;
    return b;
}

// The query plans of the statements that sum book -1 over [0, 1000].
QStringList statisticSumPlans(zdb::Database& db) {
    QStringList statements;
    db.setTrace([&](const QString& sql) {
        if (sql.contains("FROM \"user_bill\"")) statements << sql;
    });
    BillDao().statByTime("u1", {-1}, 0, 1000);
    db.setTrace({});
    QStringList plans;
    for (const QString& sql : statements) {
        for (const auto& row : db.query("EXPLAIN QUERY PLAN " + sql))
            plans << QString::fromStdString(row["detail"].get<std::string>());
    }
    return plans;
}

} // namespace query_plan_test_impl

using namespace query_plan_test_impl;

// The bill lists that run over every bill of a book reach their rows through indexes.
TEST_F(DbTest, BillListsUseIndexesInsteadOfScanningTheTable) {
    BillDao dao;
    dao.saveAll({billOfU1(1)});

    QStringList statements;
    db().setTrace([&](const QString& sql) {
        if (sql.contains("FROM \"user_bill\"")) statements << sql;
    });
    const struct {
        const char* name;
        std::function<void()> run;
    } queries[] = {
        {"month of the local book", [&] { dao.listByTime("u1", {-1}, 0, 1000); }},
        {"month of a shared book", [&] { dao.listByTime("u1", {5}, 0, 1000); }},
        {"one account", [&] { dao.listByAsset("u1", 3); }},
        {"waiting for the push", [&] { dao.listUnSync("u1", 200); }},
        {"one category", [&] { dao.listByCategory("u1", 5, 3, 0, 1000, false); }},
        {"sums of the local book", [&] { dao.statByTime("u1", {-1}, 0, 1000); }},
        {"sums of a shared book", [&] { dao.statByTime("u1", {5}, 0, 1000, {.memberId = QString("u2")}); }},
        {"search in a period",
         [&] {
             dao.search("u1", {.keyword = "Coffee", .allTime = false, .start = 0, .end = 1000, .bookIds = {-1, 5}});
         }},
    };
    // A partial index holds only the few rows it is made for: walking it is no walk over the bills.
    QStringList partial;
    for (const auto& row : db().query("SELECT name FROM pragma_index_list('user_bill') WHERE partial=1"))
        partial << QString::fromStdString(row["name"].get<std::string>());
    ASSERT_FALSE(partial.isEmpty());
    const auto walksTheBills = [&](const QString& detail) {
        if (!detail.startsWith("SCAN user_bill")) return false;
        for (const QString& name : partial) {
            if (detail.endsWith("INDEX " + name)) return false;
        }
        return true;
    };
    for (const auto& q : queries) {
        statements.clear();
        q.run();
        ASSERT_FALSE(statements.isEmpty()) << q.name;
        for (const QString& sql : statements) {
            for (const auto& row : db().query("EXPLAIN QUERY PLAN " + sql)) {
                const QString detail = QString::fromStdString(row["detail"].get<std::string>());
                EXPECT_FALSE(walksTheBills(detail)) << q.name << ": " << detail.toStdString();
            }
        }
    }
    db().setTrace({});
}

// A batch of the push takes its newest waiting bills off the front of their own index, in its
// order, without sorting every waiting bill (or walking every bill of the user) first.
TEST_F(DbTest, WaitingBillsAreReadInTheirIndexOrder) {
    BillDao dao;
    dao.saveAll({});
    QStringList statements;
    db().setTrace([&](const QString& sql) {
        if (sql.contains("user_bill")) statements << sql;
    });
    dao.listUnSync("u1", 200);
    db().setTrace({});
    ASSERT_EQ(statements.size(), 1);
    QStringList plan;
    for (const auto& row : db().query("EXPLAIN QUERY PLAN " + statements.first()))
        plan << QString::fromStdString(row["detail"].get<std::string>());
    const std::string all = plan.join("\n").toStdString();
    EXPECT_TRUE(plan.contains("SCAN user_bill USING INDEX idx_bill_waiting")) << all;
    // The outer read sorts the 200 rows it gets; the pick of their ids sorts nothing.
    EXPECT_EQ(plan.filter("TEMP B-TREE").size(), 1) << all;
}

// The database sums come from the covering index alone, and the bills summed one by one are
// found through their own index, without visiting the others.
TEST_F(DbTest, StatisticSumsReadOnlyTheirIndexes) {
    BillDao dao;
    dao.saveAll({});
    const QStringList plans = statisticSumPlans(db());
    EXPECT_TRUE(plans.contains("SEARCH user_bill USING COVERING INDEX idx_bill_plain_sum (bookid=? AND time>? AND "
                               "time<?)"))
        << plans.join("\n").toStdString();
    EXPECT_TRUE(plans.contains("SEARCH user_bill USING INDEX idx_bill_rest_time (bookid=? AND time>? AND time<?)"))
        << plans.join("\n").toStdString();
}

// A remark search tests its conditions on the search index alone and reads only the rows found.
TEST_F(DbTest, RemarkSearchTestsTheIndexBeforeReadingRows) {
    BillDao dao;
    dao.saveAll({});
    QStringList statements;
    db().setTrace([&](const QString& sql) {
        if (sql.contains("FROM \"user_bill\"")) statements << sql;
    });
    dao.search("u1", {.keyword = "Coffee", .allTime = false, .start = 0, .end = 1000, .bookIds = {-1, 5}});
    db().setTrace({});
    QStringList plans;
    for (const QString& sql : statements) {
        for (const auto& row : db().query("EXPLAIN QUERY PLAN " + sql))
            plans << QString::fromStdString(row["detail"].get<std::string>());
    }
    const QString all = plans.join("\n");
    EXPECT_TRUE(all.contains("USING COVERING INDEX idx_bill_search (bookid=? AND time>? AND time<?)"))
        << all.toStdString();
    for (const QString& p : plans)
        EXPECT_FALSE(p.startsWith("SCAN user_bill")) << p.toStdString();
}

// Each read runs one statement over the bill rows. A count to size the list comes first only
// where an index range answers it; a search, whose conditions are tested entry by entry, never
// counts: that would run its whole scan twice.
TEST_F(DbTest, ListReadsRunOneStatementOverTheBillRows) {
    userId = "u1";
    BillDao dao;
    QList<Bill> bills;
    for (int i = 1; i <= 6; ++i) {
        Bill b;
        b.id = i;
        b.userid = "u1";
        b.time = 100 * i;
        b.assetid = 3;
        b.status = i % 2 ? Bill::Synced : Bill::Changed;
        b.remark = i % 3 ? QString("Coffee %1").arg(i) : QString("tea");
        bills << b;
    }
    dao.saveAll(bills);

    QStringList statements;
    db().setTrace([&](const QString& sql) {
        if (sql.contains("user_bill")) statements << sql;
    });
    const struct {
        const char* name;
        std::function<qsizetype()> run;
        qsizetype bills;
        bool counted;
    } reads[] = {
        {"remark search, all time", [&] { return dao.search("u1", {.keyword = "coffee", .bookIds = {-1}}).size(); }, 4,
         false},
        {"remark search in a period",
         [&] {
             return dao.search("u1", {.keyword = "Coffee", .allTime = false, .start = 150, .end = 450, .bookIds = {-1}})
                 .size();
         },
         2, false},
        {"search without a keyword", [&] { return dao.search("u1", {.bookIds = {-1}}).size(); }, 6, false},
        {"month of the local book", [&] { return dao.listByTime("u1", {-1}, 0, 1000).size(); }, 6, true},
        {"waiting for the push", [&] { return dao.listUnSync("u1", 200).size(); }, 3, false},
    };
    for (int round = 0; round < 2; ++round) { // the second round reads with what the first learnt
        for (const auto& r : reads) {
            statements.clear();
            EXPECT_EQ(r.run(), r.bills) << r.name;
            QStringList rowReads, counts;
            for (const QString& sql : statements)
                (sql.startsWith("SELECT COUNT(*)") ? counts : rowReads) << sql;
            EXPECT_EQ(rowReads.size(), 1) << r.name << ":\n" << statements.join("\n").toStdString();
            EXPECT_EQ(counts.size(), r.counted ? 1 : 0) << r.name << ":\n" << statements.join("\n").toStdString();
        }
    }
    db().setTrace({});
}

// The bills of a plan, a task or an import are found through the pack index, whatever their
// kind, not by walking every bill of the user in time order.
TEST_F(DbTest, PackListsReadThroughThePackIndex) {
    BillDao dao;
    dao.saveAll({billOfU1(1)});
    QStringList statements;
    db().setTrace([&](const QString& sql) {
        if (sql.contains("FROM \"user_bill\"")) statements << sql;
    });
    for (BillPackKind kind :
         {BillPackKind::Any, BillPackKind::Installment, BillPackKind::Repeat, BillPackKind::Import}) {
        statements.clear();
        dao.listByPackId("u1", 1001, {.kind = kind});
        ASSERT_FALSE(statements.isEmpty()) << int(kind);
        QStringList plan;
        for (const QString& sql : statements)
            for (const auto& row : db().query("EXPLAIN QUERY PLAN " + sql))
                plan << QString::fromStdString(row["detail"].get<std::string>());
        EXPECT_TRUE(plan.filter("idx_bill_pack (packid=?)").size() == 1) << plan.join("\n").toStdString();
    }
    db().setTrace({});
}

// The reimbursement lists find their few spends through the type index, not by walking the book.
TEST_F(DbTest, ReimbursementListsReadThroughTheTypeIndex) {
    BillDao dao;
    dao.saveAll({});
    QStringList statements;
    db().setTrace([&](const QString& sql) {
        if (sql.startsWith("SELECT * FROM \"user_bill\"")) statements << sql; // the row reads
    });
    for (BXFilterType type : {BXFilterType::Not, BXFilterType::OnlyHas, BXFilterType::All})
        dao.loadBaoxiao("u1", -1, type, std::nullopt, false);
    db().setTrace({});
    ASSERT_FALSE(statements.isEmpty());
    for (const QString& sql : statements) {
        QStringList plans;
        for (const auto& row : db().query("EXPLAIN QUERY PLAN " + sql))
            plans << QString::fromStdString(row["detail"].get<std::string>());
        EXPECT_TRUE(plans.contains("SEARCH user_bill USING INDEX idx_bill_book_type (bookid=? AND type=?)"))
            << plans.join("\n").toStdString();
    }
}

// Writing a bill keeps every index up to date with the row's own values alone: no statement that
// writes bill rows builds a temporary table, which would cost its setting up for every row.
TEST_F(DbTest, BillWritesBuildNoTemporaryTablePerRow) {
    BillDao dao;
    QStringList writes;
    db().setTrace([&](const QString& sql) {
        if (sql.startsWith("INSERT") && sql.contains("user_bill")) writes << sql;
    });
    dao.saveAll({billOfU1(1)});
    SyncResultPull page;
    page.changes = {billOfU1(2)};
    dao.savePullResult(page);
    db().setTrace({});
    ASSERT_FALSE(writes.isEmpty());
    for (const QString& sql : writes) {
        QStringList ops;
        for (const auto& row : db().query("EXPLAIN " + sql))
            ops << QString::fromStdString(row["opcode"].get<std::string>());
        EXPECT_FALSE(ops.contains("OpenEphemeral")) << sql.toStdString();
    }
}

// A file whose statistic indexes were made with an older form of their condition gets them made
// again at its next opening, and the sums read them as on a new file.
TEST_F(DbTest, StatisticIndexesOfAnOlderConditionAreMadeAgain) {
    BillDao dao;
    dao.saveAll({});
    const QString older = BillDao::plainBillCondition().replace("type BETWEEN 0 AND 3", "type IN (0,1,2,3)");
    ASSERT_NE(older, BillDao::plainBillCondition());
    db().exec("DROP INDEX idx_bill_plain_sum; DROP INDEX idx_bill_rest_time");
    db().exec("CREATE INDEX idx_bill_plain_sum ON user_bill (bookid, time, userid, status, type, cateid, money, "
              "extra, images) WHERE " +
              older);
    db().exec("CREATE INDEX idx_bill_rest_time ON user_bill (bookid, time) WHERE NOT " + older);
    DBProvider::db().close();

    for (const char* name : {"idx_bill_plain_sum", "idx_bill_rest_time"}) {
        const QString sql = QString::fromStdString(
            db().query("SELECT sql FROM sqlite_master WHERE name=?", {name}).first()["sql"].get<std::string>());
        EXPECT_TRUE(sql.contains(BillDao::plainBillCondition())) << name;
    }
    const QStringList plans = statisticSumPlans(db());
    EXPECT_TRUE(plans.contains("SEARCH user_bill USING COVERING INDEX idx_bill_plain_sum (bookid=? AND time>? AND "
                               "time<?)"))
        << plans.join("\n").toStdString();
    EXPECT_TRUE(plans.contains("SEARCH user_bill USING INDEX idx_bill_rest_time (bookid=? AND time>? AND time<?)"))
        << plans.join("\n").toStdString();
}
