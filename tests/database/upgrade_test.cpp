/*
 * Builds database files in the state an older version would leave, opens them through the shared
 * provider and checks what the upgrade made of them. Each case writes tables and a version number
 * through a raw connection of its own, lets that connection go, and then calls the fixture's db(),
 * where the upgrade runs. The results are read back with queries and with the fixture's table and
 * column helpers. The file on disk is all that passes from one connection to the other, so a case
 * that loops closes the provider and deletes the file between rounds.
 */
#include "db_fixture.h"

#include "database/db_schema.h"

namespace upgrade_test_impl {

// The tables of the oldest file format the program still upgrades.
void writeVersion12(zdb::Database& raw) {
    // There is no packid, bookid, fromact or targetact here: the upgrade has to add them, and the
    // tests look for them afterwards.
    raw.exec("CREATE TABLE user_bill (id INTEGER PRIMARY KEY, userid TEXT, type INTEGER DEFAULT 0, remark TEXT, "
             "money NUMBER NOT NULL, status INTEGER, cateid INTEGER, time INTEGER, createtime INTEGER, "
             "updatetime INTEGER, assetid INTEGER, fromid INTEGER, targetid INTEGER, descinfo TEXT, extra TEXT)");
    raw.exec("CREATE TABLE category (id INTEGER PRIMARY KEY, name TEXT, type INTEGER DEFAULT 0, "
             "sort INTEGER DEFAULT 0, icon TEXT, userid TEXT)");
    raw.exec("CREATE TABLE category_icon (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, groupname TEXT, "
             "name TEXT, icon TEXT)");
    raw.exec(
        "INSERT INTO user_bill (id, userid, money, status, time, remark) VALUES (11, 'u1', 12.5, 1, 100, 'lunch')");
    raw.exec("INSERT INTO category (id, name) VALUES (3, 'food')");
    raw.setUserVersion(12);
}

} // namespace upgrade_test_impl

using namespace upgrade_test_impl;

class UpgradeTest : public DbTest {
protected:
    // Writes a file with the given tables and version, then opens it through the provider.
    template <class F>
    zdb::Database& openAfter(int version, F&& write) {
        {
            // The raw connection lives only in this block, so it is gone before the provider opens
            // the same path.
            zdb::Database raw;
            raw.open(dbPath());
            write(raw);
            // Set after write() has run, so it replaces a version the writer left: writeVersion12
            // leaves 12, but the case that starts at 17 reuses its tables.
            raw.setUserVersion(version);
        }
        return db();
    }
};

TEST_F(UpgradeTest, OldestFileGetsEveryPresentDayColumnAndKeepsItsRows) {
    zdb::Database& d = openAfter(12, writeVersion12);
    EXPECT_EQ(d.userVersion(), 945);
    EXPECT_EQ(tableNames().size(), 24);
    for (const DbSchema::Table& t : DbSchema::tables()) {
        QStringList want;
        for (const DbSchema::Column& c : t.columns)
            want << c.name;
        QStringList have;
        // An entry reads like "groupid TEXT", and the part before the first space is the name.
        // Lists are compared, not sets, so the added columns must also stand in the order of the
        // schema.
        for (const QString& c : columnsOf(d, t.name))
            have << c.section(' ', 0, 0);
        EXPECT_EQ(have, want) << t.name.toStdString();
    }
    const auto bill = d.query("SELECT * FROM user_bill WHERE id=11").first();
    EXPECT_EQ(bill["remark"], "lunch");
    EXPECT_EQ(bill["money"], 12.5);
    EXPECT_EQ(bill["packid"], -1);
    EXPECT_EQ(bill["bookid"], -1);
    // The row was written with an id and a name only, into a table without these three columns, so
    // the values come from the upgrade.
    EXPECT_EQ(d.query("SELECT parentid, level, editable FROM category").first(),
              zdb::Row::parse(R"({"parentid":-1,"level":1,"editable":1})"));
}

TEST_F(UpgradeTest, StepsRunOnlyAboveTheOldVersion) {
    // A file at 944 lacks only what 945 brought.
    zdb::Database& d = openAfter(944, [](zdb::Database& raw) {
        // Starts from the present-day tables; the drops below then take away what the step to 945
        // has to bring back.
        DbSchema::createAll(raw);
        raw.exec("DROP TABLE asset_group");
        raw.exec("ALTER TABLE user_asset DROP COLUMN groupid");
        raw.exec("ALTER TABLE user_card DROP COLUMN images");
        raw.exec("DROP TABLE saving_plan"); // 939 must not run again
    });
    EXPECT_TRUE(tableNames().contains("asset_group"));
    EXPECT_TRUE(columnsOf(d, "user_asset").contains("groupid TEXT"));
    EXPECT_TRUE(columnsOf(d, "user_card").contains("images TEXT"));
    EXPECT_FALSE(tableNames().contains("saving_plan"));
}

