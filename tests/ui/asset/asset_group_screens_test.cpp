#include "asset_list_fixture.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "database/installment_dao.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "ui/asset/asset_sort_page.h"
#include "ui/asset/debtloan/debt_loan_home_page.h"
#include "ui/asset/group/asset_group_page.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/services.h"
#include "ui/theme/metrics.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace asset_group_screens_test_impl {

// A visible child of that name (and accessible name, when given).
QWidget* visibleChild(QWidget* in, const QString& objectName, const QString& accessible = {}) {
    // Only descendants are searched, not the widget itself. Hidden ones are passed over, because a
    // covered page or a closed dialog can still be in the tree. The result is null when nothing
    // matches, which lets the waits below use it as their condition.
    for (QWidget* c : in->findChildren<QWidget*>(objectName))
        if (c->isVisible() && (accessible.isEmpty() || c->accessibleName() == accessible)) return c;
    return nullptr;
}

template <class T>
T* shownIn(KitWindow& w) {
    // The first visible widget of the type, or null. A page that exists but is covered or closed
    // doesn't count as shown.
    for (T* t : w.window->findChildren<T*>())
        if (t->isVisible()) return t;
    return nullptr;
}

// Adds a seeded pair of groups to the asset list fixture and clears the screens' shared state
// after each test.
class AssetGroupScreens : public AssetListTest {
protected:
    void SetUp() override {
        AssetListTest::SetUp();
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
    }
    // Routes and home providers live outside the fixture, so they are reset here, before the base
    // class takes down what it set up.
    void TearDown() override {
        home_routes::resetForTest();
        home_providers::resetForTest();
        AssetListTest::TearDown();
    }
    // The trial accounts and a group "Family" holding the bank account and the card.
    standin::TrialAccounts seedGroup() {
        // Returns the accounts' ids. Everything is written to the server's store, so a page has to
        // load before the local database knows the groups.
        const standin::TrialAccounts ids = seed();
        std::lock_guard lock(store().mutex());
        standin::putRecord(store(), "assetgroup", standin::Record{"g-family", suid(), -1, 0, {{"name", "Family"}}});
        standin::putRecord(store(), "assetgroup", standin::Record{"g-travel", suid(), -1, 1, {{"name", "Travel"}}});
        // Membership is the account's own groupid field; the group's record holds no list. Each
        // account is read, changed and put back whole, so its other fields survive.
        for (long long id : {ids.bank, ids.card}) {
            auto a = standin::getRecord(store(), "asset", std::to_string(id));
            a->body["groupid"] = "g-family";
            standin::putRecord(store(), "asset", *a);
        }
        return ids;
    }
    // True only when the manager is on show, has loaded and has exactly this number of cards. The
    // page is checked for null first, so this can be polled from the moment the page is opened.
    static bool groupsShown(KitWindow& w, int cards) {
        auto* p = shownIn<AssetGroupPage>(w);
        return p && p->presenter().loaded() && p->groupCards().size() == cards;
    }
};

} // namespace asset_group_screens_test_impl

using namespace asset_group_screens_test_impl;

