// Synchronisation against the loopback stand-in: first pulls of 10,000 bills (pages of 1,000, no
// pauses) into an empty database and into one of 100,000 bills, a push of 10,000 waiting bills,
// storing one page and a run with nothing new, and the push's control: its requests to a bare
// loopback server. Memory counters as in bench_memory.h, each case's peak taken after the shared
// fixture is built; cpu_share is the process's CPU time over the wall time of the timed part; a
// first pull also counts the log checkpoints its commits start.
#include "bean/user.h"
#include "bench_memory.h"
#include "bench_requests.h"
#include "core/account_manager.h"
#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "database/log_checkpoints.h"
#include "standin_server.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/core_ports.h"
#include "utils/database/sqlite_db.h"
#include "utils/kv.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <ctime>
#include <memory>
#include <thread>
#include <utility>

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

        bench_requests::pointRequestsAt(QString::fromStdString(server->baseUrl()));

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

// CPU seconds of the whole process: every thread, the client's and the stand-in's.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Nanoseconds this thread has run and has waited for a CPU while runnable.
std::pair<double, double> threadSchedNs() {
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly)) return {0, 0};
    const QList<QByteArray> v = f.readAll().trimmed().split(' ');
    return v.size() >= 2 ? std::pair{v[0].toDouble(), v[1].toDouble()} : std::pair{0.0, 0.0};
}

// The timed parts of a case. cpu_share: the process's CPU time over the wall time. On a loaded
// machine the thread that drives the case also waits for a CPU (runq_ms); blocked_ms is the rest
// of its wall time, when it neither ran nor could: the waits of the case itself (network, disk,
// timers).
class CpuShare {
public:
    explicit CpuShare(benchmark::State& s) : _state(s) {}
    ~CpuShare() {
        using C = benchmark::Counter;
        if (_wallMs > 0) _state.counters["cpu_share"] = _cpuMs / _wallMs;
        _state.counters["cpu_ms"] = C(_cpuMs, C::kAvgIterations);
        _state.counters["runq_ms"] = C(_runqMs, C::kAvgIterations);
        _state.counters["blocked_ms"] = C(_wallMs - _ranMs - _runqMs, C::kAvgIterations);
    }
    void begin() {
        _cpu = processCpuSeconds();
        _sched = threadSchedNs();
        _wall.start();
    }
    void end() {
        _wallMs += double(_wall.nsecsElapsed()) / 1e6;
        _cpuMs += (processCpuSeconds() - _cpu) * 1000.0;
        const auto [ran, waited] = threadSchedNs();
        _ranMs += (ran - _sched.first) / 1e6;
        _runqMs += (waited - _sched.second) / 1e6;
    }

private:
    benchmark::State& _state;
    QElapsedTimer _wall;
    double _cpu = 0;
    std::pair<double, double> _sched;
    double _wallMs = 0, _cpuMs = 0, _ranMs = 0, _runqMs = 0;
};

// The log checkpoints the pull's commits started (each runs on the checkpoint thread, beside the
// pull).
struct Checkpoints {
    int count = 0;
    int before = 0;
    void begin() { before = log_checkpoints::finished(); }
    void end() {
        log_checkpoints::waitForRunning();
        count += log_checkpoints::finished() - before;
    }
};

void firstPull(benchmark::State& state, bool intoFixture) {
    World& w = world();
    bench_memory::CasePeak peak(state); // from here: the fixture built by world() does not count
    CpuShare cpu(state);
    Checkpoints checkpoints;
    for (auto _ : state) {
        state.PauseTiming();
        w.freshFolder(intoFixture);
        auto s = World::syncer();
        checkpoints.begin();
        state.ResumeTiming();
        cpu.begin();
        const PullResult r = QCoro::waitFor(s->billPull().start());
        cpu.end();
        state.PauseTiming();
        checkpoints.end();
        state.ResumeTiming();
        if (r.failed || r.count != kServerBills) state.SkipWithError("the pull did not bring every bill");
    }
    using C = benchmark::Counter;
    state.counters["checkpoints"] = C(checkpoints.count, C::kAvgIterations);
}

void BM_FirstPull10000IntoEmpty(benchmark::State& state) { firstPull(state, false); }
BENCHMARK(BM_FirstPull10000IntoEmpty)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstPull10000Into100000(benchmark::State& state) { firstPull(state, true); }
BENCHMARK(BM_FirstPull10000Into100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Push10000(benchmark::State& state) {
    World& w = world();
    bench_memory::CasePeak peak(state);
    CpuShare cpu(state);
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
        cpu.begin();
        int pushed = 0;
        for (int round = 0; round < 10 && pushed < 10'000; ++round)
            pushed += QCoro::waitFor(s->push().start(true));
        cpu.end();
        if (pushed != 10'000) state.SkipWithError("the push did not send every bill");
    }
}
BENCHMARK(BM_Push10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The control of BM_Push10000: its 50 requests, each a body of 200 bills' JSON, sent by the same
// network stack to a bare loopback server that answers at once, one connection per request as the
// stand-in does. What the push takes beyond this is the client's and the stand-in's own work.
void BM_BareLoopbackRoundTrips50(benchmark::State& state) {
    world(); // the same process state as the push: application, fixture
    httplib::Server http;
    http.set_keep_alive_max_count(1);
    // The body read as the stand-in reads it (a form body is otherwise refused above 8 KB).
    http.Post(R"(/(.*))", [](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
        std::string body;
        reader([&](const char* data, size_t len) {
            body.append(data, len);
            return true;
        });
        res.set_content(R"({"code":200,"data":{}})", "application/json");
    });
    const int port = http.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { http.listen_after_bind(); });
    while (!http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < 200; ++i)
        list.push_back(makeBill(30'000'000 + i, world().uid, 2).toJson());
    const QByteArray body =
        "bills=" +
        QUrl::toPercentEncoding(QString::fromStdString(nlohmann::ordered_json{{"changelist", list.dump()}}.dump()));
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/bill/syncall").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    CpuShare cpu(state);
    for (auto _ : state) {
        cpu.begin();
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            for (int i = 0; i < 50; ++i) {
                std::unique_ptr<QNetworkReply> reply(nam.post(request, body));
                co_await qCoro(reply.get()).waitForFinished();
                if (reply->error() != QNetworkReply::NoError) {
                    static std::string why; // the state keeps the pointer
                    why = ("a round trip failed: " + reply->errorString()).toStdString();
                    state.SkipWithError(why.c_str());
                }
            }
        }());
        cpu.end();
    }
    http.stop();
    thread.join();
}
BENCHMARK(BM_BareLoopbackRoundTrips50)->Unit(benchmark::kMillisecond)->Iterations(3);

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