TEST_F(UpgradeTest, TagsOfTheOldTagTableAreCopied) {
    // Both versions start from the same content, so a difference in the result comes from the
    // version number alone.
    const auto writeOld = [](zdb::Database& raw) {
        DbSchema::createAll(raw);
        raw.exec("CREATE TABLE bill_tags (id TEXT PRIMARY KEY, groupid TEXT, name TEXT, sort INTEGER, bookid INTEGER, "
                 "userid TEXT, color TEXT, status INTEGER, createtime INTEGER, updatetime INTEGER)");
        raw.exec("INSERT INTO bill_tags VALUES ('t1', 'g', 'trip', 2, -1, 'u1', '#f00', 1, 10, 20)");
        raw.exec("INSERT INTO bill_tags VALUES ('t2', NULL, 'work', 0, 5, 'u1', NULL, 2, 0, 0)");
        raw.exec("INSERT INTO bill_tags (id) VALUES ('nameless')");
        // The new table already holds a row with the id t1. The copy has to overwrite it, as
        // 'trip' is expected in place of 'stale'.
        raw.exec("INSERT INTO bill_tags8 (id, name) VALUES ('t1', 'stale')");
    };
    struct Case {
        int version;
        qint64 copied;
    };
    // At 937 the copying step is still to come, so t1 and t2 both count. At 938 it is already
    // done: t1 keeps the name 'stale', t2 is not there, and the count is 0.
    for (const Case c : {Case{937, 2}, Case{938, 0}}) {
        SCOPED_TRACE(c.version);
        QFile::remove(dbPath());
        zdb::Database& d = openAfter(c.version, writeOld);
        EXPECT_EQ(count("SELECT count(*) FROM bill_tags8 WHERE id IN ('t1','t2') AND name!='stale'"), c.copied);
        EXPECT_EQ(count("SELECT count(*) FROM bill_tags"), 3); // the old table stays as it was
        if (c.copied) {
            EXPECT_EQ(d.query("SELECT * FROM bill_tags8 WHERE id='t1'").first(),
                      zdb::Row::parse(R"({"id":"t1","groupid":"g","name":"trip","sort":2,"bookid":-1,"userid":"u1",
                                          "color":"#f00","status":1,"createtime":10,"updatetime":20})"));
            EXPECT_EQ(count("SELECT count(*) FROM bill_tags8 WHERE id='nameless'"), 0);
        }
        DBProvider::db().close();
    }
}

TEST_F(UpgradeTest, WrongDeletedImportBillsOfTheSignedInUserAreRemoved) {
    for (const QString& user : {QString("u1"), QString()}) {
        SCOPED_TRACE(user.toStdString());
        userId = user;
        QFile::remove(dbPath());
        openAfter(899, [&](zdb::Database& raw) {
            DbSchema::createAll(raw);
            // Bills 2, 3 and 4 each differ from bill 1 in one value only (pack, status, user), so
            // each condition of the removal is tested alone.
            const QString insert = "INSERT INTO user_bill (id, userid, money, status, packid) VALUES (?, ?, 1, ?, ?)";
            raw.execute(insert, {1, user, 10087, 5});      // removed
            raw.execute(insert, {2, user, 10087, -1});     // not an import pack
            raw.execute(insert, {3, user, 2, 5});          // an ordinary status
            raw.execute(insert, {4, "someone", 10087, 5}); // another user
        });
        QList<qint64> left;
        for (const auto& r : db().query("SELECT id FROM user_bill ORDER BY id"))
            left << r["id"].get<qint64>();
        EXPECT_EQ(left, (QList<qint64>{2, 3, 4}));
        DBProvider::db().close();
    }
}

// SQLite refuses to add a column whose name exists, so the upgrade's own addition of fromact fails
// here, and the version must still reach 945.
TEST_F(UpgradeTest, FailingAdditionDoesNotStopTheRestOfItsStep) {
    // user_bill already has fromact; targetact of the same step must still be added.
    zdb::Database& d = openAfter(17, [](zdb::Database& raw) {
        writeVersion12(raw);
        raw.exec("ALTER TABLE user_bill ADD COLUMN fromact TEXT");
    });
    EXPECT_TRUE(columnsOf(d, "user_bill").contains("targetact TEXT"));
    EXPECT_EQ(d.userVersion(), 945);
}

TEST_F(UpgradeTest, FailedUpgradeKeepsTheOldVersionForTheNextOpen) {
    // Without a bill table the step of 900 cannot run: the open fails and nothing is committed.
    {
        zdb::Database raw;
        raw.open(dbPath());
        raw.exec("CREATE TABLE category (id INTEGER PRIMARY KEY, name TEXT)");
        raw.setUserVersion(899);
    }
    EXPECT_THROW(db(), zdb::SqlError);
    // A raw connection runs no upgrade, so it shows the version as the failed open left it in the
    // file.
    zdb::Database raw;
    raw.open(dbPath());
    EXPECT_EQ(raw.userVersion(), 899);
}
