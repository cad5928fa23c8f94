#include "bean/asset.h"
#include "core/network/api/asset_group_api.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "generated/s.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/standin_fixture.h"
#include "ui/asset/asset_sort_order.h"
#include "ui/asset/group/asset_group_presenter.h"
#include "utils/events.h"
#include "utils/time_gates.h"

#include <nlohmann/json.hpp>

namespace asset_group_test_impl {

struct FakeGroupView : IAssetGroupView {
    int rebuilds = 0;
    int loadings = 0;
    // Rises with each showLoading and falls with each hideLoading, so 0 at the end means that no
    // loading dialog is left open.
    int open = 0;
    QList<bool> refreshing;
    void rebuild() override { ++rebuilds; }
    void setRefreshing(bool r) override { refreshing << r; }
    void showLoading() override {
        ++loadings;
        ++open;
    }
    void hideLoading() override { --open; }
};

// Signs in before each test, because the presenters and the local rows work for the session's
// user.
class AssetGroupTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
    }
    // Puts an account in the server's store only. Status 2 is hidden; type 5 is a debt and needs a
    // fitting sub type in place of the default 12.
    void serverAsset(long long id, const std::string& name, int type = 1, int status = 0, const std::string& group = {},
                     int stype = 12) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::Json a{{"id", id},     {"name", name},   {"money", 10},
                        {"type", type}, {"stype", stype}, {"status", status}};
        // An account without a group has no groupid key at all, not an empty one.
        if (!group.empty()) a["groupid"] = group;
        standin::putAsset(s, uid.toStdString(), a);
    }
    // The id is made from the name, so a test that needs two groups must give them different
    // names.
    std::string serverGroup(const std::string& name) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        const std::string id = "ag" + name;
        standin::putRecord(s, "assetgroup",
                           standin::Record{id, uid.toStdString(), -1, 0, standin::Json{{"name", name}}});
        return id;
    }
    // Reads one form field of the last request on the path. Empty stands for three cases: no
    // request, no such field, or a field sent empty.
    std::string sent(const std::string& path, const std::string& field) {
        auto r = standin.server().lastRequest(path);
        if (!r) return {};
        for (const auto& [k, v] : r->form)
            if (k == field) return v;
        return {};
    }
    // Builds a row for the local database but doesn't save it. The owner is the signed-in user, so
    // it can't be called before sign-in; created decides the order among equal sort values.
    static Asset local(qint64 id, int type, int status, const QString& group, int sort, qint64 created,
                       int stype = 12) {
        Asset a;
        a.id = id;
        a.userid = Session::userId();
        a.name = QStringLiteral("A%1").arg(id);
        a.type = type;
        a.stype = stype;
        a.status = status;
        if (!group.isEmpty()) a.groupId = group;
        a.sort = sort;
        a.createtime = created;
        return a;
    }
};

} // namespace asset_group_test_impl

using namespace asset_group_test_impl;

TEST_F(AssetGroupTest, WithoutLocalGroupsTheServerIsAskedAndAFreshGateAsksNothing) {
    serverGroup("Daily");
    FakeGroupView view;
    {
        AssetGroupPresenter p(&view);
        // Stamped as if the groups had just been fetched. With no group stored locally the
        // presenter must ask nevertheless.
        gateStamp(gates::assetGroups);
        run(p._autoLoad());
        EXPECT_EQ(arrived("asset_group/list"), 1) << "no local group: asked whatever the gate";
        ASSERT_EQ(p.groups().size(), 1);
        EXPECT_TRUE(p.loaded());
    }
    // A second presenter on the same database: the first one has stored the group and the gate is
    // still fresh, so this one loads without a request.
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    EXPECT_EQ(arrived("asset_group/list"), 1) << "local groups and a fresh gate";
    EXPECT_TRUE(p.loaded());
    run(p._onRefresh());
    EXPECT_EQ(arrived("asset_group/list"), 2) << "a refresh once loaded asks the server";
    EXPECT_EQ(view.open, 0) << "the loading dialog always closes";
}

