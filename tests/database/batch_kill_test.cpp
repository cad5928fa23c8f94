#include "db_fixture.h"

#include "database/bill_dao.h"
#include "utils/app_paths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include <csignal>

namespace batch_kill_test_impl {

constexpr int kKillBefore = 100; // committed before the batch
constexpr int kKillBatch = 5000; // one saveAll
constexpr int kKillAt = 2500;    // inserts of the batch started when the child dies mid-batch

QList<Bill> killBills(qint64 firstId, int n) {
    QList<Bill> out;
    for (int i = 0; i < n; ++i) {
        Bill b;
        b.id = firstId + i;
        b.userid = "u1";
        b.time = 1000 + i;
        b.money = 1.5;
        b.remark = QStringLiteral("bill %1").arg(i);
        out << b;
    }
    return out;
}

} // namespace batch_kill_test_impl

using namespace batch_kill_test_impl;

// Run by BatchKill below in a child process: stores some bills, then dies without any clean-up
// in the middle of one large batch or right after it.
ZELVO_CHILD_TASK("batch.insert_then_die") {
    const QString dir = qEnvironmentVariable("ZELVO_BATCH_CHILD_DIR");
    const bool midBatch = qEnvironmentVariable("ZELVO_BATCH_CHILD_WHEN") == "mid";
    AppPaths::overrideDataDir(dir);
    BillDao dao;
    dao.saveAll(killBills(1, kKillBefore));
    int inserts = 0;
    DBProvider::db().database().setTrace([&](const QString& sql) {
        if (midBatch && sql.startsWith("INSERT") && sql.contains("user_bill") && ++inserts == kKillAt)
            std::raise(SIGKILL);
    });
    dao.saveAll(killBills(1'000'000, kKillBatch));
    std::raise(SIGKILL);
}

TEST_F(DbTest, AProcessKilledDuringABatchLeavesItWholeOrAbsent) {
    const struct {
        const char* when;
        qint64 batchRows;
    } cases[] = {{"mid", 0}, {"after", kKillBatch}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        DBProvider::db().close();
        testenv::ScopedDataDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELVO_BATCH_CHILD_DIR", dir.path());
        env.insert("ZELVO_BATCH_CHILD_WHEN", c.when);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), testenv::childArguments("batch.insert_then_die"));
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        // The journal of the dead process is still there and must be recovered.
        EXPECT_TRUE(QFile::exists(dir.path() + "/zelvoapp.db-wal"));

        const auto check = db().query("PRAGMA integrity_check");
        ASSERT_EQ(check.size(), 1);
        EXPECT_EQ(check.first().begin().value(), "ok");
        EXPECT_EQ(count("SELECT count(*) FROM user_bill WHERE id < 1000000"), kKillBefore);
        EXPECT_EQ(count("SELECT count(*) FROM user_bill WHERE id >= 1000000"), c.batchRows);
        DBProvider::db().close();
    }
}
