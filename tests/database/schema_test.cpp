/*
 * Checks what opening the database does to the file: it builds the full schema in a new one,
 * restores or replaces indexes, leaves a newer version's content alone and takes over a file from
 * the old folder. The connection opens on demand, so closing the provider and calling db() again
 * repeats the steps made on open; most tests rely on this. Files in an unusual state are either
 * written through a raw connection before the first db() call or altered through db() and then
 * closed.
 */
#include "db_fixture.h"

#include "database/bill_dao.h"
#include "database/db_schema.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace schema_test_impl {

// The present-day tables with each column's name and declared type.
const QList<QPair<QString, QString>>& expectedTables() {
    // Built once and returned by reference. Columns are listed in table order with no space after
    // a comma, because the text is split at commas alone and a space would become part of the next
    // name.
    static const QList<QPair<QString, QString>> t = {
        {"user_bill", "id INTEGER,userid TEXT,type INTEGER,remark TEXT,money NUMBER,status INTEGER,cateid INTEGER,"
                      "time INTEGER,createtime INTEGER,updatetime INTEGER,assetid INTEGER,fromid INTEGER,"
                      "targetid INTEGER,descinfo TEXT,extra TEXT,fromact TEXT,targetact TEXT,packid INTEGER,"
                      "bookid INTEGER,images TEXT,platform INTEGER,username TEXT,bookname TEXT,tags TEXT"},
        {"category", "id INTEGER,name TEXT,type INTEGER,sort INTEGER,icon TEXT,userid TEXT,parentid INTEGER,"
                     "level INTEGER,editable INTEGER,bookid INTEGER"},
        {"category_icon", "id INTEGER,groupname TEXT,name TEXT,icon TEXT"},
        {"asset_type", "name TEXT,type TEXT"},
        {"user_asset", "id INTEGER,userid TEXT,name TEXT,icon TEXT,color TEXT,money NUMBER,incount INTEGER,"
                       "type INTEGER,stype INTEGER,credit TEXT,createtime INTEGER,status INTEGER,extra TEXT,"
                       "loan TEXT,sort INTEGER,lastpaytime INTEGER,currency TEXT,remark TEXT,groupid TEXT"},
        {"bank", "name TEXT,icon TEXT,c TEXT,name2 TEXT,name3 TEXT,type2 TEXT"},
        {"user_card", "id INTEGER,userid TEXT,type INTEGER,cardno TEXT,bank TEXT,owner TEXT,remark TEXT,"
                      "images TEXT,createtime INTEGER,sort INTEGER"},
        {"user_book2", "bookid INTEGER,userid TEXT,name TEXT,cover TEXT,createtime INTEGER,status INTEGER,"
                       "sort INTEGER,type INTEGER,visible INTEGER,membercount INTEGER,typename TEXT,"
                       "memberid TEXT,config TEXT"},
        {"book_type", "type INTEGER,name TEXT,desc TEXT,icon TEXT,range TEXT"},
        {"key_value", "key TEXT,value TEXT"},
        {"user_budget", "budgetid INTEGER,userid TEXT,bookid INTEGER,type INTEGER,typeinfo TEXT,flag INTEGER,"
                        "cateid INTEGER,money NUMBER,createtime INTEGER,sort INTEGER"},
        {"user_installment", "id INTEGER,name TEXT,userid TEXT,assetid INTEGER,type INTEGER,starttime INTEGER,"
                             "updatetime INTEGER,createtime INTEGER,totalcount INTEGER,count INTEGER,"
                             "totalmoney NUMBER,totalfee NUMBER,money NUMBER,fee NUMBER,status INTEGER,"
                             "packid INTEGER,incount INTEGER,data TEXT"},
        {"user_repeattask", "id INTEGER,userid TEXT,updatetime INTEGER,createtime INTEGER,type INTEGER,"
                            "count INTEGER,status INTEGER,packid INTEGER,data TEXT"},
        {"book_member", "pkey TEXT,id TEXT,name TEXT,avatar TEXT,bookid INTEGER"},
        {"currency3", "symbol TEXT,name TEXT,sign TEXT,iscommon INTEGER,type INTEGER,baseprice REAL,"
                      "pricetime INTEGER,logo TEXT"},
        {"user_log", "logid int,userid TEXT,time INTEGER,tag TEXT,message TEXT"},
        {"asset_snapshot", "dataid TEXT,time INTEGER,assetid INTEGER,userid TEXT,value NUMBER,curr TEXT"},
        {"grace_period_disable", "id INTEGER"},
        {"bill_tag_groups", "id TEXT,name TEXT,sort INTEGER,userid TEXT,bookid INTEGER,createtime INTEGER"},
        {"bill_tags8", "id TEXT,groupid TEXT,name TEXT,sort INTEGER,bookid INTEGER,userid TEXT,color TEXT,"
                       "status INTEGER,createtime INTEGER,updatetime INTEGER"},
        {"saving_plan", "planid TEXT,userid TEXT,name TEXT,remark TEXT,createtime INTEGER,updatetime INTEGER,"
                        "sort INTEGER,mode TEXT,currency TEXT,rule TEXT,icon TEXT,color TEXT,status INTEGER"},
        {"saving_transaction", "transid TEXT,planid TEXT,userid TEXT,amount NUMBER,time INTEGER,remark TEXT,"
                               "billid INTEGER"},
        {"auto_bill_log4", "id TEXT,userid TEXT,billid INTEGER,params TEXT,time INTEGER"},
        {"asset_group", "id TEXT,name TEXT,sort INTEGER,userid TEXT"},
    };
    return t;
}

