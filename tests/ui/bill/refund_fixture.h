#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "standin_records.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/refund/refund_submit_presenter.h"
#include "utils/clock.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/session.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QEventLoop>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
// Makes googletest print a QString as text; the shared macro guard allows this header next to
// another one that defines the same function.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

// A refund page without widgets: it writes down what the presenter asks; its conversion dialog
// stays open.
struct FakeRefundView : IRefundSubmitView {
    int rebuilds = 0;
    int closes = 0;
    int amountFocus = 0;
    QStringList amountTexts;
    // Set to false to act as a page whose images are still uploading; onSave then refuses without
    // a request.
    bool prepared = true;
    // No value makes the request carry a null for its images, while a list is sent as an array.
    std::optional<QStringList> keys;
    QList<CurrencyValues> dialogs;
    void rebuild() override { ++rebuilds; }
    void closePage() override { ++closes; }
    void focusAmount() override { ++amountFocus; }
    void dropFocus() override {}
    void setAmountText(const QString& t) override { amountTexts << t; }
    bool imagesPrepared() const override { return prepared; }
    std::optional<QStringList> imageKeys() const override { return keys; }
    void openCurrencyDialog(const std::optional<Asset>&, const CurrencyValues& values,
                            std::function<void(const CurrencyValues&)>) override {
        // The callback is dropped, so no conversion is ever confirmed from here; a test calls
        // onCurrencyConfirmed on the presenter instead.
        dialogs << values;
    }
};

// A user of the stand-in signed in on this device with a private database; accounts and bills
// go both to the stand-in and to the local tables.
class RefundTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;
    static constexpr qint64 kJune = 1781092800; // 2026-06-10 12:00 UTC

    void SetUp() override {
        DBProvider::db().close();
        ZVMoneyFormatter::setSeparators(".", ",");
        session = std::make_unique<testsupport::StandinSession>();
        const std::string id = session->server().addUser("refund@example.com", "secret12");
        const std::string token = session->signInOnThisDevice(id);
        auto user = std::make_shared<User>();
        user->id = QString::fromStdString(id);
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        Session::setUserIdForTest(user->id);
        uid = user->id;
        _tokens << listen(events::billAdd, [this](const Bill& b) { added << b; })
                << listen(events::billEdit, [this](const std::optional<Bill>& b) { edited << b.value_or(Bill{}); })
                << listen(events::assetDetailChangeSingle, [this](const Asset& a) { assetEvents << a.id; });
        _refreshToken = listen(events::assetRefreshLocal, [this] { ++refreshLocal; });
        _mainToken = listen(events::billMainRefreshLocal, [this] { ++mainRefresh; });
    }
    void TearDown() override {
        unlisten(events::billAdd, _tokens[0]);
        unlisten(events::billEdit, _tokens[1]);
        unlisten(events::assetDetailChangeSingle, _tokens[2]);
        unlisten(events::assetRefreshLocal, _refreshToken);
        unlisten(events::billMainRefreshLocal, _mainToken);
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        ZVMoneyFormatter::resetSeparators();
        session.reset();
    }

    std::string suid() const { return uid.toStdString(); }

    Asset putAccount(qint64 id, const QString& name, double money, std::optional<QString> currency = std::nullopt) {
        Asset a(uid);
        a.id = id;
        a.name = name;
        a.money = money;
        a.type = Asset::Cash;
        a.currency = currency;
        a.icon = QStringLiteral("asset_cash.png");
        AssetDao().insertOrReplace(a);
        // The store is reached directly here, past the server, so its mutex is held until the
        // function returns.
        std::lock_guard lock(session->server().store().mutex());
        standin::putAsset(session->server().store(), suid(),
                          {{"id", id}, {"name", name.toStdString()}, {"money", money}, {"type", 1}, {"status", 0}});
        return a;
    }
    static double balance(qint64 id) { return AssetDao().findById(id)->money; }

    // A synced spend of the user, on the stand-in and locally.
    Bill putSpend(qint64 id, double money, qint64 time, qint64 assetId = -1) {
        // Storing the bill moves no balance: an account put with 100 still has 100 after a spend
        // of 80 on it, and a refund of 30 then gives 130. An asset id of -1 means no account.
        Bill b = Bill::newInstance(uid, Bill::Spend, std::nullopt, time, money);
        b.id = id;
        b.cateid = 11;
        b.assetid = assetId;
        b.status = Bill::Synced;
        b.createtime = time;
        b.updatetime = time;
        return putBill(b);
    }
    Bill putBill(const Bill& b) {
        session->server().putBillAs(suid(), b.toJson());
        BillDao().insertOrReplace(b);
        return b;
    }

    // Makes a refund through the server as an earlier session would have, stored locally.
    Bill refundOnServer(const Bill& source, double money, qint64 assetId) {
        // Runs a whole save on a throwaway view, so the refund gets its id and links from the
        // server.
        FakeRefundView v;
        RefundSubmitPresenter p(&v, {.source = source});
        p.start();
        // Does at once what the presenter otherwise does after a pause.
        p.runLookups();
        // With an id of 0 or less, the account found by the lookups stays selected.
        if (assetId > 0) p.setAsset(AssetDao().findById(assetId));
        p.setAmountText(QString::number(money));
        EXPECT_TRUE(run(p.onSave()));
        // Taking the bill out of added leaves that list as it was, so a test can still expect it
        // to be empty. Asset events and refresh counts do stay behind, and callers clear them.
        return added.isEmpty() ? Bill{} : added.takeLast();
    }

    template <class T>
    static T run(QCoro::Task<T> task) {
        // Spins an event loop until the task finishes, so network answers and timers are handled
        // while the test waits.
        return QCoro::waitFor(std::move(task));
    }

    // The refund object of the last refund request.
    Json lastRefund() const {
        // Gives a null value when no refund was requested or the field is absent. The field holds
        // JSON as text, hence the second parse.
        auto r = session->server().lastRequest("bill/refund2");
        if (!r || !r->field("v")) return Json();
        return Json::parse(*r->field("v"));
    }
    int refundCalls() const { return session->server().arrivedCount("bill/refund2"); }

    QStringList toasts() const {
        QStringList out;
        for (const QString& c : testsupport::services().calls)
            if (c.startsWith("toast:")) out << c.mid(6);
        return out;
    }

    // First of the members, so destroyed last, after the session and the lists.
    testenv::ScopedDataDir _dir;
    std::unique_ptr<testsupport::StandinSession> session;
    QString uid;
    QList<Bill> added;
    QList<Bill> edited;
    QList<qint64> assetEvents;
    int refreshLocal = 0;
    int mainRefresh = 0;

private:
    QList<EventBus::Token> _tokens;
    EventBus::Token _refreshToken{};
    EventBus::Token _mainToken{};
};
