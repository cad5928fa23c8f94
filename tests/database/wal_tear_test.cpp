#include "db_fixture.h"
#include "page_reader_fixture.h"

#include "database/base_dao.h"
#include "database/wal_check.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace wal_tear_test_impl {

quint32 be32(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 |
           quint8(b[at + 3]);
}

// Bill rowids on the table-leaf pages of the log's frames, the frame `skip` left out.
QSet<qint64> billsInFrames(const QByteArray& wal, qint64 pageSize, int skip) {
    QSet<qint64> out;
    const qsizetype frame = 24 + pageSize;
    for (qsizetype at = 32, i = 0; at + frame <= wal.size(); at += frame, ++i) {
        if (i == skip) continue;
        const quint32 page = be32(wal, at);
        // Read as page 1 when it is, else as the second page of a two-page image.
        const QByteArray bytes =
            page == 1 ? wal.mid(at + 24, pageSize) : QByteArray(int(pageSize), '\0') + wal.mid(at + 24, pageSize);
        out.unite(page_reader::Reader{bytes, pageSize}.billRows());
    }
    return out;
}

// Eight committed transactions of 25 unsynced bills each written to the log of the database at
// path, then the database put back to its state before them: the log's bytes, for the caller to
// damage and write back, and the page size. The database before them is kept at path + ".base".
struct LoggedBills {
    QByteArray wal;
    qint64 pageSize = 0;
    QString base;
};
LoggedBills logEightTransactions(const QString& path, qint64 firstId, double firstMoney, const char* remark) {
    zdb::Database& db = DBProvider::db().database();
    db.exec("PRAGMA wal_autocheckpoint=0");
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    LoggedBills out;
    out.pageSize = db.query("PRAGMA page_size").first().begin().value().get<qint64>();
    out.base = path + ".base";
    QFile::remove(out.base);
    if (!QFile::copy(path, out.base)) ADD_FAILURE() << "cannot copy the database";
    for (int t = 0; t < 8; ++t) {
        QList<zdb::Row> rows;
        for (int i = 0; i < 25; ++i)
            rows << zdb::Row{{"id", firstId + t * 100 + i},
                             {"userid", "u1"},
                             {"money", firstMoney + i},
                             {"status", 2},
                             {"time", 1'700'000'000 + t * 100 + i},
                             {"remark", QString("%1 %2 bill %3").arg(remark).arg(t).arg(i).repeated(6).toStdString()}};
        TableAccess("user_bill").saveAllRows(rows);
    }
    QFile walFile(path + "-wal");
    if (!walFile.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no log";
    out.wal = walFile.readAll();
    walFile.close();
    DBProvider::db().close();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + suffix);
    if (!QFile::copy(out.base, path)) ADD_FAILURE() << "cannot put the database back";
    return out;
}

} // namespace wal_tear_test_impl

using namespace wal_tear_test_impl;

// Eight committed transactions in the log and one frame in the middle zeroed: SQLite replays
// only the frames before it. The bills of the frames past the tear are read back, a copy of the
// log is kept, and the finding waits to be told.
TEST_F(DbTest, CommittedBillsPastATornLogAreReadBackAndACopyIsKept) {
    userId = "u1";
    auto [wal, pageSize, base] = logEightTransactions(dbPath(), 7'000'000, 10.5, "tx");

    const qsizetype frameSize = 24 + pageSize;
    const int frames = int((wal.size() - 32) / frameSize);
    ASSERT_GE(frames, 8);
    const int torn = frames / 2;
    wal.replace(32 + torn * frameSize, frameSize, QByteArray(int(frameSize), '\0'));
    {
        QFile out(dbPath() + "-wal");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(wal);
    }
    const QSet<qint64> expected = page_reader::readerOf(base, pageSize).billRows() | billsInFrames(wal, pageSize, torn);
    ASSERT_GT(expected.size(), 150);

    wal_check::setLastFinding(std::nullopt);
    QSet<qint64> ids;
    for (const auto& r : db().query("SELECT id, status FROM user_bill")) {
        ids << r["id"].get<qint64>();
        EXPECT_EQ(r["status"], 2) << "unsynced stays unsynced";
    }
    EXPECT_EQ(ids, expected);

    auto finding = wal_check::takeLastFinding();
    ASSERT_TRUE(finding);
    EXPECT_GT(finding->restored, 0);
    QFile copy(finding->copy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << finding->copy.toStdString();
    EXPECT_EQ(copy.readAll(), wal) << "the torn log is kept as it was";
    EXPECT_EQ(QFileInfo(finding->copy).absolutePath(), QFileInfo(dbPath()).absolutePath());

    // A whole log, at the next opening, is nothing to tell.
    DBProvider::db().close();
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), expected.size());
    EXPECT_FALSE(wal_check::takeLastFinding());
}

TEST(WalCheck, NoLogOrAWholeOneIsNothingToTell) {
    testenv::ScopedDataDir dir;
    const QString path = dir.path() + "/x.db";
    EXPECT_FALSE(wal_check::inspect(path));
    QFile f(path + "-wal");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z')); // no log at all
    f.close();
    EXPECT_FALSE(wal_check::inspect(path));
}

// One bit of one middle frame flipped, wherever it falls: the log is flagged at open and the bills
// of every whole frame after that frame are in the database.
TEST_F(DbTest, AFlippedBitInAMiddleFrameIsFlaggedAndTheFramesAfterItAreSalvaged) {
    struct Damage {
        const char* where;
        qsizetype offset; // within the frame: 0..23 header, 24.. the page
    };
    const Damage damages[] = {{"the page's bytes", 24 + 700},
                              {"the page number", 3},
                              {"the stored checksum", 17},
                              {"the salt", 9},
                              {"the commit size", 7}};
    userId = "u1";
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.where);
        DBProvider::db().close();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(dbPath() + suffix);
        auto [wal, pageSize, base] = logEightTransactions(dbPath(), 8'000'000, 3.5, "flip");

        const qsizetype frameSize = 24 + pageSize;
        const int frames = int((wal.size() - 32) / frameSize);
        ASSERT_GE(frames, 8);
        const int bad = frames / 2;
        wal[32 + bad * frameSize + d.offset] = char(wal[32 + bad * frameSize + d.offset] ^ 0x10);
        {
            QFile out(dbPath() + "-wal");
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(wal);
        }
        const QSet<qint64> expected =
            page_reader::readerOf(base, pageSize).billRows() | billsInFrames(wal, pageSize, bad);

        wal_check::setLastFinding(std::nullopt);
        QSet<qint64> ids;
        for (const auto& r : db().query("SELECT id FROM user_bill"))
            ids << r["id"].get<qint64>();
        EXPECT_EQ(ids, expected);
        const auto finding = wal_check::takeLastFinding();
        ASSERT_TRUE(finding) << "flagged at open";
        EXPECT_GT(finding->restored, 0) << "the count the dialog tells";
    }
}
