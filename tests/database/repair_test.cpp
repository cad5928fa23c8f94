/*
 * Damages database files on disk in known ways, then checks that the damage is noticed and which
 * rows survive the repair. Most tests store rows through the shared connection, close it,
 * overwrite bytes of the file and call checkDBMalformed before repairDBMalformed. The close
 * matters because an open connection can hold cached pages and a log that hide the damage.
 * Expected losses are computed by decoding pages of an undamaged copy, independently of the
 * repair. The checker's state outlives a single call, so tests that depend on a fresh start use
 * resetForTest.
 */
#include "db_fixture.h"

#include "database/base_dao.h"
#include "database/db_schema.h"
#include "database/sqlite_malformed_checker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QRandomGenerator>
#include <numeric>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace repair_test_impl {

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
        // Moves everything in the log into the main file and empties the log. Otherwise a good
        // copy of the page in the log could be read in place of the garbage.
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so with 4096-byte pages root page 5 starts at byte 16384.
    f.seek((root - 1) * pageSize);
    // 0x5a is not one of SQLite's b-tree page types, so reading the table fails as malformed
    // instead of returning wrong rows.
    f.write(QByteArray(int(pageSize), '\x5a'));
}

// Returns bare file names, so callers have to put the directory in front again.
QStringList damagedCopies(const QString& dir) { return QDir(dir).entryList({"zelvoapp.db.damaged-*"}, QDir::Files); }

} // namespace repair_test_impl

using namespace repair_test_impl;

TEST_F(DbTest, HealthyFilesPassTheCheck) {
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed()); // a new, empty file
    storeBills({{1, 1}});
    DBProvider::db().close();
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    // An error that is not damage (here a missing table) does not ask for a repair.
    db().exec("DROP TABLE category");
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
}

// The content lacks SQLite's header string, so nothing can be salvaged and the repair has to build
// a new file from scratch.
TEST_F(DbTest, GarbageFileIsSetAsideAndReplaced) {
    storeBills({{1, 2}});
    DBProvider::db().close();
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
    f.close();
    // Pages in a leftover log could bring valid content back, and the file would no longer be pure
    // garbage.
    QFile::remove(dbPath() + "-wal");

    EXPECT_TRUE(SqliteMalformedChecker::checkDBMalformed());
    int resets = 0;
    int starts = 0;
    // Both callbacks are counted, and the repair must run each exactly once; their relative order
    // is not checked.
    const auto result = SqliteMalformedChecker::repairDBMalformed({[&] { ++resets; }, [&] { ++starts; }});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(starts, 1);
    const QString dir = QFileInfo(dbPath()).absolutePath();
    ASSERT_EQ(damagedCopies(dir).size(), 1);
    QFile kept(dir + "/" + damagedCopies(dir).first());
    EXPECT_EQ(kept.size(), 8192); // set aside untouched
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    // The replacement must have the same 24 tables and version number as a file created on first
    // open.
    EXPECT_EQ(tableNames().size(), 24);
    EXPECT_EQ(db().userVersion(), 945);
}

// The category table is damaged and user_bill is not, so all four bills stay readable. A bill
// missing afterwards was left out by choice and not lost to the damage.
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
        // Status 1 is a synced bill, so with u1 signed in bill 1 is dropped and three are
        // salvaged; with no user all four are. Status 10087 on bill 4 comes out as 2, as does bill
        // 1's status when that bill is kept.
        storeBills({{1, 1}, {2, 2}, {3, 0}, {4, 10087}});
        DBProvider::db().close();
        damageTable(dbPath(), "category");

        ASSERT_TRUE(SqliteMalformedChecker::checkDBMalformed());
        const auto result = SqliteMalformedChecker::repairDBMalformed();
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.salvaged, c.kept.size());
        QList<qint64> ids;
        // Sorting by id makes the list comparable with the expected one, which is written in
        // ascending order.
        for (const auto& r : db().query("SELECT id, status, remark FROM user_bill ORDER BY id")) {
            ids << r["id"].get<qint64>();
            EXPECT_EQ(r["remark"], "r");
            // A pending deletion stays pending; everything else is pushed again.
            EXPECT_EQ(r["status"].get<int>(), r["id"] == 3 ? 0 : 2);
        }
        EXPECT_EQ(ids, c.kept);
        EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
        DBProvider::db().close();
        // The next case must begin with a new file, or the bills carried over here would mix with
        // its own.
        QFile::remove(dbPath());
    }
}

