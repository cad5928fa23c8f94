/*
 * Gives the settings tests a clean start and, on request, a signed-in user. SetUp closes the
 * shared database and resets the syncer, signIn adds a user to a test server and makes it the
 * current account, and TearDown clears that process-wide state again. A test calls signIn before
 * server or lastConfig, because both go through the session it creates. The uid it leaves is
 * passed to bill, so that the rows belong to that user.
 */
#pragma once

#include "bean/bill.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <QCoroTask>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

// A private data folder and database; signIn() makes a stand-in user signed in on this device.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        dataSyncerV2().resetForTest();
    }
    void TearDown() override {
        // A running sync gets up to 5 seconds to end by itself; the interrupt then covers one that
        // did not.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        dataSyncerV2().interrupt();
        dataSyncerV2().resetForTest();
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
        session.reset();
    }

    void signIn(const char* mail = "settings@example.com") {
        // A second call in one test keeps the server and adds another user to it.
        if (!session) session = std::make_unique<testsupport::StandinSession>();
        const std::string id = session->server().addUser(mail, "secret12");
        const std::string token = session->signInOnThisDevice(id);
        auto user = std::make_shared<User>();
        user->id = QString::fromStdString(id);
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        Session::setUserIdForTest(user->id);
        uid = user->id;
    }
    void signOut() {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        uid.clear();
    }
    standin::StandinServer& server() { return session->server(); }
    // The "v" of the last "user/updateconfig" the stand-in got.
    nlohmann::json lastConfig() {
        const auto r = server().lastRequest("user/updateconfig");
        // The field holds JSON as text, so it is parsed once more. Without a request or field the
        // result is null, which lets a caller poll by comparing.
        return r && r->field("v") ? nlohmann::json::parse(*r->field("v")) : nlohmann::json();
    }

    static Bill bill(qint64 id, const QString& user, int status, qint64 bookId = -1, int type = 0) {
        Bill b;
        b.id = id;
        b.userid = user;
        b.bookId = bookId;
        b.type = type;
        b.money = 10;
        // The time follows the id, so a higher id is also the later bill: id 2 gives 1780000002.
        b.time = 1'780'000'000 + id;
        b.status = status;
        b.cateid = 11;
        b.createtime = id;
        return b;
    }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return QCoro::waitFor(std::move(task));
    }

    // Declared first, so it is destroyed after the session.
    testenv::ScopedDataDir dir;
    std::unique_ptr<testsupport::StandinSession> session;
    QString uid;
};
