#pragma once

#include "asset_record_fixture.h"
#include "standin_records.h"
#include "standin_seeds.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <qcoro/qcorotask.h>

// Keeps every thread of the shared pool waiting until released, so work started meanwhile is
// surely still under way.
class HeldWorkers {
public:
    HeldWorkers() : _count(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < _count; ++i)
            QThreadPool::globalInstance()->start([this] { _gate.acquire(); });
    }
    // The waiting tasks reach _gate through this, so they must end before the members are
    // destroyed.
    ~HeldWorkers() {
        release();
        QThreadPool::globalInstance()->waitForDone();
    }
    // Sets _count to zero after use, so a second call, such as the destructor's after a test's
    // own, adds no permits.
    void release() {
        _gate.release(_count);
        _count = 0;
    }

private:
    QSemaphore _gate;
    int _count;
};

// A user of the stand-in signed in on this device, with one cash account on both sides.
class AssetRecordStandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        session = std::make_unique<testsupport::StandinSession>();
        const std::string id = session->server().addUser("records@example.com", "secret12");
        const std::string token = session->signInOnThisDevice(id);
        auto user = std::make_shared<User>();
        user->id = QString::fromStdString(id);
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        Session::setUserIdForTest(user->id);
        uid = user->id;
        Clock::setFixed(QDateTime(QDate(2024, 7, 10), QTime(10, 0)));
    }
    void TearDown() override {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
        // Goes last, so the server is still there while the account is reset and the database
        // closed.
        session.reset();
    }

    standin::Store& store() { return session->server().store(); }
    standin::StandinServer& server() { return session->server(); }
    // An account the stand-in and the local table both hold.
    Asset putAsset(int type, double money, qint64 created, double init, int stype = 12) {
        long long id = 0;
        {
            // The lock covers the store's insert and ends with this block, before the local table
            // is written.
            std::lock_guard lock(store().mutex());
            id = standin::putAsset(store(), uid.toStdString(),
                                   {{"name", "Bank"},
                                    {"money", money},
                                    {"type", type},
                                    {"stype", stype},
                                    {"createtime", created},
                                    {"extra", standin::Json{{"initmoney", init}}}});
        }
        Asset a(uid);
        // Taking the store's id makes both copies the same account.
        a.id = id;
        a.name = QStringLiteral("Bank");
        a.type = type;
        a.stype = stype;
        a.money = money;
        a.createtime = created;
        a.extra = AssetExtra();
        a.extra->initmoney = init;
        AssetDao().insertOrReplace(a);
        return a;
    }
    // Writes to the local table alone. The static counter starts ids at 90001 and runs on through
    // the tests of one process, so two bills do not share an id.
    Bill putBill(const Asset& a, int type, double money, qint64 time) {
        static qint64 next = 90'000;
        Bill b;
        b.id = ++next;
        b.userid = uid;
        b.type = type;
        b.money = money;
        b.time = time;
        b.assetid = a.id;
        b.status = 1;
        BillDao().saveAll({b});
        return b;
    }
    static qint64 at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }
    int storedSnapshots() {
        std::lock_guard lock(store().mutex());
        return int(standin::listRecords(store(), "snapshot", uid.toStdString()).size());
    }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        // Runs an event loop here until the task has finished, then hands back its result.
        return QCoro::waitFor(std::move(task));
    }
    static void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

    testenv::ScopedDataDir dir;
    std::unique_ptr<testsupport::StandinSession> session;
    QString uid;
};
