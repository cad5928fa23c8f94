#include "db_fixture.h"

#include "database/bill_dao.h"

// Bill lists read their rows column by column; every row must become exactly the bill that the
// map reader makes of it, including rows with values of unusual kinds.
TEST_F(DbTest, BillRowsReadStraightMatchTheMapReader) {
    Bill full;
    full.id = 1;
    full.userid = "u1";
    full.type = Bill::Transfer;
    full.money = 12.34;
    full.time = 500;
    full.createtime = 400;
    full.updatetime = 450;
    full.fromid = 3;
    full.targetid = 4;
    full.descinfo = QString::fromUtf8("现金->卡");
    full.fromact = "cash";
    full.targetact = "card";
    full.packId = 9;
    full.bookId = 7;
    full.platform = 122;
    full.setUserName(QString("Ann"));
    full.setBookName(QString("Home"));
    full.images = QStringList{"a.jpg", "b.jpg"};
    full.setFeeOrCoupon(1.5);
    full.setFlag(2);
    full.ensureExtra().tagIDs = QStringList{"t1"};
    BillDao dao;
    dao.saveAll({full});

    const char* rows[] = {
        "(2, 'u1', 0, 10, 2, 600)",      // only the required columns
        "(3, 'u1', 0, '7.25', 2, 600)",  // money written as text
        "(4, 'u1', '1', 5, '2', '601')", // integers written as text
        "(5, 'u1', 0, 5, 2, 'noon')",    // a time that is no number
        "(6, NULL, 0, 5, 2, 602)",       // no user
        "(7, 'u1', 0, 5, 2, 603)",
    };
    for (const char* r : rows)
        db().execute(QString("INSERT INTO user_bill (id, userid, type, money, status, time) VALUES ") + r);
    const struct {
        qint64 id;
        const char* set;
    } changes[] = {
        {7, "createtime=12.7, cateid=NULL, platform=NULL, bookid=NULL, assetid=NULL, packid=NULL"},
        {8, "extra='null', images='null'"},
        {9, "extra='[]', images='[]'"},
        {10, "extra='{bad', images='[\"a\"]'"},
        {11, "images='\"one\"'"},
        {12, "images='[\"a\",null,\"b\"]', remark=X'6869'"},
        {13, "extra='{\"flag\":1,\"transfee\":\"2\"}', cateid=2.5"},
        {14, "cateid=4.0, remark=42, descinfo=''"},
        {15, "userid='u2', username='Bob', bookname='Work'"},
    };
    for (const auto& c : changes) {
        if (c.id != 7)
            db().execute("INSERT INTO user_bill (id, userid, type, money, status, time) VALUES (?, 'u1', 0, 1, 2, 700)",
                         {c.id});
        db().execute(QString("UPDATE user_bill SET ") + c.set + " WHERE id=?", {c.id});
    }

    const TableAccess::RawOptions order{.orderCols = {{"id", true}}};
    const QList<Bill> straight = dao._queryBills({}, {}, order);
    const QList<Bill> mapped = dao.parseDB(dao.listAllRaw({}, {}, order));
    QList<qint64> ids;
    for (const Bill& b : straight)
        ids << b.id;
    // Rows 5, 6, 10, 11 and 13 are no bills: a time or user that cannot be read, malformed text.
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 4, 7, 8, 9, 12, 14, 15}));
    ASSERT_EQ(straight.size(), mapped.size());
    for (int i = 0; i < straight.size(); ++i) {
        const Bill& a = straight[i];
        const Bill& b = mapped[i];
        SCOPED_TRACE(a.id);
        EXPECT_EQ(a.toDbJson().dump(), b.toDbJson().dump());
        EXPECT_EQ(a.images, b.images);
        EXPECT_EQ(a.extra.has_value(), b.extra.has_value());
        EXPECT_EQ(a.cateid, b.cateid);
    }
    EXPECT_EQ(straight.first().toDbJson().dump(), full.toDbJson().dump());
}

// A stored status of 4294967297 once became 1 (synced) and the bill was never pushed.
TEST_F(DbTest, BillRowsWithIntegersOutsideTheirFieldAreRefused) {
    BillDao dao;
    const char* rows[] = {
        "(1, 'u1', 0, 5, 2, 600, 0)",          // a good row
        "(2, 'u1', 0, 5, 4294967297, 600, 0)", // status
        "(3, 'u1', 4294967296, 5, 2, 600, 0)", // type
        "(4, 'u1', 0, 5, 2, 600, 9000000000)", // platform
        "(5, 'u1', 0, 5, -2147483649, 600, 0)", "(6, 'u1', 0, 5, 2147483647, 600, 0)",
    };
    for (const char* r : rows)
        db().execute(QString("INSERT INTO user_bill (id, userid, type, money, status, time, platform) VALUES ") + r);
    testenv::LogCapture log;
    QList<qint64> ids;
    for (const Bill& b : dao._queryBills({}, {}, {.orderCols = {{"id", true}}}))
        ids << b.id;
    EXPECT_EQ(ids, (QList<qint64>{1, 6}));
    EXPECT_GE(log.lines().size(), 4);
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    db().execute("UPDATE user_bill SET extra=? WHERE id=1", {QString::fromStdString("{\"x\":" + deep + "}")});
    EXPECT_TRUE(dao._queryBills({}, {}, {}).size() == 1); // row 6 only
    EXPECT_TRUE(log.contains("nested deeper"));
}
