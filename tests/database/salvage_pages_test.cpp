/*
 * Stores 4,000 bills, damages copies of the file in four ways and compares each repair with what a
 * separate page reader finds in the same damaged bytes. Bills still on leaf pages must all be
 * salvaged; bills that only an index still lists must be counted as lost. The expected sets are
 * read before the repair runs, because the repair moves the damaged file aside and puts a new one
 * in its place.
 */
#include "db_fixture.h"
#include "page_reader_fixture.h"

#include "database/base_dao.h"
#include "database/sqlite_malformed_checker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>

#include <functional>

namespace salvage_pages_test_impl {

using page_reader::Reader;
using page_reader::readerOf;

// Opening with ReadWrite keeps the bytes around the patch, whereas WriteOnly alone would empty the
// file first.
void patchFile(const QString& path, qint64 at, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(at);
    f.write(bytes);
}

} // namespace salvage_pages_test_impl

using namespace salvage_pages_test_impl;

// 4,000 unsynced bills; the file damaged above its leaves (the table's root, an interior page,
// the stored schema text) and cut short. The repair carries over every bill the pages still
// hold and counts as lost exactly the bills an index still lists but no page holds.
TEST_F(DbTest, RepairReadsBillsFromLeafPagesWhateverIsDamagedAboveThem) {
    userId = "u1";
    constexpr int kBills = 4000;
    // Remarks run from 360 to 480 characters, so few bills fit on a page and the table grows deep
    // enough to need interior pages below its root.
    QList<zdb::Row> rows;
    for (int i = 0; i < kBills; ++i)
        rows << zdb::Row{{"id", 5'000'000'000LL + qint64(i) * 131},
                         {"userid", "u1"},
                         {"money", 0.5 + i},
                         {"status", 2},
                         {"time", 1'650'000'000 + i},
                         {"remark", QString("remark %1 ").arg(i).repeated(40).left(480).toStdString()}};
    TableAccess("user_bill").saveAllRows(rows);
    db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    qint64 pageSize = 0, pageCount = 0, root = 0;
    QSet<qint64> interior, indexPages;
    QList<qint64> schemaText;
    {
        pageSize = db().query("PRAGMA page_size").first().begin().value().get<qint64>();
        pageCount = db().query("PRAGMA page_count").first().begin().value().get<qint64>();
        root =
            db().query("SELECT rootpage FROM sqlite_master WHERE name='user_bill'").first()["rootpage"].get<qint64>();
        // Sorts the pages of the table and its indexes. The root is kept out of the interior set
        // because it has a case of its own, and leaves are not recorded because the reader looks
        // for them itself.
        for (const auto& r :
             db().query("SELECT name, pageno, pagetype FROM dbstat WHERE name='user_bill' OR name IN "
                        "(SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='user_bill')")) {
            const qint64 page = r["pageno"].get<qint64>();
            if (r["name"] != "user_bill")
                indexPages << page;
            else if (r["pagetype"] == "internal" && page != root)
                interior << page;
        }
    }
    DBProvider::db().close();
    const QString pristine = dbPath() + ".pristine";
    ASSERT_TRUE(QFile::copy(dbPath(), pristine));
    ASSERT_FALSE(interior.isEmpty()) << "the table is deep enough to have interior pages below its root";
    const QByteArray whole = readerOf(pristine, pageSize).file;
    qsizetype createAt = -1;
    // Finds the raw text of the table's CREATE statement in the file. Each match is accepted only
    // if user_bill and a space follow within 50 bytes, and the loop stops at the first one
    // accepted.
    for (qsizetype at = whole.indexOf("CREATE TABLE"); at >= 0 && createAt < 0;
         at = whole.indexOf("CREATE TABLE", at + 1))
        if (whole.mid(at, 50).contains("user_bill ")) createAt = at;
    ASSERT_GT(createAt, 0);

    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    // The first three cases leave every leaf whole, so only the way to the bills is broken; the
    // last one removes pages outright.
    const Case cases[] = {
        {"the table's root page zeroed",
         [&](const QString& p) { patchFile(p, (root - 1) * pageSize, QByteArray(int(pageSize), '\0')); }},
        {"an interior page zeroed",
         [&](const QString& p) { patchFile(p, (*interior.begin() - 1) * pageSize, QByteArray(int(pageSize), '\0')); }},
        {"one byte of the table's schema text changed",
         [&](const QString& p) { patchFile(p, createAt + 7, "X"); }}, // CREATE XABLE
        {"the file cut short mid-table",
         [&](const QString& p) {
             QFile f(p);
             // Dividing before multiplying by the page size ends the file on a page boundary: 301
             // pages give 602 / 3 = 200 whole pages.
             ASSERT_TRUE(f.resize(pageCount * 2 / 3 * pageSize));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBProvider::db().close();
        SqliteMalformedChecker::resetForTest();
        const QString dir = QFileInfo(dbPath()).absolutePath();
        for (const QString& f : QDir(dir).entryList({"zelvoapp.db*"}, QDir::Files))
            if (!f.endsWith(".pristine")) QFile::remove(dir + "/" + f);
        ASSERT_TRUE(QFile::copy(pristine, dbPath()));
        c.damage(dbPath());
        const Reader damaged = readerOf(dbPath(), pageSize);
        const QSet<qint64> onLeaves = damaged.billRows();
        const QSet<qint64> listed = damaged.indexRowids(indexPages);
        // If the indexes list 4000 bills and the leaves hold 2700, 1300 are lost. A bill gone from
        // both is counted nowhere, so salvaged and lost together may fall short of 4000.
        const qsizetype lost = (listed - onLeaves).size();

        ASSERT_TRUE(SqliteMalformedChecker::checkDBMalformed());
        const auto result = SqliteMalformedChecker::repairDBMalformed();
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.salvaged, onLeaves.size());
        EXPECT_EQ(result.billsLost, lost);
        // Only bills were stored, so the overall loss must equal the loss of bills.
        EXPECT_EQ(result.lost, lost);
        // Keeps the comparisons above from passing on nearly empty sets, should the reader find
        // hardly anything.
        EXPECT_GT(result.salvaged, kBills / 2);
        EXPECT_EQ(count("SELECT count(*) FROM user_bill WHERE status=2"), result.salvaged) << "unsynced stays unsynced";
        EXPECT_EQ(readerOf(result.movedTo, pageSize).file, damaged.file) << "the damaged file is kept as it was";
        QSet<qint64> ids;
        for (const auto& r : db().query("SELECT id, remark FROM user_bill")) {
            ids << r["id"].get<qint64>();
            EXPECT_TRUE(QString::fromStdString(r["remark"].get<std::string>()).startsWith("remark "));
        }
        // Comparing the ids themselves catches a wrong bill that the matching counts would let
        // through.
        EXPECT_EQ(ids, onLeaves);
        EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    }
}
