/*
 * Gives core tests a fresh state and a record of what the core asks of its surroundings.
 * CoreStateTest resets the shared managers before and after each test and installs the core's own
 * services. RecordingPorts takes the place of the outer ones, such as sync, shortcuts and toasts,
 * and notes their calls in one list. A test signs in through signIn, acts, and then compares the
 * managers' state with that list.
 */
#pragma once

#include "bean/bean_env.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/local_auth.h"
#include "core/server_host_config.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "utils/app_config.h"
#include "utils/core_ports.h"
#include "utils/image_host_config.h"
#include "utils/money_display_config.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

// Stand-ins of the services outside the core that write down what they were asked, in order.
class RecordingPorts : public ports::SharedHttpClient,
                       public ports::Syncer,
                       public ports::Shortcuts,
                       public ports::Feedback,
                       public ports::UserLogWriter,
                       public IUiHost {
public:
    // All services share this list, so a test can check the order between them, such as the
    // shortcuts call before the toast.
    QStringList calls;
    QStringList toasts;
    int drops = 0;
    QList<QPair<QString, std::optional<QString>>> locationLogs;

    // The object registers its own address for each port type, so it must stay where it is until
    // the destructor installs other services.
    RecordingPorts() {
        ports::install<ports::SharedHttpClient>(this);
        ports::install<ports::Syncer>(this);
        ports::install<ports::Shortcuts>(this);
        ports::install<ports::Feedback>(this);
        ports::install<ports::UserLogWriter>(this);
        ports::install<IUiHost>(this);
    }
    // The test's own stand-ins of the test process come back.
    ~RecordingPorts() override { testsupport::installTestServices(); }

    void drop() override {
        ++drops;
        calls << "http.drop";
    }
    // Runs inside interrupt, after the call is noted, so a test can act or look at the state at
    // that very moment. When empty it is skipped.
    std::function<void()> onInterrupt;
    void interrupt() override {
        calls << "sync.interrupt";
        if (onInterrupt) onInterrupt();
    }
    void deleteBook(qint64 bookId) override { calls << QStringLiteral("sync.deleteBook:%1").arg(bookId); }
    void updateAllConfig() override { calls << "shortcuts.updateAll"; }
    void onBookSwitched() override { calls << "shortcuts.bookSwitched"; }
    void onBookChanged() override { calls << "shortcuts.bookChanged"; }
    void onAssetChanged() override { calls << "shortcuts.assetChanged"; }
    QCoro::Task<void> init(const User* user) override {
        // Only whether a user was given is recorded, not which one.
        calls << (user ? QStringLiteral("feedback.init:user") : QStringLiteral("feedback.init:anonymous"));
        // This makes the function a coroutine, as its return type needs; it finishes without
        // waiting for anything.
        co_return;
    }
    void showToast(const ToastRequest& request) override {
        toasts << request.message;
        calls << QStringLiteral("toast:") + request.message;
    }
    void setClipboardText(const QString&) override {}
    // No link counts as openable, so a test never leaves for a browser.
    bool canOpenUrl(const QUrl&) override { return false; }
    bool openUrl(const QUrl&) override { return false; }
    void logSwitchLocation(const QString& oldMark, const std::optional<QString>& newMark) override {
        locationLogs.append({oldMark, newMark});
        calls << "userlog.switchLocation";
    }
};

// A fresh settings store, nobody signed in, nothing kept in memory, the built-in configuration.
class CoreStateTest : public ::testing::Test {
protected:
    // The account manager answers who is signed in, the user's switches the amount display.
    void SetUp() override {
        // Resetting comes first, so the services below are installed on managers that hold nothing
        // from an earlier test.
        resetAll();
        ports::install(&AccountManager::signedInUser());
        ports::install(&UserApiConfigs::moneyDisplay());
        ports::install(&BookManager::currentBookService());
    }
    void TearDown() override {
        resetAll();
        AppConfig::reload();
    }
    static void resetAll() {
        // The user id is cleared first, so the managers below are reset with nobody signed in.
        Session::setUserIdForTest({});
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        ServerHostConfig::resetForTest();
        ApiConfigs::resetForTest();
        UserApiConfigs::resetCaches();
        LocalAuthKit::resetForTest();
    }

    // Signs a user in as the sign-in flow does.
    static void signIn(const QString& id, std::optional<qint64> registered = 1'700'000'000) {
        auto user = std::make_shared<User>();
        user->id = id;
        user->name = QStringLiteral("name of ") + id;
        user->time = registered;
        // The order matters: onPreLogin hands over the user and the token, and afterLogin then
        // completes the sign-in. waitFor blocks until that coroutine ends, so a test can check the
        // result on its next line.
        AccountManager::instance().onPreLogin(user, QStringLiteral("token-") + id);
        QCoro::waitFor(AccountManager::instance().afterLogin());
    }

    // Declared before ports, so the directory is created first and removed last, after the
    // recording services are gone.
    testenv::ScopedDataDir dir;
    RecordingPorts ports;
};
