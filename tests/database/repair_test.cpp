#include "db_fixture.h"

#include "database/base_dao.h"
#include "database/db_schema.h"
#include "database/sqlite_malformed_checker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void storeBills(const QList<QPair<qint64, int>>& idAndStatus) {
    QList<zdb::Row> rows;
    for (const auto& [id, status] : idAndStatus)
        rows << zdb::Row{{"id", id}, {"userid", "u1"}, {"money", 3.5}, {"status", status}, {"remark", "r"}};
    TableAccess("user_bill").saveAllRows(rows);
}

// Writes garbage over the first page of a table, leaving the rest of the file intact.
void damageTable(const QString& path, const QString& table) {
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        zdb::Database raw;
        raw.open(path);
        root = raw.query("SELECT rootpage FROM sqlite_master WHERE name=?", {table}).first()["rootpage"].get<qint64>();
        pageSize = raw.query("PRAGMA page_size").first().begin().value().get<qint64>();
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek((root - 1) * pageSize);
    f.write(QByteArray(int(pageSize), '\x5a'));
}

QStringList damagedCopies(const QString& dir) { return QDir(dir).entryList({"zelvoapp.db.damaged-*"}, QDir::Files); }

} // namespace

TEST_F(DbTest, HealthyFilesPassTheCheck) {
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed()); // a new, empty file
    storeBills({{1, 1}});
    DBProvider::db().close();
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    // An error that is not damage (here a missing table) does not ask for a repair.
    db().exec("DROP TABLE category");
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
}

TEST_F(DbTest, GarbageFileIsSetAsideAndReplaced) {
    storeBills({{1, 2}});
    DBProvider::db().close();
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
    f.close();
    QFile::remove(dbPath() + "-wal");

    EXPECT_TRUE(SqliteMalformedChecker::checkDBMalformed());
    int resets = 0;
    int starts = 0;
    const auto result = SqliteMalformedChecker::repairDBMalformed({[&] { ++resets; }, [&] { ++starts; }});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(starts, 1);
    const QString dir = QFileInfo(dbPath()).absolutePath();
    ASSERT_EQ(damagedCopies(dir).size(), 1);
    QFile kept(dir + "/" + damagedCopies(dir).first());
    EXPECT_EQ(kept.size(), 8192); // set aside untouched
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    EXPECT_EQ(tableNames().size(), 24);
    EXPECT_EQ(db().userVersion(), 945);
}

TEST_F(DbTest, RepairCarriesOverTheBillsTheServerMayNotHave) {
    struct Case {
        QString user;
        QList<qint64> kept; // ids in the new file
    };
    const Case cases[] = {
        {"u1", {2, 3, 4}},  // signed in: synced bills come back from the server
        {"", {1, 2, 3, 4}}, // nobody signed in: nothing can come back, so every bill stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        userId = c.user;
        storeBills({{1, 1}, {2, 2}, {3, 0}, {4, 10087}});
        DBProvider::db().close();
        damageTable(dbPath(), "category");

        ASSERT_TRUE(SqliteMalformedChecker::checkDBMalformed());
        const auto result = SqliteMalformedChecker::repairDBMalformed();
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.salvaged, c.kept.size());
        QList<qint64> ids;
        for (const auto& r : db().query("SELECT id, status, remark FROM user_bill ORDER BY id")) {
            ids << r["id"].get<qint64>();
            EXPECT_EQ(r["remark"], "r");
            // A pending deletion stays pending; everything else is pushed again.
            EXPECT_EQ(r["status"].get<int>(), r["id"] == 3 ? 0 : 2);
        }
        EXPECT_EQ(ids, c.kept);
        EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
        DBProvider::db().close();
        QFile::remove(dbPath());
    }
}

TEST_F(DbTest, KilledProcessLeavesTheBatchWholeOrAbsent) {
    db(); // create the file
    DBProvider::db().close();
    const int rowsPerBatch = 3000;
    for (const bool commitFirst : {false, true}) {
        SCOPED_TRACE(commitFirst);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes through its own connection and dies without any clean-up.
            zdb::Database d;
            d.open(dbPath());
            d.exec("PRAGMA journal_mode=WAL");
            zdb::Transaction tx(d);
            for (int i = 0; i < rowsPerBatch; ++i) {
                d.execute("INSERT OR REPLACE INTO user_bill (id, money, status) VALUES (?, 1, 2)",
                          {qint64(commitFirst ? 100000 : 0) + i});
                if (!commitFirst && i == rowsPerBatch / 2) kill(getpid(), SIGKILL);
            }
            tx.commit();
            kill(getpid(), SIGKILL);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(db().query("PRAGMA integrity_check").first().begin().value(), "ok");
        EXPECT_EQ(count("SELECT count(*) FROM user_bill"), commitFirst ? rowsPerBatch : 0);
        DBProvider::db().close();
    }
}