// Upper-casing both sides makes the comparison ignore case, so a type declared as int matches INT.
QStringList expectedColumns(const QString& list) {
    QStringList out;
    for (const QString& c : list.split(','))
        out << c.toUpper();
    return out;
}

// Asks the file on each call, so a result taken after a reopen shows what that open changed.
QSet<QString> billIndexNames(zdb::Database& d) {
    QSet<QString> s;
    for (const auto& r : d.query("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='user_bill'"))
        s.insert(QString::fromStdString(r["name"].get<std::string>()));
    return s;
}

} // namespace schema_test_impl

using namespace schema_test_impl;

TEST_F(DbTest, NewFileHasEveryTableWithItsColumnsAndTheVersion) {
    // The fixture must not have opened the database yet, or this would not test a new file.
    ASSERT_FALSE(QFileInfo::exists(dbPath()));
    zdb::Database& d = db();
    EXPECT_TRUE(QFileInfo::exists(dbPath()));
    EXPECT_EQ(d.userVersion(), 945);
    // The expected list also has 24 entries, so together with the loop below an additional table
    // fails the test as surely as a missing one.
    EXPECT_EQ(tableNames().size(), 24);
    // Columns are compared as one joined string, so a changed order, name or type or an extra
    // column shows up as a difference.
    for (const auto& [table, cols] : expectedTables())
        EXPECT_EQ(columnsOf(d, table).join(',').toUpper(), expectedColumns(cols).join(',')) << table.toStdString();
    for (const auto& [table, cols] : expectedTables())
        EXPECT_EQ(count("SELECT count(*) FROM " + table), 0) << table.toStdString();
    auto mode = d.query("PRAGMA journal_mode");
    EXPECT_EQ(mode.first().begin().value().get<std::string>(), "wal");
}

// Each insert names just a few columns, so the values read back come from the table's own
// defaults. The tags column has none and must be null, not an empty string.
TEST_F(DbTest, DefaultsOfANewFileApplyToRowsThatOmitThem) {
    db().execute("INSERT INTO bank (name) VALUES ('b')");
    db().execute("INSERT INTO asset_group (id, name, userid) VALUES ('g', 'n', 'u')");
    db().execute("INSERT INTO user_bill (id, money) VALUES (1, 2.5)");
    EXPECT_EQ(db().query("SELECT type2 FROM bank").first()["type2"], "");
    EXPECT_EQ(db().query("SELECT sort FROM asset_group").first()["sort"], 500);
    const auto bill = db().query("SELECT packid, bookid, platform, type, tags FROM user_bill").first();
    EXPECT_EQ(bill["packid"], -1);
    EXPECT_EQ(bill["bookid"], -1);
    EXPECT_EQ(bill["platform"], 0);
    EXPECT_EQ(bill["type"], 0);
    EXPECT_TRUE(bill["tags"].is_null());
}

TEST_F(DbTest, BillIndexesExistAfterEveryOpen) {
    // The lambda goes through db() each time, so the call after the close reopens the file and has
    // the missing index created again.
    const auto indexNames = [this] { return billIndexNames(db()); };
    // A lower bound, so adding another index does not break the test.
    EXPECT_GE(indexNames().size(), 9);
    db().exec("DROP INDEX idx_bill_book_time");
    DBProvider::db().close();
    EXPECT_TRUE(indexNames().contains("idx_bill_book_time"));
}