TEST_F(AssetGroupScreens, Pictures) {
    const standin::TrialAccounts ids = seedGroup();
    // Each entry has a name, a step that opens the screen and a condition that tells when it is
    // ready for its picture.
    screenshots::shootAll(
        "asset_group",
        {
            {"manager", [](KitWindow& w) { gotoPage(w.root, new AssetGroupPage); },
             [](KitWindow& w) { return groupsShown(w, 2) && screenshots::waitForQuiet(); }},
            {"chooser",
             [](KitWindow& w) {
                 auto* p = new AssetGroupPage;
                 gotoPage(w.root, p);
                 // The groups must be there before the next line takes the first one; indexing an
                 // empty list would fail.
                 testenv::waitUntil([&] { return groupsShown(w, 2) && screenshots::waitForQuiet(); });
                 p->addAssetToGroup(p->presenter().groups()[0]);
             },
             [](KitWindow& w) { return shownIn<AssetSelectDialog>(w) != nullptr; }},
            {"order",
             [](KitWindow& w) {
                 // The groups come from the local database and not from the server, so the picture
                 // shows what has been stored by then.
                 gotoPage(w.root, new AssetGroupSortPage(AssetGroupDao().listAllGroups(Session::userId()), {}));
             },
             [](KitWindow& w) {
                 auto* p = shownIn<AssetGroupSortPage>(w);
                 return p && p->loaded();
             }},
            {"sort_group",
             [](KitWindow& w) {
                 gotoPage(w.root, new AssetSortPage({.type = 1, .groupId = "g-family", .groupName = "Family"}, false));
             },
             [](KitWindow& w) {
                 auto* p = shownIn<AssetSortPage>(w);
                 // Two rows, the bank account and the card: with a group id the page lists all of
                 // the group's members, although type 1 alone would leave the card out.
                 return p && p->loaded() && p->assets().size() == 2;
             }},
            {"sort_cash", [](KitWindow& w) { gotoPage(w.root, new AssetSortPage({.type = 1}, false)); },
             [](KitWindow& w) {
                 auto* p = shownIn<AssetSortPage>(w);
                 return p && p->loaded();
             }},
            {"sort_debt", [](KitWindow& w) { gotoPage(w.root, new AssetSortPage({.type = 5, .stype = 51}, false)); },
             [](KitWindow& w) {
                 auto* p = shownIn<AssetSortPage>(w);
                 return p && p->loaded();
             }},
        });
    (void)ids;
}

// On the debt order page every debt stays a card of its own: round corners, no divider.
TEST_F(AssetGroupScreens, TheDebtOrderPageKeepsEachRowsCard) {
    // The debts go straight into the local database with distinct sort values, so the order at the
    // start is certain: 7100 first with -100, 7103 last with -400.
    for (int i = 0; i < 4; ++i) {
        Asset a;
        a.id = 7100 + i;
        a.userid = uid;
        a.name = QStringLiteral("Borrowed %1").arg(i);
        a.type = 5;
        a.stype = 51;
        a.sort = i;
        a.money = -100 * (i + 1);
        AssetDao().insertOrReplace(a);
    }
    KitWindow w(390, 800);
    auto* page = new AssetSortPage({.type = 5, .stype = 51}, false);
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->loaded() && page->assets().size() == 4; }));
    KitWindow::settle();
    const double r = metrics::radius::m;
    // The ASSERT inside ends only this lambda, not the test, so each call says in its messages at
    // which moment it was made.
    const auto check = [&](const char* when) {
        // findChildren returns hidden rows as well. Exactly four after the reorder therefore also
        // means that no row from before is left in the page.
        const QList<DebtLoanItemWidget*> rows = page->findChildren<DebtLoanItemWidget*>();
        ASSERT_EQ(rows.size(), 4) << when;
        for (const DebtLoanItemWidget* row : rows) {
            EXPECT_EQ(row->corners(), (RoundCorners{r, r, r, r})) << when << " " << row->accessibleName().toStdString();
            EXPECT_FALSE(row->hasBottomLine()) << when;
        }
    };
    check("loaded");
    // order() gives the row keys as shown. Reversing them moves every row, so the first and the
    // last swap places, where corners and dividers would differ if the rows were drawn as one
    // block.
    QStringList turned = page->order();
    std::reverse(turned.begin(), turned.end());
    page->onReorder(turned);
    // Lets the page finish its redraw before the rows are counted again.
    KitWindow::settle();
    check("after a reorder");
}