TEST_F(AssetGroupTest, NamesAreTrimmedAndCheckedByLengthAndExactCase) {
    serverGroup("Daily");
    FakeGroupView view;
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    const S& s = S::of();
    struct Case {
        QString name;
        std::optional<QString> refusal;
    };
    // Length is checked after trimming: 32 characters with two blanks on each side pass, although
    // the raw text has 36. The bounds are 2 and 32, so 1 and 33 are refused. Case counts, so daily
    // may stand beside Daily.
    const Case cases[] = {{QString(33, 'x'), s.asset_group_too_long()},
                          {"  " + QString(32, 'x') + "  ", std::nullopt},
                          {"x", s.asset_group_too_short()},
                          {"xy", std::nullopt},
                          {" Daily ", s.asset_group_exists()},
                          {"daily", std::nullopt}};
    // No refusal is compared as an empty string, so one comparison covers both outcomes.
    for (const Case& c : cases)
        EXPECT_EQ(p.nameRefusal(c.name).value_or(QString()), c.refusal.value_or(QString())) << c.name.toStdString();
    // The id names the group being edited, which is left out of the search for a taken name.
    EXPECT_FALSE(p.nameRefusal("Daily", p.groups()[0].id).has_value()) << "a group keeps its own name";

    // Refused before anything is sent: the user sees the reason and the server gets no request.
    EXPECT_FALSE(run(p.addGroup("x")));
    EXPECT_EQ(arrived("asset_group/submit"), 0);
    EXPECT_TRUE(toasts().contains(s.asset_group_too_short()));
    int events = 0;
    const auto token = listen(events::assetGroupChanged, [&] { ++events; });
    EXPECT_TRUE(run(p.addGroup("  daily  ")));
    EXPECT_EQ(sent("asset_group/submit", "name"), "daily") << "blanks go before sending";
    EXPECT_TRUE(run(p.renameGroup(p.groups()[0], p.groups()[0].name))) << "renaming to its own name is sent";
    // The addition and the rename; the refused name has added nothing.
    EXPECT_EQ(arrived("asset_group/submit"), 2);
    unlisten(events::assetGroupChanged, token);
    EXPECT_EQ(events, 2);
    // Daily and the new daily: the rename changed a group and created none.
    EXPECT_EQ(p.groups().size(), 2);
}

// Calls the API directly, past the presenter's own check, to show that the server enforces the
// same limits and the presenter tests aren't judged by a laxer one.
TEST_F(AssetGroupTest, TheStandInRefusesShortLongAndTakenNames) {
    const std::string daily = serverGroup("Daily");
    const std::string other = serverGroup("Other");
    FakeGroupView view;
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> groupId;
        int ec;
    };
    // The cases run in this order on one store. A missing id creates a group, and an id renames
    // that one, which is why Other is refused for Daily's id but accepted for its own.
    const Case cases[] = {{"one character", "x", std::nullopt, 400},
                          {"33 characters", QString(33, 'y'), std::nullopt, 400},
                          {"two characters", "xy", std::nullopt, 200},
                          {"a rename to another group's name", "Other", QString::fromStdString(daily), 400},
                          {"a rename to its own name", "Other", QString::fromStdString(other), 200}};
    for (const Case& c : cases)
        EXPECT_EQ(run(AssetGroupAPI().submit(uid, c.text, c.groupId)).ec, c.ec) << c.name;
}

TEST_F(AssetGroupTest, DeletingTheLastGroupLeavesNoGroupAndItsMembersUngrouped) {
    const std::string g = serverGroup("Daily");
    serverAsset(1, "Cash", 1, 0, g);
    FakeGroupView view;
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    ASSERT_EQ(p.membersOf(QString::fromStdString(g)).size(), 1);
    run(p.deleteGroup(p.groups()[0]));
    EXPECT_TRUE(p.groups().isEmpty());
    // The account itself survives; only its tie to the group goes.
    ASSERT_EQ(p.assets().size(), 1);
    // Ungrouped may be stored as no value or as an empty string, and both are accepted.
    EXPECT_FALSE(p.assets()[0].groupId.has_value() && !p.assets()[0].groupId->isEmpty());
}

