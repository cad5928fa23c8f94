/*
 * Checks the general table layer under the DAOs: the SQL text it builds, saving all or nothing,
 * and what its writes and deletions report. TableAccess is used directly with raw rows of
 * user_bill, and BaseDao through a small record type on user_card that shows the conversion both
 * ways. Triggers and a bill without money provoke failing writes, and plain count queries then
 * look at the table without going through the tested code.
 */
#include "db_fixture.h"

#include "database/base_dao.h"
#include "database/bill_dao.h"

namespace base_dao_test_impl {

struct TestCard {
    qint64 id = 0;
    QString userid;
    int sort = 0;
    std::optional<QString> cardno;
    // An unset cardno is left out of the row rather than written as null, so the column falls back
    // to its default when the record is stored.
    zdb::Row toDbJson() const {
        zdb::Row r = zdb::Row::object();
        r["id"] = id;
        r["userid"] = userid.toStdString();
        r["sort"] = sort;
        if (cardno) r["cardno"] = cardno->toStdString();
        return r;
    }
};

class TestCardTable : public BaseDao<TestCard> {
public:
    TestCardTable() : BaseDao<TestCard>("user_card") {}
    // A row without a usable id is no record. A cardno that is missing or NULL leaves the field
    // empty, since just a string is taken.
    std::optional<TestCard> parseFromDB(const zdb::Row& row) const override {
        if (!row.contains("id") || row["id"].is_null()) return std::nullopt;
        TestCard c;
        c.id = row["id"].get<qint64>();
        c.userid = QString::fromStdString(row.value("userid", std::string()));
        c.sort = row.value("sort", 0);
        if (row.contains("cardno") && row["cardno"].is_string())
            c.cardno = QString::fromStdString(row["cardno"].get<std::string>());
        return c;
    }
};

// Without money the key is left out and the table refuses the row, which is how the tests make a
// batch fail at a chosen place.
zdb::Row bill(qint64 id, std::optional<double> money) {
    zdb::Row r = {{"id", id}, {"userid", "u"}, {"status", 2}};
    if (money) r["money"] = *money;
    return r;
}

} // namespace base_dao_test_impl

using namespace base_dao_test_impl;

TEST(BaseDaoText, WhereAndOrderClauses) {
    struct Case {
        std::optional<QStringList> wheres;
        // True: the entries are column names and get "=?" appended, so "type!" turns into
        // "type!=?". False: they are complete conditions and are merely joined with AND.
        bool equals;
        std::optional<QString> want;
    };
    const Case cases[] = {
        {QStringList{"userid", "type!", "status"}, true, " userid=? AND type!=? AND status=? "},
        {QStringList{"time>=?", "time<=?"}, false, " time>=? AND time<=? "},
        {QStringList{}, true, ""},
        {std::nullopt, true, std::nullopt},
    };
    // An empty list gives an empty text, while a missing list stays missing; the two are not
    // interchangeable.
    for (const Case& c : cases)
        EXPECT_EQ(TableAccess::generateWhereAndSQL(c.wheres, c.equals), c.want);

    EXPECT_EQ(TableAccess::buildOrderSQL({}), std::nullopt);
    EXPECT_EQ(TableAccess::buildOrderSQL({{"type", true}, {"createtime", false}}), " type ASC, createtime DESC");
}

TEST(BaseDaoText, LikePatternsAreEscaped) {
    // The escape character is doubled as well, so the pattern reads %50\%\_a\\b% once the C++
    // escapes are resolved.
    EXPECT_EQ(zdb::likeContains("50%_a\\b"), "%50\\%\\_a\\\\b%");
    EXPECT_EQ(zdb::likeContains("plain"), "%plain%");
}

TEST_F(DbTest, SaveAllStoresEveryRecordOrNone) {
    TableAccess bills("user_bill");
    // The third bill fails after two good ones, and those two must not remain.
    EXPECT_THROW(bills.saveAllRows({bill(1, 1.0), bill(2, 2.0), bill(3, std::nullopt)}), zdb::SqlError);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 0);

    // The null entry is skipped and does not make the batch fail.
    bills.saveAllRows({bill(1, 1.0), nullptr, bill(2, 2.0)});
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 2);

    // Replacing the whole table: a failure keeps the old rows.
    EXPECT_THROW(bills.saveAllRows({bill(5, 5.0), bill(6, std::nullopt)}, true), zdb::SqlError);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 2);
    bills.saveAllRows({bill(5, 5.0)}, true);
    // One number checks both facts: highest id 5 plus one row is 6. With the old two rows still
    // there it would be 8.
    EXPECT_EQ(count("SELECT max(id) + count(*) FROM user_bill"), 6);
    // An empty list with the clear flag set still empties the table.
    bills.saveAllRows({}, true);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 0);
}

