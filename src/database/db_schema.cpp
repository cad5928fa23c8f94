/*
 * Keeps the table layout once, as data, and derives from it the SQL that creates a new file or
 * upgrades an older one; it also sets up the bill indexes. createAll turns the whole list into
 * CREATE statements. upgrade walks the version steps, whose creations use that same list, and then
 * has addMissingColumns compare the file with it. Creating and altering statements go through
 * executeSql, which logs a failure and carries on, so a step may overlap what is already there.
 * ensureIndexes needs the tables and their columns in place, so it belongs after creation or
 * upgrade.
 */
#include "database/db_schema.h"

#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QSet>
#include <nlohmann/json.hpp>

namespace DbSchema {

namespace db_schema_impl {

// The order of the columns here is their order in a new file only. An upgraded file has later
// columns at the end of the table, in the order they were added, so rows have to be read by column
// name and not by position.
QList<Table> buildTables() {
    // A table added here reaches new files by itself, but an older file also needs a create step
    // in steps(), because addMissingColumns passes over tables that don't exist. user_bill,
    // category and category_icon have no such step: an older file is expected to hold them
    // already. Write PRIMARY KEY in capitals, as addMissingColumns looks for exactly that text.
    return {
        {"user_bill",
         {{"id", "INTEGER PRIMARY KEY"},
          {"userid", "TEXT"},
          {"type", "INTEGER DEFAULT 0"},
          {"remark", "TEXT"},
          {"money", "NUMBER NOT NULL"},
          {"status", "INTEGER"},
          {"cateid", "INTEGER"},
          {"time", "INTEGER"},
          {"createtime", "INTEGER"},
          {"updatetime", "INTEGER"},
          {"assetid", "INTEGER"},
          {"fromid", "INTEGER"},
          {"targetid", "INTEGER"},
          {"descinfo", "TEXT"},
          {"extra", "TEXT"},
          {"fromact", "TEXT"},
          {"targetact", "TEXT"},
          {"packid", "INTEGER DEFAULT -1"},
          {"bookid", "INTEGER DEFAULT -1"},
          {"images", "TEXT"},
          {"platform", "INTEGER DEFAULT 0"},
          {"username", "TEXT"},
          {"bookname", "TEXT"},
          {"tags", "TEXT DEFAULT NULL"}}},
        {"category",
         {{"id", "INTEGER PRIMARY KEY"},
          {"name", "TEXT"},
          {"type", "INTEGER DEFAULT 0"},
          {"sort", "INTEGER DEFAULT 0"},
          {"icon", "TEXT"},
          {"userid", "TEXT"},
          {"parentid", "INTEGER DEFAULT -1"},
          {"level", "INTEGER DEFAULT 1"},
          {"editable", "INTEGER DEFAULT 1"},
          {"bookid", "INTEGER DEFAULT -1"}}},
        {"category_icon",
         {{"id", "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"},
          {"groupname", "TEXT"},
          {"name", "TEXT"},
          {"icon", "TEXT"}}},
        {"asset_type", {{"name", "TEXT"}, {"type", "TEXT"}}},
        {"user_asset",
         {{"id", "INTEGER NOT NULL PRIMARY KEY"},
          {"userid", "TEXT NOT NULL"},
          {"name", "TEXT NOT NULL"},
          {"icon", "TEXT NOT NULL"},
          {"color", "TEXT"},
          {"money", "NUMBER NOT NULL"},
          {"incount", "INTEGER DEFAULT 1"},
          {"type", "INTEGER NOT NULL"},
          {"stype", "INTEGER NOT NULL"},
          {"credit", "TEXT"},
          {"createtime", "INTEGER"},
          {"status", "INTEGER DEFAULT 0"},
          {"extra", "TEXT DEFAULT NULL"},
          {"loan", "TEXT DEFAULT NULL"},
          {"sort", "INTEGER DEFAULT 0"},
          {"lastpaytime", "INTEGER DEFAULT -1"},
          {"currency", "TEXT DEFAULT NULL"},
          {"remark", "TEXT DEFAULT NULL"},
          {"groupid", "TEXT DEFAULT NULL"}}},
        {"bank",
         {{"name", "TEXT"},
          {"icon", "TEXT"},
          {"c", "TEXT"},
          {"name2", "TEXT DEFAULT NULL"},
          {"name3", "TEXT DEFAULT NULL"},
          {"type2", "TEXT DEFAULT ''"}}},
        {"user_card",
         {{"id", "INTEGER PRIMARY KEY"},
          {"userid", "TEXT"},
          {"type", "INTEGER DEFAULT 0"},
          {"cardno", "TEXT"},
          {"bank", "TEXT"},
          {"owner", "TEXT"},
          {"remark", "TEXT"},
          {"images", "TEXT"},
          {"createtime", "INTEGER"},
          {"sort", "INTEGER DEFAULT 0"}}},
        {"user_book2",
         {{"bookid", "INTEGER PRIMARY KEY"},
          {"userid", "TEXT"},
          {"name", "TEXT"},
          {"cover", "TEXT"},
          {"createtime", "INTEGER DEFAULT 0"},
          {"status", "INTEGER DEFAULT 0"},
          {"sort", "INTEGER DEFAULT 0"},
          {"type", "INTEGER DEFAULT 0"},
          {"visible", "INTEGER DEFAULT 1"},
          {"membercount", "INTEGER DEFAULT 1"},
          {"typename", "TEXT"},
          {"memberid", "TEXT"},
          {"config", "TEXT"}}},
        {"book_type",
         {{"type", "INTEGER PRIMARY KEY"},
          {"name", "TEXT"},
          {"desc", "TEXT"},
          {"icon", "TEXT DEFAULT NULL"},
          {"range", "TEXT DEFAULT NULL"}}},
        {"key_value", {{"key", "TEXT"}, {"value", "TEXT"}}},
        {"user_budget",
         {{"budgetid", "INTEGER PRIMARY KEY"},
          {"userid", "TEXT NOT NULL"},
          {"bookid", "INTEGER NOT NULL"},
          {"type", "INTEGER NOT NULL"},
          {"typeinfo", "TEXT NOT NULL"},
          {"flag", "INTEGER NOT NULL"},
          {"cateid", "INTEGER"},
          {"money", "NUMBER NOT NULL"},
          {"createtime", "INTEGER DEFAULT 0"},
          {"sort", "INTEGER DEFAULT 0"}}},
        {"user_installment",
         {{"id", "INTEGER PRIMARY KEY"},
          {"name", "TEXT"},
          {"userid", "TEXT"},
          {"assetid", "INTEGER"},
          {"type", "INTEGER"},
          {"starttime", "INTEGER"},
          {"updatetime", "INTEGER"},
          {"createtime", "INTEGER"},
          {"totalcount", "INTEGER"},
          {"count", "INTEGER"},
          {"totalmoney", "NUMBER NOT NULL"},
          {"totalfee", "NUMBER NOT NULL"},
          {"money", "NUMBER NOT NULL"},
          {"fee", "NUMBER NOT NULL"},
          {"status", "INTEGER"},
          {"packid", "INTEGER"},
          {"incount", "INTEGER"},
          {"data", "TEXT NOT NULL"}}},
        {"user_repeattask",
         {{"id", "INTEGER PRIMARY KEY"},
          {"userid", "TEXT"},
          {"updatetime", "INTEGER"},
          {"createtime", "INTEGER"},
          {"type", "INTEGER"},
          {"count", "INTEGER"},
          {"status", "INTEGER"},
          {"packid", "INTEGER"},
          {"data", "TEXT NOT NULL"}}},
        {"book_member",
         {{"pkey", "TEXT PRIMARY KEY"}, {"id", "TEXT"}, {"name", "TEXT"}, {"avatar", "TEXT"}, {"bookid", "INTEGER"}}},
        {"currency3",
         {{"symbol", "TEXT NOT NULL PRIMARY KEY"},
          {"name", "TEXT"},
          {"sign", "TEXT"},
          {"iscommon", "INTEGER NOT NULL DEFAULT 0"},
          {"type", "INTEGER NOT NULL"},
          {"baseprice", "REAL NOT NULL"},
          {"pricetime", "INTEGER NOT NULL"},
          {"logo", "TEXT"}}},
        {"user_log",
         {{"logid", "int NOT NULL PRIMARY KEY"},
          {"userid", "TEXT"},
          {"time", "INTEGER NOT NULL"},
          {"tag", "TEXT DEFAULT NULL"},
          {"message", "TEXT"}}},
        {"asset_snapshot",
         {{"dataid", "TEXT NOT NULL PRIMARY KEY"},
          {"time", "INTEGER NOT NULL"},
          {"assetid", "INTEGER NOT NULL"},
          {"userid", "TEXT NOT NULL"},
          {"value", "NUMBER NOT NULL"},
          {"curr", "TEXT DEFAULT NULL"}}},
        {"grace_period_disable", {{"id", "INTEGER NOT NULL PRIMARY KEY"}}},
        {"bill_tag_groups",
         {{"id", "TEXT PRIMARY KEY"},
          {"name", "TEXT"},
          {"sort", "INTEGER DEFAULT 0"},
          {"userid", "TEXT"},
          {"bookid", "INTEGER DEFAULT -1"},
          {"createtime", "INTEGER DEFAULT 0"}}},
        {"bill_tags8",
         {{"id", "TEXT PRIMARY KEY"},
          {"groupid", "TEXT"},
          {"name", "TEXT"},
          {"sort", "INTEGER DEFAULT 0"},
          {"bookid", "INTEGER DEFAULT -1"},
          {"userid", "TEXT"},
          {"color", "TEXT DEFAULT NULL"},
          {"status", "INTEGER DEFAULT 1"},
          {"createtime", "INTEGER DEFAULT 0"},
          {"updatetime", "INTEGER DEFAULT 0"}}},
        {"saving_plan",
         {{"planid", "TEXT PRIMARY KEY"},
          {"userid", "TEXT NOT NULL"},
          {"name", "TEXT NOT NULL"},
          {"remark", "TEXT"},
          {"createtime", "INTEGER DEFAULT 0"},
          {"updatetime", "INTEGER DEFAULT 0"},
          {"sort", "INTEGER DEFAULT 0"},
          {"mode", "TEXT NOT NULL"},
          {"currency", "TEXT DEFAULT NULL"},
          {"rule", "TEXT NOT NULL"},
          {"icon", "TEXT"},
          {"color", "TEXT"},
          {"status", "INTEGER DEFAULT 1"}}},
        {"saving_transaction",
         {{"transid", "TEXT PRIMARY KEY"},
          {"planid", "TEXT NOT NULL"},
          {"userid", "TEXT NOT NULL"},
          {"amount", "NUMBER NOT NULL"},
          {"time", "INTEGER DEFAULT 0"},
          {"remark", "TEXT"},
          {"billid", "INTEGER DEFAULT NULL"}}},
        {"auto_bill_log4",
         {{"id", "TEXT PRIMARY KEY"},
          {"userid", "TEXT NOT NULL"},
          {"billid", "INTEGER"},
          {"params", "TEXT"},
          {"time", "INTEGER NOT NULL"}}},
        {"asset_group",
         {{"id", "TEXT PRIMARY KEY"},
          {"name", "TEXT NOT NULL"},
          {"sort", "INTEGER DEFAULT 500"},
          {"userid", "TEXT NOT NULL"}}},
    };
}

// One statement of an upgrade step.
struct StepAction {
    // Create uses only the table name and Add uses all three texts. The last two kinds are fixed
    // jobs written out in upgrade and migrateTags, so their texts stay empty.
    enum Kind { Create, Add, DeleteWrongImportBills, MigrateTags } kind;
    QString table;
    QString column;
    // Everything that follows the column name in the SQL, type and default together, for example
    // "INTEGER DEFAULT -1".
    QString declaration;
};

// The changes that belong to one schema version, run together for a file older than that version.
struct Step {
    // The limit is strict: with 38 here, a file of version 37 runs the step and a file of version
    // 38 skips it.
    int below;
    // Run in list order, so a table has to be created before an action that fills it.
    QList<StepAction> actions;
};

// Carries no column list: the table is created in its present form from tables(), not in the form
// it had at that version.
StepAction create(const QString& t) { return {StepAction::Create, t, {}, {}}; }

// The declaration should agree with the one in buildTables in effect, since a new file takes its
// column from there and an older file from here.
StepAction add(const QString& t, const QString& c, const QString& decl) { return {StepAction::Add, t, c, decl}; }

// Thresholds rise from top to bottom, and later steps rely on earlier ones: the deletion at 900
// reads packid, which 38 adds. The last threshold equals kVersion, so a file of version 944 runs
// only the last step. Because Create uses the present layout, a very old file meets columns twice:
// from version 12, step 13 creates user_asset with loan included, and step 23 then fails to add
// loan, which executeSql logs and passes over.
const QList<Step>& steps() {
    static const QList<Step> s = {
        {13, {create("asset_type"), create("user_asset"), create("bank")}},
        {18, {add("user_bill", "fromact", "TEXT DEFAULT NULL"), add("user_bill", "targetact", "TEXT DEFAULT NULL")}},
        {23, {add("user_asset", "loan", "TEXT DEFAULT NULL")}},
        {24, {create("user_card")}},
        {26, {add("category", "parentid", "INTEGER DEFAULT -1"), add("category", "level", "INTEGER DEFAULT 1")}},
        {38,
         {add("category", "editable", "INTEGER DEFAULT 1"), add("user_bill", "packid", "INTEGER DEFAULT -1"),
          add("user_asset", "sort", "INTEGER DEFAULT 0")}},
        {39, {add("user_asset", "lastpaytime", "INTEGER DEFAULT -1")}},
        {44, {create("book_type")}},
        {45, {create("key_value")}},
        {46,
         {create("user_book2"), add("user_bill", "bookid", "INTEGER DEFAULT -1"),
          add("category", "bookid", "INTEGER DEFAULT -1")}},
        {47, {create("user_budget")}},
        {48, {add("user_book2", "memberid", "TEXT DEFAULT NULL")}},
        {49, {add("user_bill", "images", "TEXT DEFAULT NULL")}},
        {50, {create("user_installment")}},
        {51, {add("user_bill", "platform", "INTEGER DEFAULT 0")}},
        {54, {create("user_repeattask")}},
        {55, {add("user_bill", "username", "TEXT DEFAULT NULL")}},
        {304, {add("user_card", "sort", "INTEGER DEFAULT 0")}},
        {305, {add("user_book2", "config", "TEXT DEFAULT NULL")}},
        {306, {create("book_member")}},
        {307, {add("user_budget", "sort", "INTEGER DEFAULT 0")}},
        {312, {add("user_asset", "currency", "TEXT DEFAULT NULL"), create("currency3")}},
        {313, {add("bank", "name2", "TEXT DEFAULT NULL"), add("bank", "name3", "TEXT DEFAULT NULL")}},
        {315, {add("user_bill", "bookname", "TEXT DEFAULT NULL")}},
        {736, {create("user_log")}},
        {737, {add("book_type", "icon", "TEXT DEFAULT NULL")}},
        {801, {create("asset_snapshot")}},
        {803, {add("user_log", "tag", "TEXT DEFAULT NULL")}},
        {900, {{StepAction::DeleteWrongImportBills, {}, {}, {}}}},
        {903, {add("user_asset", "remark", "TEXT DEFAULT NULL")}},
        {910, {create("grace_period_disable")}},
        {913, {add("bank", "type2", "TEXT DEFAULT ''")}},
        {914, {add("book_type", "range", "TEXT DEFAULT NULL")}},
        {938, {create("bill_tag_groups"), create("bill_tags8"), {StepAction::MigrateTags, {}, {}, {}}}},
        {939, {create("saving_plan"), create("saving_transaction")}},
        {944, {create("auto_bill_log4")}},
        {945,
         {create("asset_group"), add("user_asset", "groupid", "TEXT DEFAULT NULL"),
          add("user_card", "images", "TEXT DEFAULT NULL")}},
    };
    return s;
}

// Names and declaration go into the text unquoted, so they must come from the fixed lists in this
// code. For user_card, sort and "INTEGER DEFAULT 0" the result is "ALTER TABLE user_card ADD
// COLUMN sort INTEGER DEFAULT 0;".
QString addSql(const QString& table, const QString& column, const QString& declaration) {
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + QLatin1Char(' ') +
           declaration + QLatin1Char(';');
}

// An empty set means that the table doesn't exist, because SQLite answers table_info for an
// unknown table with no rows instead of an error. The query isn't wrapped in executeSql, so a
// database error here leaves through upgrade.
QSet<QString> existingColumns(zdb::Database& db, const QString& table) {
    QSet<QString> names;
    for (const zdb::Row& r : db.query(QStringLiteral("PRAGMA table_info(") + zdb::quoteName(table) + ')'))
        names.insert(QString::fromStdString(r.value("name", std::string())));
    return names;
}

// Columns that no step adds (or whose step was skipped) are added here, so that every table of an
// upgraded file has the full present-day column list.
void addMissingColumns(zdb::Database& db) {
    // Has to run after the steps: before them, tables that a step creates would still be missing
    // and would be skipped.
    for (const Table& t : tables()) {
        const QSet<QString> have = existingColumns(db, t.name);
        if (have.isEmpty()) continue; // the table itself is missing; createSql already failed and was logged
        for (const Column& c : t.columns) {
            // SQLite can't add a primary key column to an existing table, so such a column is left
            // out instead of producing a failing statement on each upgrade.
            if (!have.contains(c.name) && !c.declaration.contains(QLatin1String("PRIMARY KEY")))
                executeSql(db, addSql(t.name, c.name, c.declaration));
        }
    }
}

} // namespace db_schema_impl

using namespace db_schema_impl;

const QList<Table>& tables() {
    // Built at the first call and unchanged afterwards, which keeps the pointers that table()
    // hands out valid for the rest of the program.
    static const QList<Table> t = buildTables();
    return t;
}

// Compares names exactly, upper and lower case included, and returns a pointer into the static
// list that the caller must not delete.
const Table* table(const QString& name) {
    for (const Table& t : tables()) {
        if (t.name == name) return &t;
    }
    // Callers that pass a name from outside the list have to test for this, as createSql does.
    return nullptr;
}

// For key_value this gives "CREATE TABLE IF NOT EXISTS key_value (key TEXT, value TEXT)". A name
// that isn't in the list gives an empty string.
QString createSql(const QString& tableName) {
    const Table* t = table(tableName);
    if (!t) return {};
    QStringList cols;
    for (const Column& c : t->columns)
        cols << c.name + QLatin1Char(' ') + c.declaration;
    // IF NOT EXISTS lets the same text serve new files and upgrades. It looks at the name only, so
    // a table with an older column list is left as it is and gets its new columns from the Add
    // steps or addMissingColumns.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + t->name + QStringLiteral(" (") +
           cols.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Meant for statements whose failure is expected or bearable, such as adding a column that is
// already there. Work that must succeed or stop the upgrade calls the database directly instead.
void executeSql(zdb::Database& db, const QString& sql) {
    try {
        // Only zdb::SqlError is caught; an exception of another type still reaches the caller.
        db.exec(sql);
    } catch (const zdb::SqlError& e) {
        qCWarning(lcDb).noquote() << "database: statement skipped:" << sql << "-" << e.what();
    }
}

// The default value is pasted in as SQL, so a text default must bring its own quotes: passing two
// single quotes gives DEFAULT '', while passing nothing gives DEFAULT NULL.
QString buildAppendColumn(const QString& table, const QString& column, const QString& type,
                          const QString& defaultValue) {
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + QLatin1Char(' ') + type +
           QStringLiteral(" DEFAULT ") + (defaultValue.isEmpty() ? QStringLiteral("NULL") : defaultValue) +
           QLatin1Char(';');
}

// One table that fails is logged and the remaining ones are still created.
void createAll(zdb::Database& db) {
    for (const Table& t : tables())
        executeSql(db, createSql(t.name));
}

// bill_tags8 must exist before this runs, which is why step 938 creates it first. A missing
// bill_tags table makes the query throw and ends in false like other failures.
bool migrateTags(zdb::Database& db) {
    try {
        const QList<zdb::Row> rows = db.query(QStringLiteral("SELECT * FROM bill_tags"));
        // Not tested for null, so bill_tags8 has to stay in buildTables.
        const Table* target = table(QStringLiteral("bill_tags8"));
        // Rows are collected first and written together after the loop, so an error while reading
        // them leaves bill_tags8 untouched.
        zdb::Batch batch;
        for (const zdb::Row& r : rows) {
            // A row without id or name gives no tag.
            if (!r.contains("id") || r["id"].is_null() || !r.contains("name") || r["name"].is_null()) continue;
            QStringList cols;
            QStringList marks;
            QList<zdb::Row> values;
            // Walks the columns of the new table, not those of the old row, so an old column that
            // has no place in bill_tags8 is dropped.
            for (const Column& c : target->columns) {
                const std::string key = c.name.toStdString();
                // A column the old table lacks is left out of the INSERT, so the default of
                // bill_tags8 applies: a tag from a table without status gets 1. The test also has
                // to come before r[key], which on a const JSON object requires the key to exist.
                if (!r.contains(key)) continue;
                cols << zdb::quoteName(c.name);
                marks << QStringLiteral("?");
                zdb::Row v = r[key];
                // A numeric id 12 becomes the text "12"; other values are copied with the type
                // they have.
                if (c.name == QLatin1String("id") && v.is_number()) // ids of tags are texts
                    v = v.dump();
                values << v;
            }
            // The column list can differ from row to row, so the statement is built for each one.
            // Since id is the primary key, OR REPLACE makes a repeated id overwrite the earlier
            // tag instead of failing the copy.
            batch.addRow(QStringLiteral("INSERT OR REPLACE INTO bill_tags8 (") + cols.join(',') +
                             QStringLiteral(") VALUES (") + marks.join(',') + ')',
                         values);
        }
        // No transaction of its own is asked for, because the upgrade that calls this is rolled
        // back or kept as a whole by the code that opens the file.
        if (!batch.isEmpty()) batch.apply(db, {.continueOnError = false, .ownTransaction = false});
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "database: copying the old tags failed:" << e.what();
        return false;
    }
}

// Compares only the old version with the thresholds. From version 940, for example, the steps up
// to 939 are passed over and 944 and 945 run.
void upgrade(zdb::Database& db, int oldVersion, int newVersion, const QString& loginUserId) {
    Q_UNUSED(newVersion)
    qCInfo(lcDb) << "database: upgrading from version" << oldVersion;
    for (const Step& step : steps()) {
        // Skips a step the file has already been through.
        if (oldVersion >= step.below) continue;
        for (const StepAction& a : step.actions) {
            switch (a.kind) {
            case StepAction::Create: executeSql(db, createSql(a.table)); break;
            case StepAction::Add: executeSql(db, addSql(a.table, a.column, a.declaration)); break;
            // Uses db.execute with bound values and not executeSql, so that an error is thrown.
            // Rows that got packid from step 38 hold -1 and don't match packid>0.
            case StepAction::DeleteWrongImportBills:
                // Errors here end the upgrade: the open rolls back and the file keeps its version.
                db.execute(QStringLiteral("DELETE from user_bill WHERE userid=? AND status>? and packid>0"),
                           {loginUserId, 10086});
                break;
            // The result isn't used: when the copy fails, the upgrade still goes on and the
            // failure is only in the log.
            case StepAction::MigrateTags: migrateTags(db); break;
            }
        }
    }
    // Runs for each upgrade, whatever steps were taken, and so also supplies columns that have no
    // step at all, such as user_log.message if a file lacked it.
    addMissingColumns(db);
}

// The outer brackets matter, because ensureIndexes puts NOT in front of the text and without them
// NOT would bind to the first term only. The typeof tests keep the result from being NULL: a NULL
// type or money makes its test false, so a bill falls into exactly one of the two halves. For the
// amount, 12.34 gives 1234 and passes, while 12.345 gives 1234.5, lies 0.5 from the nearest whole
// number and fails.
QString plainBillCondition() {
    // No extra (so no refunds, reimbursements, fee, flags, currency values or tags), no images, a
    // spend, income, transfer or repayment, with columns of the kinds the bill row reader takes and
    // an amount in whole cents: such a bill contributes its bare amount to a statistic set. The
    // type is a range, not a list: every insert tests this for two partial indexes, and a list of
    // more than two values costs a temporary table per test.
    return QStringLiteral(
        "((extra IS NULL OR extra IN ('null','[]')) AND typeof(type)='integer' AND type BETWEEN 0 AND 3 AND "
        "typeof(money) "
        "IN ('integer','real') AND "
        "abs(money)<1e12 AND abs(money*100-round(money*100))<1e-6 AND typeof(userid)='text' AND "
        "typeof(time)='integer' AND typeof(status)='integer' AND (cateid IS NULL OR typeof(cateid)='integer') AND "
        "(images IS NULL OR images='[]'))");
}

void ensureIndexes(zdb::Database& db) {
    // Each entry has its own IF NOT EXISTS or IF EXISTS, so the list can run again on a file that
    // is already up to date. An existing index is recognised by name alone, so changed columns
    // need a new name or a DROP entry.
    static const char* const statements[] = {
        "CREATE INDEX IF NOT EXISTS idx_bill_book_time ON user_bill (bookid, time, packid, id)",
        "CREATE INDEX IF NOT EXISTS idx_bill_cate_time ON user_bill (cateid, time)",
        "CREATE INDEX IF NOT EXISTS idx_bill_asset ON user_bill (assetid)",
        "CREATE INDEX IF NOT EXISTS idx_bill_from ON user_bill (fromid)",
        "CREATE INDEX IF NOT EXISTS idx_bill_target ON user_bill (targetid)",
        "CREATE INDEX IF NOT EXISTS idx_bill_user_time ON user_bill (userid, time)",
        "CREATE INDEX IF NOT EXISTS idx_bill_pack ON user_bill (packid)",
        // Replaced by idx_bill_waiting below.
        "DROP INDEX IF EXISTS idx_bill_status",
        "DROP INDEX IF EXISTS idx_bill_sync",
        "CREATE INDEX IF NOT EXISTS idx_bill_book_type ON user_bill (bookid, type)",
        // The search tests its conditions, the remark included, on this index and reads only the
        // rows that pass.
        ("CREATE INDEX IF NOT EXISTS idx_bill_search ON user_bill "
         "(bookid, time, userid, status, type, platform, cateid, money, remark)"),
    };
    // An index that can't be created is logged and doesn't hold up the others; queries still work
    // without it, only slower.
    for (const char* s : statements)
        executeSql(db, QString::fromLatin1(s));
    // The statistics read bills in two halves: those the database sums alone, covered by the first
    // index, and all the others, found through the second without touching the summed ones.
    const QString plain = plainBillCondition();
    // A file whose two indexes carry an older form of the condition gets them again: the
    // statistics' WHERE must match the index's text for SQLite to use it.
    for (const char* name : {"idx_bill_plain_sum", "idx_bill_rest_time"}) {
        // SQLite keeps the text of the CREATE INDEX statement in sqlite_master, which shows the
        // condition the index was built with.
        const QList<zdb::Row> rows =
            db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"), {name});
        // Not there yet, so the statements below create it with the present condition.
        if (rows.isEmpty()) continue;
        const auto sql = rows.first().find("sql");
        if (sql == rows.first().end() || !sql->is_string()) continue;
        // Finds the condition in both indexes, as the second one holds the same text after NOT.
        // Dropping is needed because CREATE INDEX IF NOT EXISTS would keep the old index under its
        // name. Only the condition is compared, not the column list.
        if (!QString::fromStdString(sql->get<std::string>()).contains(plain))
            executeSql(db, QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(name));
    }
    // The columns that the condition tests are all stored in the index, extra and images included,
    // so a sum that repeats the condition needs no table rows.
    executeSql(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_bill_plain_sum ON user_bill "
                                  "(bookid, time, userid, status, type, cateid, money, extra, images) WHERE ") +
                       plain);
    // The exact complement of the index above, so the two halves together count each bill once.
    executeSql(db,
               QStringLiteral("CREATE INDEX IF NOT EXISTS idx_bill_rest_time ON user_bill (bookid, time) WHERE NOT ") +
                   plain);
    // Only the bills waiting for the push, in the order the push takes them: a batch reads its rows
    // off the front without sorting the others, and synced bills cost this index nothing.
    executeSql(db,
               QStringLiteral("CREATE INDEX IF NOT EXISTS idx_bill_waiting ON user_bill (time, packid, id) WHERE ") +
                   QLatin1String(kWaitingBillCondition));
}

} // namespace DbSchema
