// Launch to first frame of the built program, offscreen, with ZELVO_STARTUP_PROBE=1: once with an
// empty data folder and once with the folder of ZELVO_BENCH_DIR (the 100,000-bill file the
// database benchmark leaves there), when set, with the file's owner signed in; and on a copy of
// that file with a month of its bills in the present month, to the home painted with them.
#include "bench_app.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "database/db_provider.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/kv.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace startup_bench_impl {

// The program's own figure: milliseconds from process start to its first frame (or, with the
// probe "home", to the home painted with its bills); -1 on failure.
double launchOnce(const QString& dataDir, const QString& probe = QStringLiteral("1")) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELVO_STARTUP_PROBE", probe);
    env.insert("ZELVO_DATA_DIR", dataDir);
    // Without a session bus, an address that fails at once: libdbus would fork dbus-launch.
    if (!env.contains("DBUS_SESSION_BUS_ADDRESS") && !QFile::exists(env.value("XDG_RUNTIME_DIR") + "/bus"))
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zelvo-bench-no-session-bus");
    p.setProcessEnvironment(env);
    p.start(ZELVO_APP_PATH, {});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const QString pattern = probe == QLatin1String("home") ? QStringLiteral(R"(home painted after (\d+) ms)")
                                                           : QStringLiteral(R"(first frame after (\d+) ms)");
    const auto m = QRegularExpression(pattern).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void run(benchmark::State& state, const QString& dir, const QString& probe = QStringLiteral("1")) {
    for (auto _ : state) {
        const double ms = launchOnce(dir, probe);
        if (ms < 0) {
            state.SkipWithError("the program did not report its first frame");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_StartupEmptyDataFolder(benchmark::State& state) {
    QTemporaryDir dir;
    run(state, dir.path());
}

// Stores the login of the bills' owner in the folder's settings, so the program starts on the
// signed-in home, which reads the month's bills after its first frame.
void storeOwnerLogin(const QString& dir) {
    benchApp();
    AppPaths::overrideDataDir(dir);
    KV::init();
    auto user = std::make_shared<User>();
    user->id = QStringLiteral("u1");
    user->name = QStringLiteral("Bench");
    AccountManager::instance().onPreLogin(user, QStringLiteral("bench-token"));
    QCoro::waitFor(AccountManager::instance().afterLogin());
    AccountManager::instance().resetForTest();
    DBProvider::db().close();
    KV::closeForTest();
    AppPaths::overrideDataDir(QString());
}

void BM_StartupWith100kBills(benchmark::State& state) {
    const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
    if (kept.isEmpty() || !QFile::exists(kept + QStringLiteral("/zelvoapp.db"))) {
        state.SkipWithError("ZELVO_BENCH_DIR holds no bill file (run BM_ListByTimeMonth first)");
        return;
    }
    storeOwnerLogin(kept);
    run(state, kept);
}

// A copy of the kept file in `dir` whose June 2024 is moved to the present month: the file's bills
// end in 2024, and the signed-in home shows the present month.
bool copyWithPresentMonth(const QString& kept, const QString& dir) {
    if (!QFile::copy(kept + QStringLiteral("/zelvoapp.db"), dir + QStringLiteral("/zelvoapp.db"))) return false;
    benchApp();
    AppPaths::overrideDataDir(dir);
    const QDate today = QDate::currentDate();
    const qint64 from = QDateTime(QDate(2024, 6, 1), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2024, 7, 1), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 present = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)).toSecsSinceEpoch();
    DBProvider::db().database().execute(
        QStringLiteral("UPDATE user_bill SET time=time+?, createtime=createtime+?, updatetime=updatetime+? WHERE "
                       "time>=? AND time<?"),
        {present - from, present - from, present - from, from, to});
    DBProvider::db().close();
    AppPaths::overrideDataDir(QString());
    return true;
}

// The same start up to the home painted with the month's bills (about 1,650), read after the
// first frame.
void BM_StartupWith100kBillsHomePainted(benchmark::State& state) {
    const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
    if (kept.isEmpty() || !QFile::exists(kept + QStringLiteral("/zelvoapp.db"))) {
        state.SkipWithError("ZELVO_BENCH_DIR holds no bill file (run BM_ListByTimeMonth first)");
        return;
    }
    QTemporaryDir dir;
    if (!copyWithPresentMonth(kept, dir.path())) {
        state.SkipWithError("the bill file could not be copied");
        return;
    }
    storeOwnerLogin(dir.path());
    run(state, dir.path(), QStringLiteral("home"));
}

} // namespace startup_bench_impl

BENCHMARK(startup_bench_impl::BM_StartupEmptyDataFolder)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(startup_bench_impl::BM_StartupWith100kBills)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(startup_bench_impl::BM_StartupWith100kBillsHomePainted)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