TEST_F(AssetGroupScreens, PictureOfNoGroupAndDeletingTheLastGroupShowsTheHint) {
    seed();
    screenshots::shootAll("asset_group", {{"empty", [](KitWindow& w) { gotoPage(w.root, new AssetGroupPage); },
                                           [](KitWindow& w) {
                                               auto* p = shownIn<AssetGroupPage>(w);
                                               return p && p->emptyHint() && screenshots::waitForQuiet();
                                           }}});
    {
        std::lock_guard lock(store().mutex());
        // Added after the picture of the empty page, so that picture still shows no group.
        standin::putRecord(store(), "assetgroup", standin::Record{"g-last", suid(), -1, 0, {{"name", "Last"}}});
    }
    KitWindow w(1200, 700);
    auto* page = new AssetGroupPage;
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter().loaded() && screenshots::waitForQuiet(); }));
    // Asks the server again, whatever the page loaded on opening, so the card count starts from
    // the store's one group.
    run(page->presenter()._onRefresh());
    ASSERT_EQ(page->groupCards().size(), 1);
    run(page->presenter().deleteGroup(page->presenter().groups()[0]));
    EXPECT_TRUE(page->groupCards().isEmpty());
    // The cards are gone as soon as the deletion ends, but the hint may appear a little later,
    // hence the wait.
    EXPECT_TRUE(testenv::waitUntil([&] { return page->emptyHint() && page->emptyHint()->isVisible(); }));
}

TEST_F(AssetGroupScreens, TheOrderPageShowsSaveOnlyAfterAMoveAndReloadsTheManagerOnSuccess) {
    seedGroup();
    KitWindow w(390, 800);
    auto* manager = new AssetGroupPage;
    gotoPage(w.root, manager);
    ASSERT_TRUE(testenv::waitUntil([&] { return groupsShown(w, 2) && screenshots::waitForQuiet(); }));
    manager->sortGroups();
    AssetGroupSortPage* sort = nullptr;
    // The assignment inside the condition keeps the page found by the last poll; it is null until
    // the order page is visible.
    ASSERT_TRUE(testenv::waitUntil([&] { return (sort = shownIn<AssetGroupSortPage>(w)) && sort->loaded(); }));
    EXPECT_FALSE(sort->changed());
    // The list holds the group ids from top to bottom, here the two seeded groups swapped.
    sort->onReorder({"g-travel", "g-family"});
    EXPECT_TRUE(sort->changed());
    // Fails only the next request on this path: the first save is refused and the second, with the
    // same order, goes through.
    session->server().failNext({.path = "asset_group/reorder", .ec = 500, .em = "down"});
    run(sort->save());
    EXPECT_TRUE(sort->isVisible()) << "a refused order keeps the page";
    EXPECT_EQ(Toast::last().text, QStringLiteral("保存失败"));
    // Counted after the refused save and just before the good one, so an increase can come only
    // from the successful save.
    const int lists = session->server().arrivedCount("asset_group/list");
    run(sort->save());
    ASSERT_TRUE(testenv::waitUntil([&] { return !shownIn<AssetGroupSortPage>(w) && screenshots::waitForQuiet(); }));
    EXPECT_GT(session->server().arrivedCount("asset_group/list"), lists) << "the manager reloads from the server";
    ASSERT_EQ(manager->presenter().groups().size(), 2);
    // The move reached the server and came back: Travel is now on top.
    EXPECT_EQ(manager->presenter().groups()[0].name, QStringLiteral("Travel"));
}