// A forked child is killed either halfway through a transaction or just after its commit, and the
// parent then reopens the file and counts rows.
TEST_F(DbTest, KilledProcessLeavesTheBatchWholeOrAbsent) {
    db(); // create the file
    // An SQLite connection must not be carried across a fork, so the parent holds none while the
    // child is created.
    DBProvider::db().close();
    const int rowsPerBatch = 3000;
    // The uncommitted round runs first and must leave no rows, so the second round can expect
    // exactly 3000.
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
                // At i = 1500 the child has executed 1501 inserts, none of them committed.
                if (!commitFirst && i == rowsPerBatch / 2) kill(getpid(), SIGKILL);
            }
            tx.commit();
            // SIGKILL runs no destructors or exit handlers, so the connection is never closed and
            // the commit has to be recovered from the log.
            kill(getpid(), SIGKILL);
            // Reached only if the signal does not end the child; it keeps the child from going on
            // to run the remaining tests.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Confirms that a signal ended the child. A normal exit would mean the crash was never
        // exercised.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Reopening makes SQLite recover the log, keeping committed frames and ignoring the
        // others. A sound file yields a single row reading ok.
        EXPECT_EQ(db().query("PRAGMA integrity_check").first().begin().value(), "ok");
        EXPECT_EQ(count("SELECT count(*) FROM user_bill"), commitFirst ? rowsPerBatch : 0);
        DBProvider::db().close();
    }
}

namespace repair_damage_table {

// The rowids on one leaf page of a table, read from the page itself.
QList<qint64> rowidsOnLeaf(const QByteArray& file, qint64 pageNo, qint64 pageSize) {
    const qsizetype base = (pageNo - 1) * pageSize;
    // Page 1 begins with the 100-byte file header, so its b-tree header comes after that. Cell
    // offsets still count from the start of the page, which is why base and head are kept apart.
    const qsizetype head = base + (pageNo == 1 ? 100 : 0);
    // The unsigned type prevents bytes from 0x80 up turning negative when they are shifted and
    // combined.
    auto byte = [&](qsizetype at) { return quint8(file[at]); };
    // Decodes SQLite's variable-length integer: seven bits per byte, high bit set while more
    // follow, and all eight bits of a ninth byte. Bytes 0x81 0x00 give 1, then 1 * 128 + 0 = 128.
    // The position is passed by reference, so the next call reads the next field.
    auto varint = [&](qsizetype& at) {
        quint64 v = 0;
        for (int i = 0; i < 9; ++i) {
            const quint8 b = byte(at++);
            if (i == 8) return (v << 8) | b;
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80)) break;
        }
        return v;
    };
    QList<qint64> out;
    // 0x0d marks a table leaf; any other page type yields an empty list.
    if (byte(head) != 0x0d) return out;
    const int cells = byte(head + 3) << 8 | byte(head + 4);
    for (int i = 0; i < cells; ++i) {
        // The two-byte, big-endian cell pointers follow the 8-byte leaf header, so cell 2 has its
        // pointer at bytes 12 and 13.
        qsizetype at = base + (byte(head + 8 + 2 * i) << 8 | byte(head + 9 + 2 * i));
        // Called only to step over the payload size; the rowid comes right after it.
        varint(at); // payload size
        out << qint64(varint(at));
    }
    return out;
}

// Where the bills lie in the undamaged file. Tests use it to choose pages to damage and to work
// out how many bills each hit costs.
struct BillPages {
    qint64 pageSize = 0;
    qint64 pageCount = 0;
    QMap<qint64, QList<qint64>> leaves; // page -> rowids on it
    QSet<qint64> interior;
};

BillPages billPages(const QString& path) {
    BillPages p;
    zdb::Database d;
    d.open(path, {.readOnly = true, .create = false});
    p.pageSize = d.query("PRAGMA page_size").first().begin().value().get<qint64>();
    p.pageCount = d.query("PRAGMA page_count").first().begin().value().get<qint64>();
    QList<qint64> leafPages;
    // dbstat is an optional SQLite virtual table, so the library must be built with it for this
    // query to work.
    for (const auto& r : d.query("SELECT pageno, pagetype FROM dbstat WHERE name='user_bill'")) {
        // Whatever is not a leaf counts as interior, overflow pages included.
        if (r["pagetype"] == "leaf")
            leafPages << r["pageno"].get<qint64>();
        else
            p.interior << r["pageno"].get<qint64>();
    }
    d.close();
    QFile f(path);
    // On failure the leaves stay empty, and the caller's assertion on their number stops the test.
    if (!f.open(QIODevice::ReadOnly)) return p;
    const QByteArray bytes = f.readAll();
    for (qint64 page : leafPages)
        p.leaves[page] = rowidsOnLeaf(bytes, page, p.pageSize);
    return p;
}

void patch(const QString& path, qint64 at, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(at);
    f.write(bytes);
}

} // namespace repair_damage_table

using namespace repair_damage_table;

