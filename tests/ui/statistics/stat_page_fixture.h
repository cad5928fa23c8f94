/*
 * Gives the statistics UI tests a common starting state and builders for their data. SetUp fixes
 * the clock, signs the user in and saves four categories; TearDown takes that state back, because
 * the managers, the session, the database and the clock are shared by every test in the process. A
 * test calls fill() or saves its own bills first, then opens a page in a KitWindow and polls
 * loaded() until a result has arrived.
 */
#pragma once

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "support/test_env.h"
#include "ui/kit_fixture.h"
#include "ui/statistics/bill_stat_page.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

// A local user "u1" on 5 June 2024 with categories of the built-in book and, for the filled
// months, bills in them: food (with a sub-category), traffic, salary.
class StatPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        Clock::setFixed(QDateTime(QDate(2024, 6, 5), QTime(9, 30)));
        auto user = std::make_shared<User>();
        user->id = QStringLiteral("u1");
        user->name = QStringLiteral("Ann");
        AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
        Session::setUserIdForTest(user->id);
        CategoryDao().saveAll({cate(1, 0, "Food", "cateic_yinshi.png"), cate(11, 0, "Snacks", "cateic_gouwu.png", 1),
                               cate(2, 0, "Traffic", "cateic_jiaotong.png"),
                               cate(3, 1, "Salary", "cateic_gongzi.png")});
    }
    void TearDown() override {
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
    }
    // A member and not a local of SetUp, so it is built before SetUp runs and destroyed only after
    // TearDown has closed the database.
    testenv::ScopedDataDir dataDir;

    static Category cate(qint64 id, int type, const QString& name, const QString& icon, qint64 parent = -1) {
        Category c(name, type);
        c.id = id;
        c.parentId = parent;
        // Snacks, with parent 1, gets level 2; the default parent -1 gives level 1.
        c.level = parent > 0 ? 2 : 1;
        c.bookId = -1;
        c.userid = QStringLiteral("u1");
        c.icon = icon;
        return c;
    }
    static Bill bill(int type, double money, const QDate& day, qint64 cateid, const QString& user = "u1") {
        // Static, so ids go on from 91001 across tests and no two bills built here share one.
        static qint64 nextId = 91000;
        Bill b;
        b.id = ++nextId;
        b.type = type;
        b.money = money;
        b.time = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
        b.cateid = cateid;
        b.userid = user;
        b.bookId = -1;
        b.status = 1;
        return b;
    }
    // June: food 30 + snacks 12, traffic 8, salary 500; May: food 20, traffic 8.
    void fill() {
        BillDao().saveAll({bill(0, 30, QDate(2024, 6, 2), 1), bill(0, 12, QDate(2024, 6, 3), 11),
                           bill(0, 8, QDate(2024, 6, 4), 2), bill(1, 500, QDate(2024, 6, 1), 3),
                           bill(0, 20, QDate(2024, 5, 10), 1), bill(0, 8, QDate(2024, 5, 11), 2)});
    }

public:
    // Public because free helper functions outside the fixture call both of these. Null until the
    // window holds a page.
    static BillStatPage* page(KitWindow& w) { return w.window->findChild<BillStatPage*>(); }
    static bool loaded(KitWindow& w) {
        BillStatPage* p = page(w);
        // A period without bills never counts as loaded, so tests of empty periods need another
        // condition.
        return p && p->reloads() > 0 && p->result().billCount > 0;
    }
};
