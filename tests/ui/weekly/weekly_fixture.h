/*
 * Gives each weekly test its own data folder, a fixed clock, a signed-in user and the May 2024
 * home period, and takes them down again. The static helpers make bills and times; a bill reaches
 * the database only when a test saves it.
 */
#pragma once

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "logic/state/home_state_provider.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "support/scoped_tz.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <gtest/gtest.h>

// A data folder with a signed-in local user "u1" on the built-in book, on Wednesday 22 May 2024.
class WeeklyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lets go of a database left open by an earlier test, so that this one's opens in dir,
        // which is built before SetUp runs.
        DBProvider::db().close();
        Clock::setFixed(QDateTime(QDate(2024, 5, 22), QTime(12, 0)));
        auto user = std::make_shared<User>();
        user->id = QStringLiteral("u1");
        AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
        Session::setUserIdForTest(QStringLiteral("u1"));
        home_providers::homeTimeProvider().set(DateFilter::newMonthFilter({.month = 5, .year = 2024}));
    }
    void TearDown() override {
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        Session::setUserIdForTest({});
        // Closed while dir still exists: members are destroyed after TearDown.
        DBProvider::db().close();
        Clock::reset();
    }

    // Seconds of a local time in 2024, as the fixed clock is local too.
    static qint64 at(int month, int day, int hour = 10) {
        return QDateTime(QDate(2024, month, day), QTime(hour, 0)).toSecsSinceEpoch();
    }
    // Book -1 is the built-in book.
    static Bill bill(qint64 id, int type, double money, qint64 time, qint64 book = -1) {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("u1");
        b.type = type;
        b.money = money;
        b.cateid = 1;
        b.time = time;
        b.status = 1;
        b.bookId = book;
        return b;
    }
    static Bill spend(qint64 id, double money, qint64 time, qint64 book = -1) {
        return bill(id, Bill::Spend, money, time, book);
    }
    static Bill income(qint64 id, double money, qint64 time, qint64 book = -1) {
        return bill(id, Bill::Income, money, time, book);
    }

    testenv::ScopedDataDir dir;
};