// A file of an earlier version has the index that sorted every waiting bill for each batch: it
// gains the waiting bills' own index on open and loses the old one, and the push still finds the
// same bills.
TEST_F(DbTest, EarlierFileGainsTheWaitingBillsIndex) {
    const auto indexNames = [this] { return billIndexNames(db()); };
    // Bills 1, 3 and 5 get status 2 and wait to be pushed; 2 and 4 get status 1. Times run from
    // 100 to 500 in step with the ids.
    for (int i = 1; i <= 5; ++i) {
        db().execute("INSERT INTO user_bill (id, userid, type, money, status, time) VALUES (?, 'u1', 0, 1, ?, ?)",
                     {i, i % 2 ? 2 : 1, 100 * i});
    }
    // Puts the file into its earlier state by swapping the two indexes. The version number is left
    // as it is, so the exchange on open cannot depend on finding a lower one.
    db().exec("DROP INDEX idx_bill_waiting");
    db().exec("CREATE INDEX idx_bill_sync ON user_bill (status, userid, type, time, packid)");
    DBProvider::db().close();

    // This call reopens the file, so the names are those left after the exchange.
    const QSet<QString> names = indexNames();
    EXPECT_TRUE(names.contains("idx_bill_waiting"));
    EXPECT_FALSE(names.contains("idx_bill_sync"));
    BillDao dao;
    EXPECT_EQ(dao.getUnSyncCount("u1"), 3);
    QList<qint64> ids;
    for (const Bill& b : dao.listUnSync("u1", 200))
        ids << b.id;
    // The latest time comes first: 500, 300 and 100 belong to bills 5, 3 and 1.
    EXPECT_EQ(ids, (QList<qint64>{5, 3, 1}));
}

TEST_F(DbTest, OneConnectionUntilClosed) {
    zdb::Database* first = &db();
    // Comparing addresses shows that repeated calls share one connection and do not open a second.
    EXPECT_EQ(&db(), first);
    db().execute("INSERT INTO key_value (key, value) VALUES ('k', 'v')");
    DBProvider::db().close();
    // Asking the provider whether it is open does not open it, whereas the count below goes
    // through db() and does. The row must still be there because it was written to the file.
    EXPECT_FALSE(DBProvider::db().isOpen());
    EXPECT_EQ(count("SELECT count(*) FROM key_value"), 1);
}

TEST_F(DbTest, NewerFileKeepsItsVersionAndEverythingInIt) {
    {
        // Written before the first db() call, so that call finds an existing file with a higher
        // version.
        zdb::Database raw;
        raw.open(dbPath());
        raw.exec("CREATE TABLE future_table (x TEXT); INSERT INTO future_table VALUES ('kept');");
        // This table lacks userid, status and time, which the current one has, so opening must
        // cope with a different shape without rebuilding the table.
        raw.exec("CREATE TABLE user_bill (id INTEGER PRIMARY KEY, money NUMBER NOT NULL, newcol TEXT)");
        raw.exec("INSERT INTO user_bill VALUES (7, 1.5, 'n')");
        raw.setUserVersion(951);
    }
    EXPECT_EQ(db().userVersion(), 951);
    EXPECT_EQ(count("SELECT count(*) FROM future_table"), 1);
    EXPECT_EQ(db().query("SELECT newcol FROM user_bill WHERE id=7").first()["newcol"], "n");
    // A second open must not lower the version either.
    DBProvider::db().close();
    EXPECT_EQ(db().userVersion(), 951);
}

TEST_F(DbTest, FileOfEarlierVersionsIsMovedOnceFromTheDocumentsFolder) {
    QTemporaryDir docs;
    // Has to be set before the first db() call, since the old folder is looked at on open.
    qputenv("ZELVO_DOCUMENTS_DIR", docs.path().toUtf8());
    const QString old = docs.path() + "/zelvoapp.db";
    {
        // The inner scope ends this connection before the file is moved.
        zdb::Database raw;
        raw.open(old);
        raw.exec(QString::fromLatin1(DbSchema::createSql("key_value").toUtf8()));
        raw.exec("INSERT INTO key_value VALUES ('book_covers', 'x')");
        raw.setUserVersion(945);
    }
    // The first access triggers the move; finding the row shows that the content came along and no
    // empty file was created instead.
    EXPECT_EQ(count("SELECT count(*) FROM key_value"), 1);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(dbPath()));

    // With files in both places the one in the data folder wins and the other stays untouched.
    DBProvider::db().close();
    QFile::copy(dbPath(), old);
    // Makes the two files differ: the one in the data folder now has no rows, while the copy in
    // the old folder still has one. The count of 0 after reopening therefore tells which file was
    // used.
    db().execute("DELETE FROM key_value");
    DBProvider::db().close();
    EXPECT_EQ(count("SELECT count(*) FROM key_value"), 0);
    EXPECT_TRUE(QFileInfo::exists(old));
    // The variable belongs to the whole process, and later tests would otherwise be pointed at a
    // folder that no longer exists.
    qunsetenv("ZELVO_DOCUMENTS_DIR");
}