// The asset list's More opens the manager; there, by keyboard, a group is named, two accounts put
// in through the chooser and ordered on the Sort page of a member's options; the list then shows
// the group with its total.
TEST_F(AssetGroupScreens, AGroupMadeFromTheAssetListShowsThereWithItsMember) {
    seed();
    KitWindow w(1200, 700);
    // Must run before the list is used: it connects the actions that lead to other screens, and
    // the group action is checked a few lines below.
    installScreenParts();
    auto* list = new AssetListPage;
    gotoPage(w.root, list);
    ASSERT_TRUE(testenv::waitUntil([&] { return !accountRowsOf(list).isEmpty() && screenshots::waitForQuiet(); }));
    ASSERT_TRUE(assetDoors().assetGroups) << "the group action is wired";
    list->showMoreDialog();
    QWidget* entry = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        // The entry is found by its accessible name, the same text a screen reader would give, so
        // the test doesn't depend on the widget's class.
        for (QWidget* c : w.window->findChildren<QWidget*>())
            if (c->isVisible() && c->accessibleName() == S::of().asset_group_manage_short()) entry = c;
        return entry != nullptr;
    }));
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Return);
    AssetGroupPage* manager = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        return (manager = shownIn<AssetGroupPage>(w)) && manager->presenter().loaded() && screenshots::waitForQuiet();
    }));
    // Focus first, then the key, as a keyboard user would do it. A null control ends only this
    // lambda with a failure.
    const auto press = [](QWidget* control, Qt::Key key = Qt::Key_Return) {
        ASSERT_TRUE(control);
        control->setFocus();
        QTest::keyClick(control, key);
    };

    // "+" in the bar: the name typed into the dialog and Enter.
    press(visibleChild(manager, QStringLiteral("groupAdd")));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        field = qobject_cast<QLineEdit*>(visibleChild(w.window.get(), QStringLiteral("dialogField")));
        // Waits for the focus too, since the dialog should be ready for typing without a click.
        return field && field->hasFocus();
    }));
    QTest::keyClicks(field, QStringLiteral("Wallets"));
    QTest::keyClick(field, Qt::Key_Return);
    // Both conditions are needed: the presenter has the new group and the dialog is gone, so the
    // next steps can't hit a control of the dialog.
    ASSERT_TRUE(testenv::waitUntil([&] {
        return manager->presenter().groups().size() == 1 &&
               !visibleChild(w.window.get(), QStringLiteral("dialogField"));
    })) << "the dialog closes once the server took the group";
    EXPECT_EQ(manager->presenter().groups()[0].name, QStringLiteral("Wallets"));
    // The id is copied because the presenter's list is loaded anew later, and the members are
    // looked up by it.
    const QString gid = manager->presenter().groups()[0].id;

    // The group's "+" cell: the chooser, Cash and the bank ticked with Space, Confirm.
    ASSERT_TRUE(testenv::waitUntil([&] { return visibleChild(manager, QStringLiteral("groupAddMember")); }));
    press(visibleChild(manager, QStringLiteral("groupAddMember")));
    AssetSelectDialog* chooser = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (chooser = shownIn<AssetSelectDialog>(w)) != nullptr; }));
    KitWindow::settle();
    for (const QString& name : {QStringLiteral("Cash"), QStringLiteral("Bank of China")}) {
        // The row is looked up again for each name, because the tick before it has replaced the
        // rows. Space ticks; Return is kept for the confirm button.
        press(visibleChild(chooser, QStringLiteral("selectRow"), name), Qt::Key_Space);
        KitWindow::settle(); // the tick redraws the rows
    }
    press(visibleChild(chooser, QStringLiteral("selectConfirm")));
    // The chooser only hands over its choice. The members count once the request has ended and the
    // manager has loaded them.
    ASSERT_TRUE(testenv::waitUntil([&] { return manager->presenter().membersOf(gid).size() == 2; }));
    EXPECT_TRUE(testenv::waitUntil([&] { return !shownIn<AssetSelectDialog>(w); }));

    // A member's options: Sort opens the group's order; the two swapped and saved.
    const qint64 firstBefore = manager->presenter().membersOf(gid).first().id;
    ASSERT_TRUE(testenv::waitUntil([&] { return visibleChild(manager, QStringLiteral("groupMember")); }));
    press(visibleChild(manager, QStringLiteral("groupMember")));
    QWidget* sortOption = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        // Several widgets may carry this text as their name; the focus check leaves out those that
        // can't take a key press.
        for (QWidget* c : w.window->findChildren<QWidget*>())
            if (c->isVisible() && c->focusPolicy() != Qt::NoFocus && c->accessibleName() == S::of().common_sort())
                sortOption = c;
        return sortOption != nullptr;
    }));
    press(sortOption);
    AssetSortPage* order = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (order = shownIn<AssetSortPage>(w)) && order->loaded(); }));
    QStringList keys;
    // Prepending turns the order round, so two accounts are swapped.
    for (const Asset& a : order->assets())
        keys.prepend(QString::number(a.id));
    ASSERT_EQ(keys.size(), 2);
    order->onReorder(keys);
    run(order->save());
    ASSERT_TRUE(testenv::waitUntil([&] {
        // The list can be empty for a moment during the reload, so that is checked before first()
        // is called.
        return !shownIn<AssetSortPage>(w) && !manager->presenter().membersOf(gid).isEmpty() &&
               manager->presenter().membersOf(gid).first().id != firstBefore;
    })) << "the manager shows the new order";
    // Closes the manager's route, which brings the asset list underneath back into view.
    if (Navigator* nav = Navigator::of(manager)) nav->closeRouteOf(manager);
    KitWindow::settle();
    ASSERT_TRUE(testenv::waitUntil([&] {
        // The list refreshes by itself after the changes, so its items are polled until a header
        // carries the group's name.
        for (const AssetItem& item : list->presenter()->stat().items)
            if (item.isHeader() && item.group && item.group->name == QStringLiteral("Wallets")) return true;
        return false;
    }));
}

