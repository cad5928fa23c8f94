#pragma once

#include "bean/bill.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "core/sync/data_syncer_v2.h"
#include "core/sync/sync_state.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "utils/app_helper.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/core_ports.h"
#include "utils/database/sqlite_db.h"
#include "utils/event_bus.h"
#include "utils/events.h"
#include "utils/kv.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
// GoogleTest finds this by argument-dependent lookup, so it stands in QString's namespace; the
// macro keeps another header's copy from clashing.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

// One installation of the program: its data folder (settings and database), its device id, its
// sign-in token and its own synchroniser. The process is one device at a time.
struct SyncDevice {
    QString name;
    QTemporaryDir dir;
    QString token;
    std::unique_ptr<DataSyncerV2> syncer = std::make_unique<DataSyncerV2>();
    QList<int> pauses;
};

// A stand-in server, one user, and devices that take turns. Toasts, sign-outs and
// sync-success events are recorded; pauses between pages are recorded, not waited.
class SyncTest : public ::testing::Test {
public:
    static constexpr qint64 kStart = 1'765'000'000'000; // a fixed moment, ms

    void SetUp() override {
        Clock::setFixedMs(kStart);
        app_helper::resetNetworkPeakPeriodForTest();
        server = std::make_unique<standin::StandinServer>();
        ASSERT_GT(server->start(), 0);
        uid = QString::fromStdString(server->addUser("ann@example.com", "secret"));
        RequestEnvironment::reset();
        auto& env = RequestEnvironment::instance();
        // apiHost, inPeakPeriod and device read the fixture's fields when called, so a test can
        // flip serverDown or peak, or change device, midway without setting the hooks again.
        env.apiHost = [this] {
            return serverDown ? QStringLiteral("http://127.0.0.1:9/") : QString::fromStdString(server->baseUrl());
        };
        env.toast = [this](const QString& text, bool) { toasts << text; };
        env.forceSignOut = [this] {
            ++signOuts;
            accountManager().onLogout();
        };
        env.token = [] { return accountManager().token().value_or(QString()); };
        ports::install(&AccountManager::signedInUser());
        env.inPeakPeriod = [this] { return peak; };
        env.device = [this] { return testsupport::standinDevice(current ? current->name : QStringLiteral("none")); };
        SharedHttpClient::drop();
        refreshSyncStatus(false);
        syncEventToken = listen(events::billOnSyncSuccess, [this](const QList<int>& list) {
            // An event with an empty list is recorded as -1, apart from 0 for a run that moved
            // nothing.
            syncEvents << (list.isEmpty() ? -1 : list.first());
            syncTagEvents << list.value(1, -1);
        });
        a = addDevice("A");
        b = addDevice("B");
        use(*a);
    }

    void TearDown() override {
        // Order matters here. The listener captures the fixture, so it goes first; the database
        // file lies in a device's temporary folder, so it is closed while that folder still
        // exists; and the server is destroyed only after the hooks that use it.
        unlisten(events::billOnSyncSuccess, syncEventToken);
        if (current) DBProvider::db().close();
        accountManager().resetForTest();
        AppPaths::overrideDataDir(QString());
        SharedHttpClient::drop();
        RequestEnvironment::reset();
        server.reset();
        Clock::reset();
    }

    SyncDevice* addDevice(const QString& name) {
        auto d = std::make_unique<SyncDevice>();
        d->name = name;
        d->token = QString::fromStdString(server->issueToken(uid.toStdString()));
        SyncDevice* raw = d.get();
        // The lambda keeps the raw pointer because d is moved into the list below; the SyncDevice
        // itself stays at its address, even when the vector grows.
        raw->syncer->billPull().setPause([raw](int ms) -> QCoro::Task<void> {
            raw->pauses << ms;
            co_return;
        });
        devices.push_back(std::move(d));
        return raw;
    }

    // Makes the process this device: its folder, its database, its signed-in user.
    void use(SyncDevice& d) {
        // Closed before the folder changes, so that nothing goes on using the last device's file;
        // sign-in follows the switch so that it works on the new folder.
        DBProvider::db().close();
        AppPaths::overrideDataDir(d.dir.path());
        current = &d;
        signIn(d);
        SharedHttpClient::drop();
    }

    void signIn(SyncDevice& d) {
        auto user = std::make_shared<User>();
        user->id = uid;
        accountManager().onPreLogin(user, d.token);
    }

    // Refers to the syncer of the device that is current at the moment of the call; after use() it
    // must be asked for again.
    DataSyncerV2& syncer() { return *current->syncer; }

