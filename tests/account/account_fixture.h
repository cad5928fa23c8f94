/*
 * Runs account tests against an HTTP server started by the fixture, with the process-wide managers
 * and configurations reset around each test. SetUp fixes the clock, starts the server and then
 * points the request environment at it; TearDown removes the listener, closes the database and
 * resets the shared state again. Tests sign in with holdSignIn, wait for coroutines with run, and
 * check through count and field what the server received.
 */
#pragma once

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/local_auth.h"
#include "core/network/abs_request.h"
#include "core/network/http_client.h"
#include "core/network/parser/login_data_parser.h"
#include "core/network/request_environment.h"
#include "core/server_host_config.h"
#include "database/db_provider.h"
#include "standin_accounts.h"
#include "standin_routes.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/core_ports.h"
#include "utils/events.h"
#include "utils/image_host_config.h"
#include "utils/kv.h"
#include "utils/ui_hooks.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in QString's own
// namespace; failed comparisons then show the text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

// A stand-in server, the program's account manager as the one session and its request layer
// pointed at the stand-in, an empty data folder, a fixed clock. Toasts land in toasts().
class AccountTest : public ::testing::Test {
public:
    static constexpr qint64 kStart = 1'765'000'000'000;

    void SetUp() override {
        Clock::setFixedMs(kStart);
        resetState();
        server = std::make_unique<standin::StandinServer>();
        // A fatal failure here skips the rest of SetUp and the test body, but TearDown still runs,
        // with changeToken still 0.
        ASSERT_GT(server->start(), 0);
        ports::install(&AccountManager::signedInUser());
        ports::install(&BookManager::currentBookService());
        auto& env = RequestEnvironment::instance();
        env.apiHost = [this] { return QString::fromStdString(server->baseUrl()); };
        // Read through a function, so a test that changes deviceId changes what later calls
        // return.
        env.device = [this] { return testsupport::standinDevice(deviceId); };
        SharedHttpClient::drop();
        changeToken = listen(events::accountChange, [this](bool in) {
            changes << in;
            // Recorded at the moment of the event, so a test can tell whether the key was already
            // stored when listeners were told. Entries with the same position in both lists belong
            // together.
            loginAccountAtChange << KV::containsKey("login_account");
        });
    }

    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is.
        unlisten(events::accountChange, changeToken);
        DBProvider::db().close();
        resetState();
        SharedHttpClient::drop();
        server.reset();
        Clock::reset();
        AppConfig::reload();
    }

    static void resetState() {
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        ServerHostConfig::resetForTest();
        ImageHostConfig::resetForTest();
        ApiConfigs::resetForTest();
        UserApiConfigs::resetCaches();
        LocalAuthKit::resetForTest();
    }

    template <class T>
    static T run(QCoro::Task<T> task) {
        // Runs a local event loop until the task ends, so network replies and timers are still
        // delivered while the test waits.
        return QCoro::waitFor(std::move(task));
    }
    static void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

    // Toasts shown so far.
    static QStringList toasts() {
        QStringList out;
        for (const QString& c : testsupport::services().calls)
            if (c.startsWith("toast:")) out << c.mid(6);
        return out;
    }
    int count(const std::string& path) const {
        int n = 0;
        for (const auto& r : server->requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    std::string field(const std::string& path, const std::string& key) const {
        auto r = server->lastRequest(path);
        // A field that was not sent gives "<absent>", which keeps it apart from one sent empty.
        // Only the last request to the path is looked at.
        if (!r || !r->field(key)) return "<absent>";
        return *r->field(key);
    }
    // Signs in through the account manager as a completed sign-in leaves it.
    void holdSignIn(const std::string& uid, const std::string& token) {
        auto user = std::make_shared<User>();
        user->id = QString::fromStdString(uid);
        // The id set above remains when the server's JSON does not parse into a user.
        if (auto read = User::fromJson(userJsonOf(uid))) *user = *read;
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        QCoro::waitFor(AccountManager::instance().afterLogin());
    }
    nlohmann::ordered_json userJsonOf(const std::string& uid) {
        // The lock is held until the JSON is built, since the server works on the same store.
        std::lock_guard lock(server->store().mutex());
        return standin::userJson(server->store(), uid);
    }

    // Declared first and so destroyed last, after the server and the recorded values.
    testenv::ScopedDataDir dir;
    std::unique_ptr<standin::StandinServer> server;
    QString deviceId = "dev-1";
    QList<bool> changes;
    QList<bool> loginAccountAtChange;
    EventBus::Token changeToken = 0;
};