// The chooser, the order page and the asset list each build their own row. This test holds them to
// one amount, the balance less the plans still to be paid.
TEST_F(AssetGroupScreens, ACardWithUnpaidPlansShowsOneFigureInTheChooserTheSortPageAndTheList) {
    Asset card(uid);
    card.id = 8801;
    card.name = QStringLiteral("Plan card");
    card.type = Asset::Credit;
    card.stype = 21;
    card.money = -831.38;
    card.creditInfo = CreditInfo();
    AssetDao().insertOrReplace(card);
    Installment plan = Installment::newInstance();
    plan.id = 8802;
    plan.userid = uid;
    plan.assetid = card.id;
    plan.money = 824;
    plan.fee = 0;
    // The plan is counted and in progress with nothing paid yet, so its full 824 comes off the
    // balance.
    plan.incount = 1;
    plan.status = Installment::InProgress;
    InstallmentDao().replaceAllOfUser(uid, {plan});
    // -831.38 less the unpaid 824, with or without grouping.
    const auto shows = [](QString text) { return text.remove(QLatin1Char(',')).contains(QStringLiteral("1655.38")); };
    auto labelsOf = [](QWidget* in) {
        QStringList texts;
        for (QLabel* l : in->findChildren<QLabel*>())
            texts << l->text();
        return texts.join(QStringLiteral(" | "));
    };

    // The asset list's row.
    FakeAssetListView view;
    AssetListPresenter list(&view);
    // Not a pull: the card and its plan exist only in the local database, and the server knows
    // neither.
    run(list.doRefresh(false));
    bool listed = false;
    for (const AssetItem& i : list.stat().items)
        if (i.asset && i.asset->id == card.id) {
            listed = true;
            const QString amount = AssetListItem::account(*i.asset, true).amount;
            EXPECT_TRUE(shows(amount)) << amount.toStdString();
        }
    // Without this flag the loop would pass silently if the card weren't listed at all.
    EXPECT_TRUE(listed);

    KitWindow w(390, 800);
    // The group member chooser.
    AssetSelectDialog::show(w.root, AssetDao().listAllAssets(uid, Asset::Shown), QStringLiteral("g"),
                            [](const QList<qint64>&, const QList<qint64>&) {});
    AssetSelectDialog* chooser = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (chooser = shownIn<AssetSelectDialog>(w)) != nullptr; }));
    KitWindow::settle();
    QWidget* row = visibleChild(chooser, QStringLiteral("selectRow"), card.name);
    ASSERT_TRUE(row);
    EXPECT_TRUE(shows(labelsOf(row))) << labelsOf(row).toStdString();
    // The bare balance must not appear next to the combined figure.
    EXPECT_FALSE(labelsOf(row).contains(QStringLiteral("831.38")));

    // The Sort page of credit cards.
    auto* sort = new AssetSortPage({.type = Asset::Credit}, false);
    gotoPage(w.root, sort);
    ASSERT_TRUE(testenv::waitUntil([&] { return sort->loaded(); }));
    KitWindow::settle();
    bool sorted = false;
    // The rows are matched by account id, not by position, so other cards on the page wouldn't
    // disturb the check.
    for (AssetRowWidget* r : sort->findChildren<AssetRowWidget*>())
        if (r->asset().id == card.id) {
            sorted = true;
            EXPECT_TRUE(shows(r->amountText())) << r->amountText().toStdString();
        }
    EXPECT_TRUE(sorted);
}
