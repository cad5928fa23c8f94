#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "standin_records.h"
#include "standin_seeds.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/asset/assettype/choose_asset_type_sheet.h"
#include "ui/asset/preview/asset_list_presenter.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

// The picker's type cell of that name once a click can reach it: loaded, shown and laid out (the
// server's answer rebuilds the grid, whose cells have no height until the next layout pass).
inline QWidget* clickableTypeCell(const ChooseAssetTypeSheetWidget* types, const QString& name) {
    if (!types || types->loading()) return nullptr;
    QWidget* cell = types->typeCell(name);
    return cell && cell->isVisible() && !cell->rect().isEmpty() ? cell : nullptr;
}

// An asset page without widgets: it counts redraws and answers confirmations as told.
struct FakeAssetListView : IAssetListView {
    int redraws = 0;
    bool shown = true;
    bool confirm = true;
    QList<bool> refreshing;
    void showList() override { ++redraws; }
    void setRefreshing(bool r) override { refreshing << r; }
    bool isPageShown() const override { return shown; }
    void confirmHide(const Asset&, std::function<void()> confirmed) override {
        if (confirm) confirmed();
    }
};

// A user of the stand-in signed in on this device with a private database.
class AssetListTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        session = std::make_unique<testsupport::StandinSession>();
        const std::string id = session->server().addUser("assets@example.com", "secret12");
        const std::string token = session->signInOnThisDevice(id);
        auto user = std::make_shared<User>();
        user->id = QString::fromStdString(id);
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        Session::setUserIdForTest(user->id);
        uid = user->id;
        dataSyncerV2().resetForTest();
    }
    void TearDown() override {
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
        session.reset();
    }

    std::string suid() const { return uid.toStdString(); }
    standin::Store& store() { return session->server().store(); }
    // The account's balance as the stand-in keeps it.
    double serverMoney(qint64 id) {
        std::lock_guard lock(store().mutex());
        return standin::getRecord(store(), "asset", std::to_string(id))->body["money"].get<double>();
    }
    double localMoney(qint64 id) { return AssetDao().findById(id)->money; }
    standin::TrialAccounts seed() {
        std::lock_guard lock(store().mutex());
        return standin::seedTrialAccounts(store(), suid(), Clock::nowSeconds());
    }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return QCoro::waitFor(std::move(task));
    }
    static void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

    testenv::ScopedDataDir dir;
    std::unique_ptr<testsupport::StandinSession> session;
    QString uid;
};