TEST_F(AssetGroupTest, HiddenAccountsAndDebtsAreNeitherMembersNorChoices) {
    // All three accounts carry the group's id on the server, so only status and type can keep the
    // hidden one and the debt out.
    const std::string g = serverGroup("Daily");
    serverAsset(1, "Cash", 1, 0, g);
    serverAsset(2, "Hidden", 1, 2, g);
    serverAsset(3, "Debt", 5, 0, g, 51);
    FakeGroupView view;
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    QList<qint64> members;
    for (const Asset& a : p.membersOf(QString::fromStdString(g)))
        members << a.id;
    EXPECT_EQ(members, QList<qint64>{1});
    AssetSelectState chooser(p.assets(), QString::fromStdString(g));
    // The tab shown first lists only ungrouped accounts. Cash is already in the group, so it can
    // be seen only after the switch.
    chooser.setTab(1);
    QList<qint64> choices;
    for (const Asset& a : chooser.rows())
        choices << a.id;
    EXPECT_EQ(choices, QList<qint64>{1});
}

TEST(AssetSelect, OnlyRealChangesLeaveTheChooser) {
    auto asset = [](qint64 id, const QString& group) {
        Asset a;
        a.id = id;
        if (!group.isEmpty()) a.groupId = group;
        return a;
    };
    // One member, one ungrouped account and one of another group, with the chooser opened for
    // group g.
    AssetSelectState s({asset(1, "g"), asset(2, {}), asset(3, "other")}, "g");
    EXPECT_TRUE(s.added().isEmpty());
    EXPECT_TRUE(s.removed().isEmpty());
    EXPECT_EQ(s.rows().size(), 1) << "Ungrouped lists only accounts in no group";
    // Two toggles cancel out: the chooser compares the ticks with the members it began with and
    // doesn't record each click.
    s.toggle(asset(1, "g"));
    s.toggle(asset(1, "g"));
    EXPECT_TRUE(s.added().isEmpty()) << "a member unticked and ticked again";
    EXPECT_TRUE(s.removed().isEmpty());
    s.setTab(1);
    s.toggle(asset(3, "other"));
    s.toggle(asset(1, "g"));
    // Account 3 leaves its old group by being added here; no removal is listed for it.
    EXPECT_EQ(s.added(), QList<qint64>{3}) << "an account of another group moves here";
    EXPECT_EQ(s.removed(), QList<qint64>{1});
}

TEST_F(AssetGroupTest, AChooserWithoutChangesSendsNothingAndShowsNoLoading) {
    serverGroup("Daily");
    FakeGroupView view;
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    // Loading the page may already have shown the dialog, so the count is taken after it.
    const int loadings = view.loadings;
    run(p.changeMembers(p.groups()[0].id, {}, {}));
    EXPECT_EQ(view.loadings, loadings);
    EXPECT_EQ(arrived("asset_group/addasset"), 0);
    EXPECT_EQ(arrived("asset_group/removeasset"), 0);
}

TEST_F(AssetGroupTest, AFailedAddWithADoneRemovalStillReloadsAndTells) {
    const std::string g = serverGroup("Daily");
    serverAsset(1, "Cash", 1, 0, g);
    serverAsset(2, "Bank");
    FakeGroupView view;
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    const int lists = arrived("asset_group/list");
    // Here the HTTP status fails, where other tests let the request through and answer with an
    // error code.
    standin.server().failNext({.path = "asset_group/addasset", .status = 500});
    int events = 0;
    const auto token = listen(events::assetRefreshLocal, [&] { ++events; });
    // Account 2 is to come in and account 1 to go out. The addition is sent first and fails, but
    // the removal must still be tried.
    run(p.changeMembers(QString::fromStdString(g), {2}, {1}));
    unlisten(events::assetRefreshLocal, token);
    // The refused request is recorded as well, so its content can be checked; the ids go out as a
    // JSON array.
    EXPECT_EQ(sent("asset_group/addasset", "assetids"), "[2]");
    EXPECT_EQ(arrived("asset_group/removeasset"), 1) << "removals run after a failed add";
    EXPECT_EQ(arrived("asset_group/list"), lists + 1) << "the page shows what the server holds";
    EXPECT_EQ(events, 1);
    QList<qint64> left;
    for (const Asset& a : p.membersOf(QString::fromStdString(g)))
        left << a.id;
    // Account 1 was taken out and account 2 never got in, so the group is empty.
    EXPECT_TRUE(left.isEmpty()) << left.size() << " first " << (left.isEmpty() ? 0 : left.first());
    EXPECT_EQ(view.open, 0);
}