// 2,000 bills waiting to be pushed, in copies of one file damaged five ways: every copy is
// found damaged, and the repair carries over every bill that lies on a page left whole.
TEST_F(DbTest, DamagedCopiesAreFoundAndRepairKeepsEveryBillOnAWholePage) {
    userId = "u1";
    constexpr int kBills = 2000;
    QList<zdb::Row> rows;
    // Ids are distinct, 7919 apart, and every bill has status 2, so each one that can still be
    // read must be carried over.
    for (int i = 0; i < kBills; ++i)
        rows << zdb::Row{{"id", 1'000'000'000'000LL + qint64(i) * 7919},
                         {"userid", "u1"},
                         {"money", 1.25 + i},
                         {"status", 2},
                         {"time", 1'600'000'000 + i},
                         {"remark", QString("bill %1 ").arg(i).repeated(3).toStdString()}};
    TableAccess("user_bill").saveAllRows(rows);
    // Closing the last connection merges the log into the main file, so copying that one file
    // takes all the bills along.
    DBProvider::db().close();
    const QString pristine = dbPath() + ".pristine";
    ASSERT_TRUE(QFile::copy(dbPath(), pristine));
    const BillPages pages = billPages(pristine);
    ASSERT_GT(pages.leaves.size(), 10);
    // Proves the page decoding before anything is built on it: the rowids found on the leaves must
    // add up to all 2000 bills.
    ASSERT_EQ(std::accumulate(pages.leaves.begin(), pages.leaves.end(), 0,
                              [](int n, const QList<qint64>& ids) { return n + int(ids.size()); }),
              kBills);
    const qint64 midLeaf = std::next(pages.leaves.begin(), pages.leaves.size() / 2).key();
    const qint64 ps = pages.pageSize;

    // A random page other than the table's interior pages, which hold the way to every row.
    QList<qint64> candidates;
    // Starts at 2 because page 1 holds the file header and the schema.
    for (qint64 p = 2; p <= pages.pageCount; ++p)
        if (!pages.interior.contains(p)) candidates << p;
    // A fixed seed picks the same page and the same noise on each run, given the same file layout.
    QRandomGenerator rng(945);
    // If this is a bill leaf its rows are expected lost; if it belongs to something else, no bill
    // may be missing.
    const qint64 randomPage = candidates[int(rng.bounded(qsizetype(candidates.size())))];
    QByteArray noise(int(ps), Qt::Uninitialized);
    for (char& c : noise)
        c = char(rng.bounded(256));
    // Multiplying before dividing keeps the rounding small: 101 pages give 303 / 4 = 75, so pages
    // 1 to 75 remain.
    const qint64 cutAt = pages.pageCount * 3 / 4;

    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        QSet<qint64> pagesHit; // bill leaves whose rows are lost
        bool exact;            // exactly those rows are lost (bit flips may spare some)
        bool countsLost;       // the lost rows are counted one by one (an index still reads)
    };
    QSet<qint64> beyondCut;
    for (auto it = pages.leaves.begin(); it != pages.leaves.end(); ++it)
        if (it.key() > cutAt) beyondCut << it.key();
    const Case cases[] = {
        {"bit flips in a bill page's header and cell pointers",
         [&](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek((midLeaf - 1) * ps);
             QByteArray head = f.read(24);
             // Turns the leaf type 0x0d into 0x09, which is no page type. The next two flips
             // change the low bytes of the first and third cell pointers, while the cells
             // themselves stay intact.
             head[0] = char(head[0] ^ 0x04);
             head[9] = char(head[9] ^ 0x80);
             head[13] = char(head[13] ^ 0x10);
             // The read moved the position on by 24 bytes, so it has to go back before writing.
             f.seek((midLeaf - 1) * ps);
             f.write(head);
         },
         {midLeaf},
         false,
         true},
        {"a zeroed bill page",
         [&](const QString& p) { patch(p, (midLeaf - 1) * ps, QByteArray(int(ps), '\0')); },
         {midLeaf},
         true,
         true},
        {"a random page", [&](const QString& p) { patch(p, (randomPage - 1) * ps, noise); },
         pages.leaves.contains(randomPage) ? QSet<qint64>{randomPage} : QSet<qint64>{}, true, true},
        {"truncation",
         [&](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.resize(cutAt * ps));
         },
         beyondCut, true, false},
        {"header bytes",
         [&](const QString& p) {
             // The explicit length includes the zero byte that ends SQLite's 16-byte header
             // string. Bytes 18 and 19, patched next, are the file format versions. No bill page
             // is touched, so all 2000 bills must survive.
             patch(p, 0, QByteArray("SQLite format 9\0", 16));
             patch(p, 18, QByteArray("\x07\x07", 2));
         },
         {},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBProvider::db().close();
        SqliteMalformedChecker::resetForTest();
        // The pattern also matches the log and the set-aside copies of the previous case, and the
        // pristine file too, which therefore has to be skipped.
        for (const QString& f : QDir(QFileInfo(dbPath()).absolutePath()).entryList({"zelvoapp.db*"}, QDir::Files))
            if (!f.endsWith(".pristine")) QFile::remove(QFileInfo(dbPath()).absolutePath() + "/" + f);
        // QFile::copy does not overwrite, so it succeeds only once the old file is gone.
        ASSERT_TRUE(QFile::copy(pristine, dbPath()));
        c.damage(dbPath());

        EXPECT_TRUE(SqliteMalformedChecker::checkDBMalformed());
        int onHitPages = 0;
        for (qint64 page : c.pagesHit)
            onHitPages += int(pages.leaves.value(page).size());
        const auto result = SqliteMalformedChecker::repairDBMalformed();
        ASSERT_TRUE(result.ok);
        // With two hit leaves of 30 bills each, 1940 must be salvaged and 60 counted as lost.
        // After truncation index pages may be missing too, so only some loss has to be reported.
        // After bit flips spared rows may raise the salvaged number, but both numbers must still
        // add up to 2000.
        if (c.exact) {
            EXPECT_EQ(result.salvaged, kBills - onHitPages);
            if (c.countsLost) {
                EXPECT_EQ(result.lost, onHitPages);
            } else {
                EXPECT_GE(result.lost, 1);
            }
        } else {
            EXPECT_GE(result.salvaged, kBills - onHitPages);
            EXPECT_EQ(result.salvaged + result.lost, kBills);
        }
        EXPECT_EQ(count("SELECT count(*) FROM user_bill WHERE status=2"), result.salvaged);
        EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    }
}

