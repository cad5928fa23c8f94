#pragma once

#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/bill.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "standin_records.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/baoxiao/baoxiao_presenter.h"
#include "ui/baoxiao/baoxiao_select_notifier.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/session.h"
#include "utils/zv_money_formatter.h"

#include <QCoroTask>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
// Makes googletest print a QString as text in failures. The macro around it lets another header in
// the same program source define the same overload without a clash.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

namespace baoxiao_fixture {

// A reimbursable spend of the built-in book, synchronised.
inline Bill spend5(qint64 id, double money, qint64 time, const QString& uid = QStringLiteral("u1")) {
    Bill b;
    b.id = id;
    b.userid = uid;
    b.bookId = -1;
    b.type = Bill::Baoxiao;
    b.money = money;
    b.time = time;
    b.status = 1;
    b.cateid = 11;
    // Reusing the id as creation time makes a bill with a higher id the later one.
    b.createtime = id;
    return b;
}

// Takes three code and amount pairs in the order source, target, base.
inline CurrencyExtra values(const QString& src, double sv, const QString& target, double tv, const QString& base,
                            double bv) {
    CurrencyExtra c;
    c.srcSymbol = src;
    c.srcValue = sv;
    c.targetSymbol = target;
    c.targetValue = tv;
    c.baseSymbol = base;
    c.baseValue = bv;
    return c;
}

template <class T>
T bxRun(QCoro::Task<T> task) {
    // Runs the event loop until the task ends, so replies can arrive while a test waits. The task
    // is moved in, so a named one needs std::move at the call.
    return QCoro::waitFor(std::move(task));
}

} // namespace baoxiao_fixture

// A private database and the stand-in, its user signed in on this device with a cash account
// (id 41, 100) on both sides; the three events of a reimbursement are written down in order.
class BaoxiaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        // Fixed separators keep formatted amounts independent of the machine's locale.
        ZVMoneyFormatter::setSeparators(".", ",");
        session = std::make_unique<testsupport::StandinSession>();
        const std::string id = session->server().addUser("bx@example.com", "secret12");
        uid = QString::fromStdString(id);
        const std::string token = session->signInOnThisDevice(id);
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        Session::setUserIdForTest(uid);
        // Per-user keys, so they are removed once the session user is set. A left-over value would
        // preselect an account or make the upgrade look done.
        KV::removeUser(QString::fromLatin1(BxPresenterImpl::kUpgradeKey));
        KV::removeUser(QString::fromLatin1(BxPresenterImpl::kLastInAssetKey));
        cash = putAccount(41, 100);
        // The order matters twice: TearDown removes the listeners by position, and the account is
        // written first so that the set-up cannot add to events.
        _tokens << listen(events::assetRefreshLocal, [this] { events << "asset"; })
                << listen(events::billMainRefreshLocal, [this] { events << "main"; })
                << listen(events::billBaoxiaoChange, [this] { events << "baoxiao"; });
    }
    void TearDown() override {
        unlisten(events::assetRefreshLocal, _tokens.value(0));
        unlisten(events::billMainRefreshLocal, _tokens.value(1));
        unlisten(events::billBaoxiaoChange, _tokens.value(2));
        // A sync a test started ends here, not in a later test against a stand-in that is gone, and
        // its start time (users of every stand-in share ids) cannot hold back the next test's sync.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        dataSyncerV2().interrupt();
        dataSyncerV2().resetForTest();
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        // Comes after the wait above, because a sync still running needs this server.
        session.reset();
        ZVMoneyFormatter::resetSeparators();
    }

    // Without a currency argument the account has no currency code of its own.
    Asset putAccount(qint64 id, double money, const std::optional<QString>& currency = std::nullopt) {
        Asset a(uid);
        a.id = id;
        a.name = QStringLiteral("Account %1").arg(id);
        a.money = money;
        a.type = Asset::Cash;
        a.currency = currency;
        a.icon = QStringLiteral("asset_cash.png");
        AssetDao().insertOrReplace(a);
        {
            std::lock_guard lock(session->server().store().mutex());
            standin::putAsset(session->server().store(), uid.toStdString(), a.toJson());
        }
        return a;
    }
    // The bill in the local table and on the stand-in.
    Bill putSpend(qint64 id, double money, qint64 time) {
        Bill b = baoxiao_fixture::spend5(id, money, time, uid);
        BillDao().insertOrReplace(b);
        session->server().putBillAs(uid.toStdString(), b.toJson());
        return b;
    }
    // The account must exist, since the lookup result is dereferenced at once.
    static double balance(qint64 id) { return AssetDao().findById(id)->money; }
    static std::optional<Bill> stored(qint64 id) { return BillDao().findById(id); }
    zdb::Database& db() { return DBProvider::db().database(); }
    // The table name goes into the SQL text as it is, so pass a literal.
    qint64 rows(const char* table) {
        return db()
            .query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .first()["n"]
            .get<qint64>();
    }
    // Gives nullopt both when no request reached the path and when the last one lacked the field.
    // A field sent as the text "null" is therefore different from one left out.
    std::optional<std::string> sentField(const std::string& path, const std::string& field) {
        auto r = session->server().lastRequest(path);
        if (!r || !r->field(field)) return std::nullopt;
        return *r->field(field);
    }

    // Declared before the session and so destroyed after it, which keeps the directory in place
    // for as long as the session lives.
    testenv::ScopedDataDir dataDir;
    std::unique_ptr<testsupport::StandinSession> session;
    QString uid;
    Asset cash{QString()};
    QStringList events;

private:
    QList<EventBus::Token> _tokens;
};