TEST_F(AssetGroupTest, RemovalsStopAtTheFirstFailureAndNothingDoneMeansNoReload) {
    const std::string g = serverGroup("Daily");
    serverAsset(1, "Cash", 1, 0, g);
    serverAsset(2, "Bank", 1, 0, g);
    FakeGroupView view;
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    const int lists = arrived("asset_group/list");
    standin.server().failNext({.path = "asset_group/removeasset", .ec = 500, .em = "down"});
    // Removals go out one account at a time. The first is refused, so account 2 is never sent, and
    // as nothing has changed the list isn't asked for again.
    run(p.changeMembers(QString::fromStdString(g), {}, {1, 2}));
    EXPECT_EQ(arrived("asset_group/removeasset"), 1);
    EXPECT_EQ(arrived("asset_group/list"), lists);
}

TEST_F(AssetGroupTest, OrderPagesListTheirOwnAccountsNewestFirstAmongEqualSorts) {
    const QString g = QStringLiteral("g1");
    // Eight rows that differ in type, status, group, sort and age, so each query below leaves some
    // out for a different reason.
    AssetDao().saveAll({local(1, 1, 0, {}, 0, 100), local(2, 1, 0, {}, 0, 200), local(3, 1, 0, g, 0, 300),
                        local(4, 2, 0, g, 1, 400), local(5, 1, 2, {}, 0, 500), local(6, 1, 2, {}, 1, 600),
                        local(7, 5, 0, {}, 0, 700, 51), local(8, 5, 0, {}, 0, 800, 52)});
    auto ids = [](const QList<Asset>& list) {
        QList<qint64> out;
        for (const Asset& a : list)
            out << a.id;
        return out;
    };
    // Account 3 is grouped and 5 and 6 are hidden, so they drop out. Accounts 1 and 2 share sort
    // 0, and the newer one, 2, comes first.
    EXPECT_EQ(ids(asset_sort_order::loadFromDB({.type = 1}, uid)), (QList<qint64>{2, 1}))
        << "a type page: only that type's ungrouped, newest first";
    EXPECT_EQ(ids(asset_sort_order::loadFromDB({.type = 1, .groupId = g}, uid)), (QList<qint64>{3, 4}))
        << "a group page: every type";
    // Sort goes before age: 6 is newer than 5 but has sort 1, so it stays second.
    EXPECT_EQ(ids(asset_sort_order::loadFromDB({.type = 1, .status = 2}, uid)), (QList<qint64>{5, 6}));
    EXPECT_EQ(ids(asset_sort_order::loadFromDB({.type = 5, .stype = 51}, uid)), QList<qint64>{7});
    // Without a sub type, debts and loans are listed together; both have sort 0, so the later 8
    // leads.
    EXPECT_EQ(ids(asset_sort_order::loadFromDB({.type = 5}, uid)), (QList<qint64>{8, 7})) << "sub type -1";
}

