/*
 * Signs in one test user, fixes the time, and gives the tests short ways to write accounts, bills
 * and stored month values through the DAOs and to read computed lines back. SetUp must run before
 * the helpers, since they write to the signed-in user's database. A test normally starts with an
 * account and passes its id, or the account itself, to the helpers for bills and stored months,
 * which ties the rows together.
 */
#pragma once

#include "assetrecord/data/balance_sheet_logic.h"
#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/bill.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "database/asset_dao.h"
#include "database/asset_snapshot_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/session.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

// A user "u1" signed in on this device with a private database and a fixed clock.
class AssetRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closed before the sign-in, so that a database left open by an earlier test isn't carried
        // into this one.
        DBProvider::db().close();
        auto user = std::make_shared<User>();
        user->id = QStringLiteral("u1");
        AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
        Session::setUserIdForTest(QStringLiteral("u1"));
        // With the time held at 17 August 2024, the current month and all computed past months are
        // the same on every run.
        Clock::setFixed(QDateTime(QDate(2024, 8, 17), QTime(10, 0)));
    }
    void TearDown() override {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
    }

    // Noon by default, which keeps the moment well away from the change of day or month.
    static qint64 at(int y, int m, int d, int h = 12) {
        return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch();
    }
    // The balance and the opening amount are stored as given and not checked against each other or
    // the bills, so the test has to choose numbers that fit. A second call with the same id
    // replaces the account.
    static Asset putAsset(qint64 id, int type, double money, qint64 created, double init, int stype = 12) {
        Asset a(QStringLiteral("u1"));
        a.id = id;
        a.name = QStringLiteral("Account %1").arg(id);
        a.type = type;
        a.stype = stype;
        a.money = money;
        a.createtime = created;
        a.extra = AssetExtra();
        a.extra->initmoney = init;
        AssetDao().insertOrReplace(a);
        return a;
    }
    static Bill putBill(qint64 asset, int type, double money, qint64 time, qint64 target = -1) {
        // Static, so ids go on from 70001 across the tests of one process and no two bills share
        // one.
        static qint64 next = 70'000;
        Bill b;
        b.id = ++next;
        b.userid = QStringLiteral("u1");
        b.type = type;
        b.money = money;
        b.time = time;
        b.assetid = asset;
        // For type 2 the account is also entered as the source; other types leave it at -1.
        b.fromid = type == 2 ? asset : -1;
        b.targetid = target;
        b.status = 1;
        BillDao().saveAll({b});
        return b;
    }
    // The time and the id are derived with the app's own functions, so the row has the key the app
    // would give that account and month.
    static void putStored(const Asset& a, int y, int m, double value) {
        AssetSnapshot s;
        s.time = AssetSnapshot::getDataTimeInSec(y, m);
        s.dataid = AssetSnapshot::newDataId(a, s.time);
        s.assetid = a.id;
        s.userid = QStringLiteral("u1");
        s.value = value;
        AssetSnapshotDao().saveAll({s});
    }
    // Takes the display value, which can differ in sign from the stored one, as for debts.
    static QList<double> valuesOf(const QList<SnapshotPtr>& line) {
        QList<double> out;
        for (const SnapshotPtr& s : line)
            out << s->getDisplayValue();
        return out;
    }
    static QList<double> diffsOf(const QList<SnapshotPtr>& line) {
        QList<double> out;
        for (const SnapshotPtr& s : line)
            out << s->diff;
        return out;
    }

    // A member is built before SetUp and destroyed after TearDown, so the data directory is still
    // there when the database is closed.
    testenv::ScopedDataDir dir;
};
