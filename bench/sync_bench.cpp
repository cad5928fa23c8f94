// Synchronisation against the loopback stand-in: first pulls of 10,000 bills (pages of 1,000, no
// pauses) into an empty database and into one of 100,000 bills, a push of 10,000 waiting bills,
// storing one page and a run with nothing new. Memory counters as in bench_memory.h, each case's
// peak taken after the shared fixture is built.
#include "bean/user.h"
#include "bench_memory.h"
#include "core/account_manager.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/database/sqlite_db.h"
#include "core/global/core_ports.h"
#include "core/kv.h"
#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "standin_server.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace sync_bench {

constexpr int kServerBills = 10'000;
constexpr int kFixtureBills = 100'000;

Bill makeBill(qint64 id, const QString& uid, int status) {
    Bill b;
    b.id = id;
    b.userid = uid;
    b.time = 1'600'000'000 + id % 100'000 * 600;
    b.createtime = b.time;
    b.updatetime = b.time;
    b.status = status;
    b.money = double(id % 9973) / 100.0;
    b.type = id % 7 == 0 ? Bill::Income : Bill::Spend;
    b.cateid = id % 30 + 1;
    b.assetid = id % 20 + 1;
    b.remark = QStringLiteral("bill %1").arg(id);
    return b;
}

// The stand-in with one user and 10,000 bills, the request layer pointed at it, a signed-in user.
struct World {
    QTemporaryDir root;
    std::unique_ptr<standin::StandinServer> server;
    QString uid;
    QString token;
    QString fixtureFile; // a database of 100,000 synced bills, copied for each run
    int folders = 0;

    World() {
        static int argc = 1;
        static char name[] = "zelvo_bench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type >= QtCriticalMsg) fprintf(stderr, "%s\n", qPrintable(msg));
        });
        server = std::make_unique<standin::StandinServer>();
        server->start();
        uid = QString::fromStdString(server->addUser("bench@example.com", "secret"));
        token = QString::fromStdString(server->issueToken(uid.toStdString()));
        std::vector<standin::Json> bills;
        for (int i = 1; i <= kServerBills; ++i)
            bills.push_back(makeBill(500'000 + i, uid, 2).toJson());
        server->putBillsAs(uid.toStdString(), bills);

        auto& env = RequestEnvironment::instance();
        const QString base = QString::fromStdString(server->baseUrl());
        env.apiHost = [base] { return base; };
        env.token = [] { return accountManager().token().value_or(QString()); };
        ports::install(&AccountManager::signedInUser());
        env.toast = [](const QString&, bool) {};
        env.device = [] {
            DeviceValues d;
            d.packageName = "com.ravodudiza.zelvo";
            d.versionName = "1.0.0";
            d.buildNumber = "100";
            d.deviceId = "bench";
            d.osVersion = "Debian 12";
            d.brand = "PC";
            d.model = "desktop";
            return d;
        };
        SharedHttpClient::drop();

        freshFolder();
        QList<Bill> fixture;
        fixture.reserve(kFixtureBills);
        for (int i = 1; i <= kFixtureBills; ++i)
            fixture << makeBill(i, uid, 1);
        BillDao().saveAll(fixture);
        DBProvider::db().close();
        fixtureFile = root.path() + "/fixture.db";
        QFile::copy(AppPaths::dataDir() + "/zelvoapp.db", fixtureFile);
    }

    // A new installation: empty settings and database; the user signed in.
    void freshFolder(bool withFixture = false) {
        DBProvider::db().close();
        const QString dir = root.path() + QStringLiteral("/device%1").arg(++folders);
        QDir().mkpath(dir);
        if (withFixture) QFile::copy(fixtureFile, dir + "/zelvoapp.db");
        AppPaths::overrideDataDir(dir);
        auto user = std::make_shared<User>();
        user->id = uid;
        accountManager().onPreLogin(user, token);
        DBProvider::db().database();
    }

    static std::unique_ptr<DataSyncerV2> syncer() {
        auto s = std::make_unique<DataSyncerV2>();
        s->billPull().setPause([](int) -> QCoro::Task<void> { co_return; });
        return s;
    }
};

World& world() {
    static World w;
    return w;
}

void firstPull(benchmark::State& state, bool intoFixture) {
    World& w = world();
    bench_memory::CasePeak peak(state); // from here: the fixture built by world() does not count
    for (auto _ : state) {
        state.PauseTiming();
        w.freshFolder(intoFixture);
        auto s = World::syncer();
        state.ResumeTiming();
        const PullResult r = QCoro::waitFor(s->billPull().start());
        if (r.failed || r.count != kServerBills) state.SkipWithError("the pull did not bring every bill");
    }
}

void BM_FirstPull10000IntoEmpty(benchmark::State& state) { firstPull(state, false); }
BENCHMARK(BM_FirstPull10000IntoEmpty)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstPull10000Into100000(benchmark::State& state) { firstPull(state, true); }
BENCHMARK(BM_FirstPull10000Into100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Push10000(benchmark::State& state) {
    World& w = world();
    bench_memory::CasePeak peak(state);
    qint64 next = 10'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        w.freshFolder();
        QList<Bill> waiting;
        for (int i = 0; i < 10'000; ++i)
            waiting << makeBill(next++, w.uid, 2);
        BillDao().saveAll(waiting);
        auto s = World::syncer();
        state.ResumeTiming();
        int pushed = 0;
        for (int round = 0; round < 10 && pushed < 10'000; ++round)
            pushed += QCoro::waitFor(s->push().start(true));
        if (pushed != 10'000) state.SkipWithError("the push did not send every bill");
    }
}
BENCHMARK(BM_Push10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StorePage1000(benchmark::State& state) {
    World& w = world();
    w.freshFolder(true);
    qint64 next = 20'000'000;
    BillDao dao;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        state.PauseTiming();
        SyncResultPull page;
        for (int i = 0; i < 1000; ++i)
            page.changes << makeBill(next++, w.uid, 1);
        state.ResumeTiming();
        dao.savePullResult(page);
    }
}
BENCHMARK(BM_StorePage1000)->Unit(benchmark::kMillisecond);

void BM_RunWithNothingNew(benchmark::State& state) {
    World& w = world();
    w.freshFolder();
    auto s = World::syncer();
    Clock::setFixedMs(Clock::nowMs());
    QCoro::waitFor(s->startSync());
    bench_memory::CasePeak peak(state); // the first, full run does not count
    for (auto _ : state) {
        state.PauseTiming();
        Clock::advanceMs(60'000);
        state.ResumeTiming();
        if (!QCoro::waitFor(s->startSync())) state.SkipWithError("the run was refused");
    }
    Clock::reset();
}
BENCHMARK(BM_RunWithNothingNew)->Unit(benchmark::kMillisecond);

} // namespace sync_bench
