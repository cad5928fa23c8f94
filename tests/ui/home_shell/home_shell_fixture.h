#pragma once

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/global/root_hooks.h"
#include "core/sync/data_syncer_v2.h"
#include "database/db_provider.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "ui/home_page/home_page.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "utils/clock.h"
#include "utils/kv.h"

#include <gtest/gtest.h>

// The home page against the stand-in: a user "Ann" who can be signed in, routes registered per
// test, the run-long home state fresh for each test.
class HomeShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A data folder of its own: no settings or sync times of an earlier test.
        DBProvider::db().close();
        KV::closeForTest();
        dir = std::make_unique<testenv::ScopedDataDir>();
        Clock::setFixedMs(1'765'200'000'000);
        uid = standin.server().addUser("ann@example.com", "secret12", "Ann Example");
        home_providers::resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        dataSyncerV2().resetForTest();
    }
    void TearDown() override {
        // A sync the home started ends before its server goes.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        home_providers::resetForTest();
        dataSyncerV2().resetForTest();
        DBProvider::db().close();
        KV::closeForTest();
        dir.reset();
        themeProvider().set("white");
        Clock::reset();
    }
    // Signed out, nothing registered, the home state fresh (between shots of one test).
    void resetHome() {
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        home_providers::resetForTest();
        dataSyncerV2().resetForTest();
        DBProvider::db().close();
    }
    // Ann signed in on this device (held in memory), with her token of the stand-in.
    void signIn(bool emptyToken = false) {
        const std::string token = standin.signInOnThisDevice(uid);
        auto user = std::make_shared<User>();
        user->id = QString::fromStdString(uid);
        user->name = "Ann Example";
        user->time = 1'700'000'000;
        user->platform = 6;
        user->email = "ann@example.com";
        AccountManager::instance().onPreLogin(user, emptyToken ? QString() : QString::fromStdString(token));
    }
    int requestCount(const std::string& path) const {
        int n = 0;
        for (const auto& r : const_cast<HomeShellTest*>(this)->standin.server().requests())
            if (r.path == path) ++n;
        return n;
    }
    // A page of a key: a plain widget named after it.
    static void registerPlainPage(const QString& key) {
        home_routes::registerPage(key, [key](const home_routes::PageArgs&) {
            auto* w = new QWidget;
            w->setObjectName("page_" + key);
            return w;
        });
    }
    // The home page as the root of a window of the size.
    HomePage* openHome(KitWindow& w) {
        // This build's what's-new sheet counts as seen: on a slow run its timer would open it
        // over the screen under test.
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
        auto* page = new HomePage;
        w.nav->setRootPage(page);
        KitWindow::settle();
        return page;
    }

    std::unique_ptr<testenv::ScopedDataDir> dir;
    testsupport::StandinSession standin;
    std::string uid;
};