TEST_F(DbTest, RecordsRoundTripThroughTheirDao) {
    TestCardTable cards;
    EXPECT_EQ(cards.findById(QVariant()), std::nullopt);
    EXPECT_TRUE(cards.insertOrReplace({.id = 1, .userid = "u", .sort = 4, .cardno = "6222"}));
    cards.saveAll({{.id = 2, .userid = "u", .sort = 1}, {.id = 3, .userid = "v", .sort = 0}});

    // A replaced row takes the defaults for the columns the new record leaves out.
    EXPECT_TRUE(cards.insertOrReplace({.id = 1, .userid = "u"}));
    const auto one = cards.findById(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->sort, 0);
    EXPECT_EQ(one->cardno, std::nullopt);

    // false means descending: card 2 with sort 1 comes before card 1, whose sort went back to 0.
    const auto mine = cards.listAll({"userid"}, {"u"}, {.orderCols = {{"sort", false}}});
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[0].id, 2);
    // The filter sees the parsed record, not the row, and keeps those for which it returns true.
    const auto filtered = cards.listAll({}, {}, {.dbFilter = [](TestCard& c) { return c.userid == "v"; }});
    ASSERT_EQ(filtered.size(), 1);
    EXPECT_EQ(filtered[0].id, 3);
    EXPECT_EQ(cards.listAll({}, {}, {.limit = 1}).size(), 1);

    EXPECT_EQ(cards.updateFieldsBy({"userid"}, {"u"}, {{"sort", 9}}), 2);
    EXPECT_EQ(count("SELECT count(*) FROM user_card WHERE sort=9"), 2);

    EXPECT_FALSE(cards.remove(42));
    EXPECT_TRUE(cards.remove(3));
    EXPECT_EQ(cards.deleteAll({"userid"}, {"u"}), 2);
}

TEST_F(DbTest, AWriteThatStoresNothingReportsFailure) {
    TestCardTable cards;
    ASSERT_TRUE(cards.insertOrReplace({.id = 1, .userid = "u"}));
    // A write the database drops without an error.
    db().execute("CREATE TRIGGER drop_v BEFORE INSERT ON user_card WHEN NEW.userid = 'v' "
                 "BEGIN SELECT RAISE(IGNORE); END");
    EXPECT_FALSE(cards.insertOrReplace({.id = 2, .userid = "v"}));
    EXPECT_EQ(cards.findById(2), std::nullopt);
    // A write the database refuses reaches the caller as an error.
    db().execute("CREATE TRIGGER refuse_w BEFORE INSERT ON user_card WHEN NEW.userid = 'w' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(cards.insertOrReplace({.id = 3, .userid = "w"}), zdb::SqlError);
    EXPECT_TRUE(cards.insertOrReplace({.id = 1, .userid = "u", .sort = 2}));
}

TEST_F(DbTest, DeletingByIdsReportsWhatHappened) {
    TableAccess bills("user_bill");
    bills.saveAllRows({bill(1, 1.0), bill(2, 2.0), bill(3, 3.0)});
    EXPECT_FALSE(bills.deleteByIds({}));
    EXPECT_FALSE(bills.deleteByIds({99}));
    // One hit is enough for true, although 99 does not exist; no ids or no hits give false.
    EXPECT_TRUE(bills.deleteByIds({1, 99, 3}));
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 1);

    const BillDao billDao;
    EXPECT_TRUE(billDao.updateFields(2, {{"status", 1}}));
    EXPECT_FALSE(billDao.updateFields(99, {{"status", 1}}));
    // Bill 2 exists, but with no field to set there is nothing to update, and the answer is false.
    EXPECT_FALSE(billDao.updateFields(2, zdb::Row::object()));
    EXPECT_EQ(count("SELECT status FROM user_bill WHERE id=2"), 1);
}

TEST_F(DbTest, ValuesNeverBecomeStatementText) {
    TableAccess bills("user_bill");
    bills.saveAllRows({bill(1, 1.0)});
    // Pasted into the statement, the quote would close the text and OR 1=1 would match each row.
    // Bound as a value it is merely a user id that nobody has.
    const QString hostile = "u' OR 1=1; DROP TABLE user_bill; --";
    EXPECT_TRUE(bills.listAllRaw({"userid"}, {hostile}).isEmpty());
    EXPECT_EQ(bills.deleteAll({"userid"}, {hostile}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 1);
}
