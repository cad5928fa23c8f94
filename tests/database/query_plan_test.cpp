#include "db_fixture.h"

#include "database/bill_dao.h"

// The bill lists that run over every bill of a book reach their rows through indexes.
TEST_F(DbTest, BillListsUseIndexesInsteadOfScanningTheTable) {
    BillDao dao;
    Bill b;
    b.id = 1;
    b.userid = "u1";
    b.time = 100;
    dao.saveAll({b});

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
    for (const auto& q : queries) {
        statements.clear();
        q.run();
        ASSERT_FALSE(statements.isEmpty()) << q.name;
        for (const QString& sql : statements) {
            for (const auto& row : db().query("EXPLAIN QUERY PLAN " + sql)) {
                const QString detail = QString::fromStdString(row["detail"].get<std::string>());
                EXPECT_FALSE(detail.startsWith("SCAN user_bill")) << q.name << ": " << detail.toStdString();
            }
        }
    }
    db().setTrace({});
}

// The database sums come from the covering index alone, and the bills summed one by one are
// found through their own index, without visiting the others.
TEST_F(DbTest, StatisticSumsReadOnlyTheirIndexes) {
    BillDao dao;
    dao.saveAll({});
    QStringList statements;
    db().setTrace([&](const QString& sql) {
        if (sql.contains("FROM \"user_bill\"")) statements << sql;
    });
    dao.statByTime("u1", {-1}, 0, 1000);
    db().setTrace({});
    QStringList plans;
    for (const QString& sql : statements) {
        for (const auto& row : db().query("EXPLAIN QUERY PLAN " + sql))
            plans << QString::fromStdString(row["detail"].get<std::string>());
    }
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