// Each of the two extra tables gets one row with status 2 and one with status 1; only the waiting
// row may reach the new file.
TEST_F(DbTest, UnsyncedTagsAndPlansAreCarriedOverToo) {
    userId = "u1";
    storeBills({{1, 2}});
    db().execute("INSERT INTO bill_tags8 (id, name, userid, status) VALUES ('t1', 'new', 'u1', 2), "
                 "('t2', 'synced', 'u1', 1)");
    db().execute("INSERT INTO saving_plan (planid, userid, name, mode, rule, status) VALUES "
                 "('p1', 'u1', 'trip', 'm', '{}', 2), ('p2', 'u1', 'car', 'm', '{}', 1)");
    DBProvider::db().close();
    damageTable(dbPath(), "category");
    ASSERT_TRUE(SqliteMalformedChecker::checkDBMalformed());
    const auto result = SqliteMalformedChecker::repairDBMalformed();
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.salvaged, 1);
    EXPECT_EQ(result.tags, 1);
    EXPECT_EQ(result.plans, 1);
    EXPECT_EQ(count("SELECT count(*) FROM bill_tags8 WHERE id='t1' AND status=2"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM saving_plan WHERE planid='p1'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM bill_tags8"), 1);
}

TEST_F(DbTest, TheFirstDamagedReadOfTheProgramCountsAsDamage) {
    storeBills({{1, 2}, {2, 2}});
    DBProvider::db().close();
    // Clears damage seen by earlier tests, which could otherwise use up the single notification
    // expected here.
    SqliteMalformedChecker::resetForTest();
    int told = 0;
    SqliteMalformedChecker::setDamageListener([&] { ++told; });
    damageTable(dbPath(), "user_bill");
    EXPECT_THROW(db().query("SELECT * FROM user_bill"), zdb::SqlError);
    EXPECT_THROW(db().query("SELECT * FROM user_bill"), zdb::SqlError);
    EXPECT_TRUE(SqliteMalformedChecker::damageSeen());
    // Two reads have failed, yet the listener must have been told once. Waiting allows for a call
    // that arrives after the read has thrown.
    EXPECT_TRUE(testenv::waitUntil([&] { return told == 1; }, 1000));
    EXPECT_TRUE(SqliteMalformedChecker::checkDBMalformed());
    SqliteMalformedChecker::repairDBMalformed();
    // The repair also clears the damage flag, so the new file starts without a mark against it.
    EXPECT_FALSE(SqliteMalformedChecker::damageSeen());
    SqliteMalformedChecker::resetForTest();
}

TEST_F(DbTest, TheCheckRunsOnAWorkerWithItsOwnConnection) {
    storeBills({{1, 2}});
    // An empty optional means no answer yet, which a plain bool could not tell apart from false.
    std::optional<bool> got;
    QObject context;
    SqliteMalformedChecker::checkDBMalformedAsync(&context, [&](bool damaged) { got = damaged; });
    ASSERT_TRUE(testenv::waitUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(*got);
    DBProvider::db().close();
    damageTable(dbPath(), "user_bill");
    // Without this the second wait would end at once on the first check's answer.
    got.reset();
    SqliteMalformedChecker::checkDBMalformedAsync(&context, [&](bool damaged) { got = damaged; });
    ASSERT_TRUE(testenv::waitUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(*got);
    SqliteMalformedChecker::resetForTest();
}
