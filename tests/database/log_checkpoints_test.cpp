#include "db_fixture.h"

#include "database/log_checkpoints.h"

#include <QtCore/QTemporaryDir>

namespace log_checkpoints_test_impl {

// Rows of about one page each, written in one transaction.
void writeRows(zdb::Database& d, int from, int count) {
    zdb::Transaction tx(d);
    for (int i = from; i < from + count; ++i)
        d.execute("INSERT INTO pages (id, body) VALUES (?, zeroblob(3800))", {i});
    tx.commit();
}

// The rows the main file holds by itself, without its log.
qint64 rowsInFileAlone(const QString& path) {
    QTemporaryDir dir;
    const QString copy = dir.path() + "/alone.db";
    if (!QFile::copy(path, copy)) return -1;
    zdb::Database alone;
    alone.open(copy, {.create = false});
    const auto rows = alone.query("SELECT count(*) AS n FROM pages");
    return rows.isEmpty() ? -1 : rows.first()["n"].get<qint64>();
}

} // namespace log_checkpoints_test_impl

using namespace log_checkpoints_test_impl;

// A large commit leaves the copy of the log into the file to the checkpoint thread; a small one
// starts none. Either way every row reads back through the connection.
TEST_F(DbTest, ALargeCommitIsCopiedIntoTheFileByTheCheckpointThreadAndASmallOneIsNot) {
    zdb::Database& d = db();
    d.exec("CREATE TABLE pages (id INTEGER PRIMARY KEY, body BLOB)");
    log_checkpoints::waitForRunning();
    const int before = log_checkpoints::finished();

    writeRows(d, 0, log_checkpoints::kPages + 100);
    log_checkpoints::waitForRunning();
    EXPECT_EQ(log_checkpoints::finished(), before + 1);
    EXPECT_EQ(rowsInFileAlone(dbPath()), log_checkpoints::kPages + 100) << "the log was copied into the file";

    writeRows(d, log_checkpoints::kPages + 100, 5);
    log_checkpoints::waitForRunning();
    EXPECT_EQ(log_checkpoints::finished(), before + 1) << "a small commit starts no checkpoint";
    EXPECT_EQ(count("SELECT count(*) FROM pages"), log_checkpoints::kPages + 105);

    // Closed and opened again: nothing is lost.
    DBProvider::db().close();
    EXPECT_EQ(count("SELECT count(*) FROM pages"), log_checkpoints::kPages + 105);
}
