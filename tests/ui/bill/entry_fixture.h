/*
 * Prepares the ground for tests of the bill entry presenter and lets them read back what it did.
 * SetUp seeds the user, the accounts and the event listeners; a test then calls open, drives the
 * presenter through type, chooseCategory and chooseTransfer, and checks the recording view, the
 * event lists, the push counter and the tables. Clock, separators, session, account manager and
 * database are process-wide, so TearDown puts each of them back for the next test.
 */
#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/bill/submit/calculate_panel_logic.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/session.h"
#include "utils/zv_money_formatter.h"

#include <gtest/gtest.h>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
// googletest finds this overload by the argument's type and prints a QString as readable text in
// failure messages. The macro guard lets a second header carry the same function without defining
// it twice in one source file.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

// A view that writes down what the presenter asks of it.
struct RecordingEntryView : ISubmitBillView {
    QStringList keypadTexts;
    QString remark;
    int closes = 0;
    int rebuilds = 0;
    // Every call is kept in order, so a test can tell one switch of the layout from several; the
    // remark above keeps only its last value.
    QList<bool> feeLayout;
    QList<std::optional<QString>> conversions;
    void updateCalculateValue(const QString& text) override { keypadTexts << text; }
    void setRemarkText(const QString& text) override { remark = text; }
    void showFeeLayout(bool show) override { feeLayout << show; }
    // Answers false on each call. The source is stored as an optional, which keeps "no currency
    // given" apart from an empty text.
    bool openCurrencyConvert(const std::optional<QString>& source) override {
        conversions << source;
        return false;
    }
    void closePage() override { ++closes; }
    void rebuild() override { ++rebuilds; }
};

// A private data folder and database, user "u1" signed in, three accounts (cash 1 with 1000,
// bank 2 with 5000, credit card 3 with -200) and the spend category 11 and income category 21
// of the built-in book.
class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A connection left open earlier would still point to another folder. Closing it first
        // makes the accounts below land in the database of this test's own folder.
        DBProvider::db().close();
        ZVMoneyFormatter::setSeparators(".", ",");
        // Local noon, well away from either end of the day, so a small time shift cannot change
        // the date.
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        signIn();
        putAsset(1, "Cash", 1000, Asset::Cash);
        putAsset(2, "Bank", 5000, Asset::Cash);
        putAsset(3, "Card", -200, Asset::Credit);
        // TearDown removes these listeners by index, so their order must stay billAdd, billEdit,
        // assetDetailChangeSingle.
        _tokens << listen(events::billAdd, [this](const Bill& b) {
            added << b;
        }) << listen(events::billEdit, [this](const std::optional<Bill>& b) {
            // An edit event that carries no bill is not recorded, so the size of the list can be
            // lower than the number of events.
            if (b) edited << *b;
        }) << listen(events::assetDetailChangeSingle, [this](const Asset& a) { assetEvents << a.id; });
        _refreshToken = listen(events::assetRefreshLocal, [this] { ++refreshLocal; });
    }
    void TearDown() override {
        // googletest runs TearDown even after a fatal failure in SetUp; without this check the
        // indexing could run past a shorter list.
        if (_tokens.size() == 3) {
            unlisten(events::billAdd, _tokens[0]);
            unlisten(events::billEdit, _tokens[1]);
            unlisten(events::assetDetailChangeSingle, _tokens[2]);
            unlisten(events::assetRefreshLocal, _refreshToken);
        }
        // Both presenters were given a pointer to view, and they go while the user and the
        // database are still there.
        _presenter.reset();
        _presenterWithRealPush.reset();
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        ZVMoneyFormatter::resetSeparators();
        Clock::reset();
    }

    // The account manager and the session each hold the user on their own, so signing in and out
    // must always change both.
    void signIn() {
        auto user = std::make_shared<User>();
        user->id = "u1";
        AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
        Session::setUserIdForTest("u1");
    }
    void signOut() {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
    }

    zdb::Database& db() { return DBProvider::db().database(); }

    // Replaces a row with the same id, so a second call resets the balance. The returned copy does
    // not follow later bookings; asset and balance read the current row.
    static Asset putAsset(qint64 id, const QString& name, double money, int type, int status = 0) {
        Asset a("u1");
        a.id = id;
        a.name = name;
        a.money = money;
        a.type = type;
        a.status = status;
        a.icon = QStringLiteral("asset_cash.png");
        AssetDao().insertOrReplace(a);
        return a;
    }
    // The id must belong to a stored account, because the result of the lookup is dereferenced
    // unchecked.
    static Asset asset(qint64 id) { return *AssetDao().findById(id); }
    static double balance(qint64 id) { return asset(id).money; }

    // Built in memory only; nothing is written to the category table.
    static Category category(qint64 id, int type, qint64 bookId = -1) {
        Category c(QStringLiteral("cat %1").arg(id), type);
        c.id = id;
        c.bookId = bookId;
        return c;
    }

    qint64 billCount() { return db().query("SELECT COUNT(*) AS n FROM user_bill").first()["n"].get<qint64>(); }
    std::optional<Bill> storedBill(qint64 id) { return BillDao().findById(id); }
    QList<Bill> storedBills() { return BillDao().listAll(); }

    // Drops the old presenter before the new one is made, so two never share the view. The push is
    // replaced by a counter, and start runs before afterFirstFrame.
    SubmitBillPresenter& open(SubmitBillArgs args = {}) {
        _presenter.reset();
        _presenter = std::make_unique<SubmitBillPresenter>(
            &view, std::move(args), SubmitBillPresenter::Deps{.startPush = [this] { ++pushes; }});
        _presenter->start();
        _presenter->afterFirstFrame();
        return *_presenter;
    }
    SubmitBillPresenter& p() { return *_presenter; }

    // Types a keypad text into whatever the keypad edits now.
    void type(const QString& text) { p().onKeypadChange(CalculatePanelLogic::calculateValue(text), text); }
    void chooseCategory(const Category& c) {
        p().categoryNotifier(c.type)->select(c);
        p().onCategoryChosen(c);
    }
    void chooseTransfer(qint64 out, qint64 in) {
        p().onSetAsset(2, asset(out));
        p().inAssetProvider().update([&](std::optional<Asset>& v) { v = asset(in); });
    }

    // The calls list belongs to the shared test services and is not emptied here. Cutting six
    // characters turns "toast:Saved" into "Saved".
    QStringList toasts() const {
        QStringList out;
        for (const QString& c : testsupport::services().calls)
            if (c.startsWith("toast:")) out << c.mid(6);
        return out;
    }

    RecordingEntryView view;
    std::unique_ptr<SubmitBillPresenter> _presenterWithRealPush;
    QList<Bill> added;
    QList<Bill> edited;
    QList<qint64> assetEvents;
    int refreshLocal = 0;
    int pushes = 0;

private:
    // Constructed before SetUp and destroyed after TearDown, so the folder outlives the database
    // connection.
    testenv::ScopedDataDir _dir;
    std::unique_ptr<SubmitBillPresenter> _presenter;
    QList<EventBus::Token> _tokens;
    EventBus::Token _refreshToken{};
};