TEST_F(AssetGroupTest, SavingAnOrderWritesOnlyPositionsAndTellsItsList) {
    serverAsset(1, "A");
    serverAsset(2, "B");
    // Sorts 5 and 6 differ from the positions 0 and 1, so the checks below can't pass on values
    // left from before.
    AssetDao().saveAll({local(1, 1, 0, {}, 5, 100), local(2, 1, 0, {}, 6, 200)});
    QList<Asset> shown = asset_sort_order::loadFromDB({.type = 1}, uid);
    // A bill moved a balance after the page loaded.
    Asset moved = *AssetDao().findById(std::optional<qint64>(2));
    // The list loaded above still holds the old balance. Saving whole rows from it would undo this
    // change, so the save may write nothing but the positions.
    moved.money = 77;
    AssetDao().insertOrReplace(moved);
    std::reverse(shown.begin(), shown.end());
    int events = 0;
    const auto token = listen(events::assetRefreshLocal, [&] { ++events; });
    EXPECT_TRUE(run(asset_sort_order::saveOrders({.type = 1}, shown)));
    unlisten(events::assetRefreshLocal, token);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(sent("asset/reorder", "v"), "[2,1]");
    // The new sort is the index in the saved list: 2 stands first and gets 0, 1 gets 1.
    EXPECT_EQ(AssetDao().findById(std::optional<qint64>(2))->sort, 0) << "moved to the top";
    EXPECT_EQ(AssetDao().findById(std::optional<qint64>(1))->sort, 1);
    EXPECT_DOUBLE_EQ(AssetDao().findById(std::optional<qint64>(2))->money, 77) << "the newer balance survives";
}

TEST_F(AssetGroupTest, ADebtOrderTellsItsSubTypeAndARefusedOrderStoresNothing) {
    serverAsset(7, "Debt", 5, 0, {}, 51);
    AssetDao().saveAll({local(7, 5, 0, {}, 3, 100, 51)});
    const QList<Asset> shown = asset_sort_order::loadFromDB({.type = 5, .stype = 51}, uid);
    QList<int> debtEvents;
    // A debt order is announced with its sub type, so each debt list can tell whether the event is
    // meant for it.
    const auto token = listen(events::assetRefreshDebtLocal, [&](int stype) { debtEvents << stype; });
    EXPECT_TRUE(run(asset_sort_order::saveOrders({.type = 5, .stype = 51}, shown)));
    EXPECT_EQ(debtEvents, QList<int>{51});
    // Puts the sort back to 3, since the successful save has just written 0. Otherwise the last
    // check couldn't show that a refused save leaves it alone.
    AssetDao().saveAll({local(7, 5, 0, {}, 3, 100, 51)});
    standin.server().failNext({.path = "asset/reorder", .ec = 500, .em = "down"});
    EXPECT_FALSE(run(asset_sort_order::saveOrders({.type = 5, .stype = 51}, shown)));
    unlisten(events::assetRefreshDebtLocal, token);
    EXPECT_EQ(debtEvents.size(), 1);
    EXPECT_EQ(AssetDao().findById(std::optional<qint64>(7))->sort, 3);
}

TEST_F(AssetGroupTest, TakingOneMemberOutSaysSuccessOrFailure) {
    const std::string g = serverGroup("Daily");
    serverAsset(1, "Cash", 1, 0, g);
    serverAsset(2, "Bank", 1, 0, g);
    FakeGroupView view;
    AssetGroupPresenter p(&view);
    run(p._autoLoad());
    // A copy taken before the first removal: the presenter's own list shrinks afterwards, but
    // members[1] is still needed.
    const QList<Asset> members = p.membersOf(QString::fromStdString(g));
    ASSERT_EQ(members.size(), 2);
    int events = 0;
    const auto token = listen(events::assetRefreshLocal, [&] { ++events; });
    run(p.removeMember(members[0]));
    EXPECT_EQ(toasts().last(), S::of().common_success());
    EXPECT_EQ(p.membersOf(QString::fromStdString(g)).size(), 1);
    standin.server().failNext({.path = "asset_group/removeasset", .status = 500});
    run(p.removeMember(members[1]));
    unlisten(events::assetRefreshLocal, token);
    EXPECT_EQ(toasts().last(), S::of().common_operation_failed());
    // Only the removal that worked is announced; the refused one changes nothing and raises no
    // event.
    EXPECT_EQ(events, 1);
    EXPECT_EQ(p.membersOf(QString::fromStdString(g)).size(), 1);
    EXPECT_EQ(view.open, 0);
}
