#pragma once

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/budget_set_v2.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/network/request_environment.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "database/user_budget_dao.h"
#include "logic/state/home_refresh_provider.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/budget/budget_manage_logic.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The page as the budget logic sees it: what it was told, and the notice's button to press.
class FakeBudgetPage : public IBudgetManagePageView {
public:
    int redraws = 0;
    QStringList toasts;
    // Keeps each value in order, so a test can check that busy was switched on and then off again.
    QList<bool> busy;
    int notices = 0;
    std::function<void()> pendingNotice;

    void redraw() override { ++redraws; }
    void showToast(const QString& text) override { toasts << text; }
    void setRefreshBusy(bool b) override { busy << b; }
    // Only stores the callback, which leaves the test free to check the state while the notice is
    // open. A second notice replaces a callback that was not yet pressed.
    void showOverSumNotice(std::function<void()> onDone) override {
        ++notices;
        pendingNotice = std::move(onDone);
    }
    // The callback is taken out and the field cleared before it runs, so a callback that shows
    // another notice can store a new one without losing it. The explicit null is needed because a
    // moved-from std::function has no defined content. With no notice open, nothing happens.
    void pressGotIt() {
        auto f = std::move(pendingNotice);
        pendingNotice = nullptr;
        if (f) f();
    }
};

// A temporary data folder with its database and a signed-in local user "u1" (no server), or,
// through signInAtStandin(), a user of the in-process stand-in.
class BudgetTest : public ::testing::Test {
protected:
    // The fixture's members exist before SetUp runs, so the temporary folder is already in place.
    // Closing drops a connection left over from an earlier test.
    void SetUp() override {
        DBProvider::db().close();
        homeBudgetRefreshProvider().set(0);
    }
    void TearDown() override {
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        // The token function captures the fixture, so it must not outlive it.
        RequestEnvironment::instance().token = nullptr;
        Session::setUserIdForTest({});
        // TearDown runs before the members are destroyed, so the database is closed before its
        // folder goes away.
        DBProvider::db().close();
        Clock::reset();
    }

    // Sets the user in both places that hold one, the account manager and the session, and keeps
    // the id in uid for the tests.
    void signInLocal(const QString& id = QStringLiteral("u1")) {
        auto user = std::make_shared<User>();
        user->id = id;
        AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
        Session::setUserIdForTest(id);
        uid = id;
    }
    void signOut() {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        uid.clear();
    }
    // A user of the stand-in signed in on this device; the request layer sends their token.
    QString signInAtStandin(testsupport::StandinSession& s, const std::string& account = "ann@example.com") {
        const std::string id = s.server().addUser(account, "secret12", "Ann");
        token = QString::fromStdString(s.signInOnThisDevice(id));
        // Reads the member on each call, so a test that changes token affects the requests that
        // follow.
        RequestEnvironment::instance().token = [this] { return token; };
        auto user = std::make_shared<User>();
        user->id = QString::fromStdString(id);
        AccountManager::instance().onPreLogin(user, token);
        Session::setUserIdForTest(user->id);
        uid = user->id;
        return uid;
    }

    // Blocks the test until the task has finished while the Qt event loop keeps running, so
    // network replies and timers are still handled.
    template <typename T>
    static T run(QCoro::Task<T> task) {
        return QCoro::waitFor(std::move(task));
    }
    static void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

    // A spend category of the built-in book; a sub-category when parent is above 0.
    static Category cate(qint64 id, qint64 parent = -1, const QString& name = {}) {
        Category c(name.isEmpty() ? QStringLiteral("c%1").arg(id) : name, 0);
        c.id = id;
        c.parentId = parent;
        // For example cate(11, 1) is a level 2 category under 1, while cate(1) has the parent -1
        // and is level 1.
        c.level = parent > 0 ? 2 : 1;
        c.bookId = -1;
        c.userid = QStringLiteral("u1");
        c.icon = QStringLiteral("cateic_other.png");
        return c;
    }
    static DateFilter may2024() { return DateFilter::newMonthFilter({.month = 5, .year = 2024}); }
    // One hour past local midnight, which keeps a bill clear of the border between two days.
    static qint64 mayDay(int day) { return QDate(2024, 5, day).startOfDay().toSecsSinceEpoch() + 3600; }

    // A set of the period as the local table would give it: a total (none when total < 0) and
    // category budgets of (category, limit).
    static BudgetSetV2 setOf(const DateFilter& f, double total, const QList<QPair<Category, double>>& cats,
                             const QString& user = QStringLiteral("u1")) {
        QList<UserBudget> list;
        // A limit of 0 still makes a total budget; only a negative one leaves it out. The total is
        // put in the list before the categories.
        if (total >= 0) list << UserBudget::newFullBudget(f, {.limit = total});
        for (const auto& [c, limit] : cats)
            list << UserBudget::newCategoryBudget(user, -1, UserBudget::buildTypeByFilter(f),
                                                  UserBudget::buildTypeInfo(f), c, 0, limit, 0);
        BudgetSetV2 set(f);
        set.refresh(list);
        return set;
    }
    // The pointer leads into the set's own list, so it is valid only as long as the set exists and
    // its budgets are not changed; do not pass a temporary. Null means that the category has no
    // budget, and the total is never returned.
    static const UserBudget* budgetOf(const BudgetSetV2& set, qint64 cateId) {
        for (const UserBudget& b : set.budgets)
            if (b.flag == UserBudget::ForCategory && b.cateid == cateId) return &b;
        return nullptr;
    }
    static Bill spend(qint64 id, double money, qint64 cateId, qint64 time, const QString& user = QStringLiteral("u1")) {
        Bill b;
        b.id = id;
        b.userid = user;
        b.type = Bill::Spend;
        b.money = money;
        b.cateid = cateId;
        b.time = time;
        b.status = 1;
        b.bookId = -1;
        return b;
    }

    // Declared first, so it is destroyed after uid and token.
    testenv::ScopedDataDir dir;
    QString uid;
    QString token;
};
