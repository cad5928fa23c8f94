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
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/asset_list_presenter.h"
#include "ui/asset/preview/asset_list_rows.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <QtWidgets/QAbstractItemView>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

// The picker's type cell of that name once a click can reach it: loaded, shown and laid out (the
// server's answer rebuilds the grid, whose cells have no height until the next layout pass).
inline QWidget* clickableTypeCell(const ChooseAssetTypeSheetWidget* types, const QString& name) {
    if (!types || types->loading()) return nullptr;
    QWidget* cell = types->typeCell(name);
    return cell && cell->isVisible() && !cell->rect().isEmpty() ? cell : nullptr;
}

// The account rows the asset list shows, in order.
inline QList<AssetListRow> accountRowsOf(const AssetListPage* page) {
    QList<AssetListRow> out;
    for (const AssetListRow& r : page->shownRows())
        if (r.kind == AssetListRow::Kind::Account) out << r;
    return out;
}

// The list's index of the row of the account of that name; invalid while it is not shown.
inline QModelIndex accountIndex(const AssetListPage* page, const QString& name) {
    const QList<AssetListItem>& items = page->model()->items();
    for (int r = 0; r < items.size(); ++r)
        if (items[r].kind == AssetListItem::Kind::Account && items[r].name == name) return page->rowIndex(r);
    return {};
}

// The row of the account of that name as the list shows it; null while it is not shown.
inline const AssetListItem* accountItem(const AssetListPage* page, const QString& name) {
    const QModelIndex i = accountIndex(page, name);
    return i.isValid() ? page->model()->at(i.data(AssetListModel::RowRole).toInt()) : nullptr;
}

// An account row of a shown asset list under root that passes the test; null while there is none.
inline const AssetListItem* listedAccount(QWidget* root, const std::function<bool(const AssetListItem&)>& pass) {
    QList<AssetListPage*> pages = root->findChildren<AssetListPage*>();
    if (auto* self = qobject_cast<AssetListPage*>(root)) pages << self;
    for (const AssetListPage* page : std::as_const(pages)) {
        if (!page->isVisible()) continue;
        for (const AssetListItem& it : page->model()->items())
            if (it.kind == AssetListItem::Kind::Account && pass(it)) return &it;
    }
    return nullptr;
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
    // The seeded accounts and a family group holding a second card and savings that do not count.
    standin::TrialAccounts seedWithFamilyGroup() {
        const standin::TrialAccounts ids = seed();
        std::lock_guard lock(store().mutex());
        standin::Record g;
        g.id = "g-family";
        g.owner = suid();
        g.body = {{"name", "Family"}};
        standin::putRecord(store(), "assetgroup", g);
        standin::putAsset(store(), suid(),
                          {{"name", "Family card"},
                           {"type", 2},
                           {"stype", 21},
                           {"money", -1200},
                           {"groupid", "g-family"},
                           {"credit", {{"limit", 1000}, {"statedate", 1}, {"paydate2", "20"}}}});
        standin::putAsset(
            store(), suid(),
            {{"name", "Savings"}, {"type", 4}, {"money", 3000.5}, {"incount", 0}, {"groupid", "g-family"}});
        return ids;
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