    template <class T>
    static T run(QCoro::Task<T> task) {
        // Turns the event loop until the task ends, so timers and network replies are handled
        // meanwhile.
        return QCoro::waitFor(std::move(task));
    }
    // A full run after the start gate has surely opened.
    bool fullSync() {
        // 60 s is twice the longest gate, 30 s in a peak period. The clock keeps the step, so
        // times in a test grow by a minute per call.
        Clock::advanceMs(60'000);
        return run(syncer().startSync());
    }
    // A push needs no clock step, as the start gate does not hold it.
    bool pushOnly() { return run(syncer().startPush()); }

    // A bill as the device saves it: waiting to be pushed.
    Bill localBill(qint64 id, const QString& remark, qint64 book = -1) {
        Bill b;
        b.id = id;
        b.userid = uid;
        b.bookId = book;
        b.type = Bill::Spend;
        b.money = 12.5;
        b.remark = remark;
        // Times differ for ids within the same thousand: bill 501 gets 1'764'000'501, and so does
        // bill 1501.
        b.time = 1'764'000'000 + id % 1000;
        b.createtime = b.time;
        b.updatetime = Clock::nowSeconds();
        b.status = Bill::Changed;
        return b;
    }
    void saveLocal(const Bill& b) { BillDao().saveAll({b}); }
    // False when the device does not hold the bill.
    bool editLocal(qint64 id, const QString& remark) {
        // Stamps are whole seconds, so without this step an edit could carry the same updatetime
        // as the save before it. The clock moves even when the bill is missing.
        Clock::advanceMs(1000);
        const std::optional<Bill> found = BillDao().findById(id);
        if (!found) return false;
        Bill b = *found;
        b.remark = remark;
        b.status = Bill::Changed;
        b.updatetime = Clock::nowSeconds();
        saveLocal(b);
        return true;
    }
    void deleteLocal(qint64 id) {
        zdb::Database& db = DBProvider::db().database();
        // The row stays with status 0, so a push still finds the deletion to send; localLive skips
        // such rows.
        db.execute("UPDATE user_bill SET status=0 WHERE id=?", {id});
    }

    // A bill as another device left it on the server.
    standin::Json serverBill(qint64 id, const QString& remark, qint64 book = -1, qint64 updatetime = 0) {
        Bill b = localBill(id, remark, book);
        // 0 keeps the clock's present time, as set by localBill.
        if (updatetime) b.updatetime = updatetime;
        standin::Json j = b.toJson();
        return j;
    }

    // id -> remark of the live local bills; status -> count of every row.
    std::map<qint64, QString> localLive() {
        std::map<qint64, QString> out;
        for (const auto& r : DBProvider::db().database().query("SELECT id, remark, status FROM user_bill")) {
            if (r["status"].get<int>() == 0) continue;
            out[r["id"].get<qint64>()] =
                r["remark"].is_string() ? QString::fromStdString(r["remark"].get<std::string>()) : QString();
        }
        return out;
    }
    int localStatusCount(int status) {
        return int(DBProvider::db()
                       .database()
                       .query("SELECT count(*) AS n FROM user_bill WHERE status=?", {status})
                       .first()["n"]
                       .get<qint64>());
    }
    std::optional<int> localStatus(qint64 id) {
        auto rows = DBProvider::db().database().query("SELECT status FROM user_bill WHERE id=?", {id});
        // No row at all, which is different from status 0, a deleted row that is still there.
        if (rows.isEmpty()) return std::nullopt;
        return rows.first()["status"].get<int>();
    }
    std::map<qint64, QString> serverLive() {
        std::map<qint64, QString> out;
        for (const auto& r : server->store().query("SELECT id, body FROM bills WHERE deleted=0")) {
            const auto body = standin::Json::parse(r["body"].get<std::string>());
            out[std::stoll(r["id"].get<std::string>())] =
                body.contains("remark") && body["remark"].is_string()
                    ? QString::fromStdString(body["remark"].get<std::string>())
                    : QString();
        }
        return out;
    }
    int requestCount(const std::string& path) {
        int n = 0;
        for (const auto& r : server->requests())
            n += r.path == path;
        return n;
    }
    std::vector<standin::RecordedRequest> requestsTo(const std::string& path) {
        std::vector<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // A book owned by the user on the stand-in.
    long long addServerBook(long long id) {
        server->store().run("INSERT INTO books(bookid, userid, name, visible) VALUES(?,?,?,1)",
                            {id, uid.toStdString(), "book " + std::to_string(id)});
        server->store().run("INSERT INTO book_members(bookid, uid) VALUES(?,?)", {id, uid.toStdString()});
        return id;
    }

    std::unique_ptr<standin::StandinServer> server;
    std::vector<std::unique_ptr<SyncDevice>> devices;
    // These three point into devices, which owns the objects; current is null until the first
    // use().
    SyncDevice* a = nullptr;
    SyncDevice* b = nullptr;
    SyncDevice* current = nullptr;
    QString uid;
    QStringList toasts;
    QList<int> syncEvents;    // bills moved, per run
    QList<int> syncTagEvents; // tags changed, per run
    int signOuts = 0;
    bool peak = false;
    bool serverDown = false; // requests go to a port where nobody listens
    EventBus::Token syncEventToken = 0;
};
