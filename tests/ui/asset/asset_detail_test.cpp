// The detail pages' rules, the delete flow, the hidden accounts and the debt lists, without
// widgets, against the stand-in and a real database.
#include "asset_list_fixture.h"

#include "bean/stat/stat_set.h"
#include "core/bills/bill_batch_operations.h"
#include "database/installment_dao.h"
#include "generated/s.h"
#include "ui/asset/debtloan/debt_bill_save_logic.h"
#include "ui/asset/debtloan/debt_loan_home_presenter.h"
#include "ui/asset/detail/asset_detail_presenter.h"
#include "ui/asset/detail/asset_helper_logic.h"
#include "ui/asset/preview/hide_asset_list_presenter.h"
#include "utils/app_locale.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/time_gates.h"

#include <QtTest/QTest>

namespace asset_detail_test_impl {

// Stands in for the detail page: it draws nothing, so a test reads the result from the presenter
// itself.
struct DetailTestView : IAssetDetailView {
    int rebuilds = 0;
    void rebuild() override { ++rebuilds; }
    void setRefreshing(bool) override {}
};

// Answers the questions of the delete flow in place of a user. The same answer goes to each
// confirmation until a test changes the field, and the flow runs on without waiting for input.
struct DeleteTestView : IAssetDeleteView {
    // Two entries per confirmation, title then message, so a second question sits at indexes 2 and
    // 3, and the size is twice the number of questions.
    QStringList asked; // titles and messages of the confirmations
    bool answer = true;
    QCoro::Task<bool> confirmDanger(QString title, QString message, QString) override {
        asked << title << message;
        co_return answer;
    }
    // Runs the callback at once, as if the code had been typed correctly.
    void confirmCode(std::function<void()> onTyped) override { onTyped(); }
    std::function<void()> showLoading() override {
        return [] {};
    }
};

struct HiddenTestView : IHideAssetListView {
    int shown = 0;
    void showList() override { ++shown; }
    void setRefreshing(bool) override {}
    bool isPageShown() const override { return true; }
};

struct DebtListTestView : DebtLoanHomeView {
    // Each list handed to the view is kept in order, so a test can look at the first delivery and
    // not just at the last.
    QList<QList<Asset>> lists;
    void _updateList(const QList<Asset>& l) override { lists << l; }
    bool isPageShown() const override { return true; }
};

// Builds a card in memory only; nothing is stored under id 77. An empty optional means that the
// limit or the pay day isn't set, and -1 does the same for the statement day.
Asset detailCard(double money, std::optional<double> limit, int statedate, std::optional<QString> paydate) {
    Asset a;
    a.id = 77;
    a.name = QStringLiteral("Card");
    a.type = Asset::Credit;
    a.stype = 21;
    a.money = money;
    CreditInfo c;
    c.limit = limit;
    c.statedate = statedate;
    c.paydate2 = paydate;
    a.creditInfo = c;
    return a;
}

// A list refresh that says when it is done.
QCoro::Task<void> refreshCounting(AssetListPresenter* list, int* done, bool* busy) {
    // Both pointers refer to variables of the test that started the refresh, so that test must
    // wait for the end before it returns.
    co_await list->doRefresh(true);
    ++*done;
    *busy = false;
}

} // namespace asset_detail_test_impl

using namespace asset_detail_test_impl;

// Gives each test the trial accounts and demo bills on the server and in the local database, plus
// a working asset list presenter.
class AssetDetail : public AssetListTest {
protected:
    // The order matters: the accounts must be in the server's store before the list refresh can
    // copy them to the local database, where the tests look them up by the ids kept here.
    void SetUp() override {
        AssetListTest::SetUp();
        ids = seed();
        run(list.doRefresh(true));
        // The demo bills, as a sync brings them.
        EXPECT_TRUE(run(dataSyncerV2().startSync()));
    }
    // Writes to the server's store only and returns the new account's id. AssetDao doesn't know
    // the account until a refresh or pull has fetched it.
    qint64 put(const nlohmann::ordered_json& j) {
        std::lock_guard lock(store().mutex());
        return standin::putAsset(store(), suid(), j);
    }
    // Counts the requests that have reached the path so far, including those from earlier steps,
    // so a test that begins later compares with a number it took before.
    int asks(const char* path) { return session->server().arrivedCount(path); }

    standin::TrialAccounts ids;
    FakeAssetListView listView;
    // Takes the address of listView, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    AssetListPresenter list{&listView};
};

TEST(AssetDetailHeader, ACardWithinACentOfZeroShowsNoDebtAndUnsetCells) {
    DetailTestView view;
    const S& s = S::of();
    // Less than half a cent of debt counts as zero, so the label says no debt and the amount is
    // exactly zero, not a tiny negative number.
    AssetDetailPresenter near(&view, detailCard(-0.004, std::nullopt, -1, std::nullopt));
    AssetDetailHeader h = near.header();
    EXPECT_EQ(h.label, s.asset_credit_no_debt());
    EXPECT_TRUE(h.amount.isZero());
    EXPECT_FALSE(h.limitSet);
    EXPECT_FALSE(h.limitShared); // the limit cell takes no tap
    EXPECT_FALSE(h.stateSet);
    EXPECT_FALSE(h.paySet);
    for (const QString& v : {h.limitValue, h.stateValue, h.payValue})
        EXPECT_EQ(v, s.common_not_set());

    // A real debt: -120.50 gives the debt label, and statement day 7 is shown with two digits as
    // 07.
    AssetDetailPresenter owed(&view, detailCard(-120.5, 5000, 7, QStringLiteral("25")));
    h = owed.header();
    EXPECT_EQ(h.label, s.account_credit_debt());
    EXPECT_EQ(h.stateValue, QStringLiteral("07"));
    EXPECT_TRUE(h.limitSet && h.paySet && h.payBold);
    // A positive balance on a card means more was paid back than owed, which has its own label in
    // the secondary style.
    AssetDetailPresenter over(&view, detailCard(10, 5000, 7, QStringLiteral("25")));
    EXPECT_EQ(over.header().label, QStringLiteral("Surplus Repayment"));
    EXPECT_TRUE(over.header().labelSecondary);
}

TEST(AssetDetailHeader, FlowsListOnlyWhatMovedAndSumToTheCent) {
    // Two outgoing figures are set and the rest stay at their defaults, so exactly two lines must
    // come out, spend before fee, and no incoming line.
    StatSet spendOnly;
    spendOnly.spendOut = 0.1;
    spendOnly.transferFeeOut = 0.2;
    EXPECT_TRUE(AssetDetailPresenter::inflows(spendOnly).isEmpty());
    const QList<AssetFlowLine> out = AssetDetailPresenter::outflows(spendOnly);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].label, S::of().spend());
    EXPECT_EQ(out[1].label, S::of().fee());
    // 0.1 and 0.2 have no exact binary form; the comparison accepts a difference of a few units in
    // the last place.
    EXPECT_DOUBLE_EQ(AssetDetailPresenter::sum(out).value(), 0.3);
}

TEST(AssetDetailKinds, EachTypeOpensItsPage) {
    // Types 5 and 6 share the debt page, and 1, 3 and 4 share the common one. Type 9 checks that a
    // number without a page gives None and doesn't fall into one of the others.
    const std::pair<int, AssetDetailKind> cases[] = {{1, AssetDetailKind::Common}, {2, AssetDetailKind::Credit},
                                                     {3, AssetDetailKind::Common}, {4, AssetDetailKind::Common},
                                                     {5, AssetDetailKind::Debt},   {6, AssetDetailKind::Debt},
                                                     {9, AssetDetailKind::None}};
    for (const auto& [type, kind] : cases) {
        Asset a;
        a.type = type;
        EXPECT_EQ(AssetDetailPresenter::kindOf(a), kind) << type;
    }
}

TEST_F(AssetDetail, AnotherAssetsEventDoesNotRefreshAndANewerCopyKeepsThePlans) {
    DetailTestView view;
    Asset cash = *AssetDao().findById(ids.cash);
    // The plan is attached only to the copy given to the presenter, not stored, so the check at
    // the end can succeed only if the presenter carries it over.
    Installment plan;
    plan.id = 5;
    cash.installmentList = QList<Installment>{plan};
    AssetDetailPresenter p(&view, cash);
    // False means that the event doesn't concern this page: first another account's id, then an
    // event without an account.
    EXPECT_FALSE(p.onChangeAsset(*AssetDao().findById(ids.bank)));
    EXPECT_FALSE(p.onChangeAsset(std::nullopt));
    Asset newer = *AssetDao().findById(ids.cash);
    newer.name = QStringLiteral("Pocket");
    // The list is absent here, which is different from an empty list: an absent one says nothing
    // about the plans, so the old ones must stay while the name is replaced.
    newer.installmentList.reset();
    EXPECT_TRUE(p.onChangeAsset(newer));
    EXPECT_EQ(p.asset().name, QStringLiteral("Pocket"));
    ASSERT_TRUE(p.asset().installmentList);
    EXPECT_EQ(p.asset().installmentList->size(), 1);
}

TEST_F(AssetDetail, MonthGroupsStartWithTheNewestOpenAndACollapseSurvivesARefresh) {
    DetailTestView view;
    AssetDetailPresenter p(&view, *AssetDao().findById(ids.bank));
    p.doRefresh();
    // A reference, so the checks below see the model as it is after each toggle and refresh.
    const BillListModel& m = p.model();
    // Row numbers of the month headers in the order shown. They hold only until a group is opened
    // or closed, since that adds or removes rows.
    QList<int> groups;
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.rowAt(r)->isGroup()) groups << r;
    ASSERT_GE(groups.size(), 3);
    // Only the newest group lists its bills.
    EXPECT_FALSE(m.rowAt(groups[0] + 1)->isGroup());
    // The third header directly follows the second, so the second group is closed and lists no
    // bills.
    EXPECT_EQ(groups[2], groups[1] + 1);
    // The title is copied before the toggle, to prove after the refresh that row 0 is still the
    // same month.
    const QString first = m.rowAt(groups[0])->group->getTitle();
    p.toggleGroup(groups[0]);
    // With the newest group closed as well, the next row is already another header.
    EXPECT_TRUE(m.rowAt(groups[0] + 1)->isGroup());
    p.doRefresh();
    EXPECT_EQ(m.rowAt(0)->group->getTitle(), first);
    EXPECT_TRUE(m.list().isGroupCollapsed(*m.rowAt(0)->group));
}

TEST_F(AssetDetail, DeletingADebtAsksNoCheckAndACardWithPlansAsksTwiceWithItsPlanCount) {
    // The message is compared below with Traditional Chinese text, so that language must be loaded
    // before the flow builds its strings.
    S::load(l10n::AppLocale::fromName(QStringLiteral("zh_TW")));
    auto view = std::make_shared<DeleteTestView>();
    bool deleted = false;
    run(asset_helper_logic::deleteAsset(view, *AssetDao().findById(ids.debt), [&] { deleted = true; }));
    // The callback may come after the task has returned, so the test keeps the event loop turning
    // until it does.
    QTRY_VERIFY(deleted);
    // For a debt the flow goes from the one confirmation straight to the deletion, without the
    // server's check for plans.
    EXPECT_EQ(asks("asset/deletecheck"), 0);
    EXPECT_FALSE(AssetDao().findById(ids.debt));
    EXPECT_EQ(view->asked.size(), 2); // the first confirmation only

    {
        std::lock_guard lock(store().mutex());
        // Two plans tied to the card by assetid, in the server's store. The check reports them,
        // which gives the 2 in the second question.
        for (const char* id : {"ins1", "ins2"})
            standin::putRecord(store(), "installment",
                               standin::Record{id, suid(), -1, 0, {{"assetid", ids.card}, {"status", 1}}});
    }
    view->asked.clear();
    // Must be cleared, or the wait below would pass at once on the debt's deletion.
    deleted = false;
    run(asset_helper_logic::deleteAsset(view, *AssetDao().findById(ids.card), [&] { deleted = true; }));
    QTRY_VERIFY(deleted);
    ASSERT_EQ(view->asked.size(), 4);
    EXPECT_EQ(view->asked[2], S::of().asset_delete_check_title());
    // The head, a blank, the count, a blank, the installments' part and the tail (which begins
    // with its own comma); no repeat tasks' part.
    EXPECT_EQ(view->asked[3],
              QStringLiteral("檢測到此資產下面有 2 條分期，，如果刪除此資產，關聯的分期或者週期記帳也將一併終止，"
                             "確定要繼續刪除嗎？"));

    // A refusal at the second question deletes nothing.
    view->asked.clear();
    view->answer = false;
    run(asset_helper_logic::deleteAsset(view, *AssetDao().findById(ids.cash), [&] { deleted = false; }));
    EXPECT_TRUE(AssetDao().findById(ids.cash));
}

TEST_F(AssetDetail, HiddenAccountsAskTheServerOnlyWhenTheGateExpiredOrByAPull) {
    // Status 2 is a hidden account. Two are stored, but just this one may be listed: the next one
    // is a debt, which the hidden list leaves out.
    const qint64 hidden = put({{"name", "Old wallet"}, {"money", 5}, {"type", 1}, {"stype", 12}, {"status", 2}});
    put({{"name", "Hidden debt"}, {"money", -5}, {"type", 5}, {"stype", 51}, {"status", 2}});
    const qint64 t0 = Clock::nowMs();
    // The clock stands still from here, so the gate is stamped at exactly t0 and its end can be
    // approached to the minute.
    Clock::setFixedMs(t0);
    HiddenTestView view;
    HideAssetListPresenter p(&view);
    run(p._doRefresh(false)); // nothing stored yet: the server
    EXPECT_EQ(p.serverAsks(), 1);
    ASSERT_TRUE(p.hasRows());
    // Some items carry no account, so those are passed over.
    for (const AssetItem& i : p.stat().items)
        if (i.asset) {
            EXPECT_EQ(i.asset->id, hidden);
        }
    // The gate lasts 12 hours, or 43,200,000 ms. One minute before the end the stored rows are
    // enough, so the count stays at 1.
    Clock::setFixedMs(t0 + 43'200'000 - 60'000);
    run(p._doRefresh(false));
    EXPECT_EQ(p.serverAsks(), 1);
    // One minute after the end the same call asks again.
    Clock::setFixedMs(t0 + 43'200'000 + 60'000);
    run(p._doRefresh(false));
    EXPECT_EQ(p.serverAsks(), 2);
    // A pull ignores the gate, which was stamped by the previous call at this very same fixed
    // time.
    run(p._doRefresh(true));
    EXPECT_EQ(p.serverAsks(), 3);

    // Shown again: nothing hidden is left.
    run(p.cancelHide(*AssetDao().findById(hidden)));
    run(p._doRefresh(false));
    EXPECT_FALSE(p.hasRows());
}

// Bringing an account back sets off refreshes that read from the server. If one of them still
// brought the old status, the account would vanish again, so local row, asset list and hidden list
// are all checked afterwards.
TEST_F(AssetDetail, UnhideOnASecondDeviceKeepsTheAccountThroughTheRefreshesItStarts) {
    // Hidden on another device: this one learns it from the server.
    const qint64 hidden = put({{"name", "Old wallet"}, {"money", 5}, {"type", 1}, {"stype", 12}, {"status", 2}});
    HiddenTestView view;
    HideAssetListPresenter p(&view);
    run(p._doRefresh(true));
    run(list.doRefresh(true));
    ASSERT_EQ(AssetDao().findById(hidden)->status, int(Asset::Hidden));

    // The asset list refreshes from the server on every local notice, as with an expired gate.
    int refreshes = 0;
    bool refreshing = false;
    // The refresh is detached because a listener can't wait for it; the counter and the flag tell
    // when it has ended.
    const auto token = listen(events::assetRefreshLocal, [&] {
        refreshing = true;
        detach(refreshCounting(&list, &refreshes, &refreshing), "test asset refresh");
    });
    run(p.cancelHide(*AssetDao().findById(hidden)));
    // At least one refresh must have ended and none be marked as running. The detached task writes
    // to this test's variables, so they have to outlive it.
    QTRY_VERIFY(refreshes > 0 && !refreshing);
    unlisten(events::assetRefreshLocal, token);

    const std::optional<Asset> row = AssetDao().findById(hidden);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, int(Asset::Shown));
    // Reads the presenter's current figures at each call, so the same check serves before and
    // after the later refresh.
    auto listed = [&] {
        return std::any_of(list.stat().items.begin(), list.stat().items.end(),
                           [&](const AssetItem& i) { return i.asset && i.asset->id == hidden; });
    };
    EXPECT_TRUE(listed());
    // A pull shows that the server has the new status too, not just the local row.
    run(p._doRefresh(true));
    EXPECT_FALSE(p.hasRows());
    // A later refresh of both lists keeps it shown.
    run(list.doRefresh(true));
    ASSERT_TRUE(AssetDao().findById(hidden));
    EXPECT_EQ(AssetDao().findById(hidden)->status, int(Asset::Shown));
    EXPECT_TRUE(listed());
}

// Open debts, finished debts and loans are kept in the same table, so a pull of one list must
// replace the rows of its own sub type and status and leave the others alone.
TEST_F(AssetDetail, DebtListsAreLocalFirstAndAPullRewritesOnlyItsOwnRows) {
    const qint64 loan = put({{"name", "Lent"}, {"money", 40}, {"type", 5}, {"stype", 52}, {"loan", {{"money", 40}}}});
    const qint64 done =
        put({{"name", "Settled"}, {"money", 0}, {"type", 5}, {"stype", 51}, {"status", 1}, {"loan", {{"money", -9}}}});
    run(list.doRefresh(true));
    DebtListTestView view;
    // The arguments after the view are the sub type and the status: 51 with 1 is the list of
    // finished debts, 51 with 0 that of the open ones.
    DebtLoanHomePresenterImpl finishedList(&view, 51, 1);
    run(finishedList.loadList(true));
    ASSERT_TRUE(AssetDao().findById(done));
    DebtLoanHomePresenterImpl open(&view, 51, 0);
    // The finished list has already asked on this path, so only the difference counts. That
    // earlier request must not make the open list's gate look fresh.
    const int before = asks("asset/listloan");
    run(open.loadList(false));
    const int first = asks("asset/listloan");
    EXPECT_EQ(first, before + 1); // never asked for it yet
    run(open.loadList(false));
    EXPECT_EQ(asks("asset/listloan"), first); // a fresh gate with rows
    // The server's debt changed; the pull takes it, and leaves the loan and the finished one.
    {
        // The inner block gives up the lock before the pull, so it isn't held while the server
        // answers.
        std::lock_guard lock(store().mutex());
        auto r = standin::getRecord(store(), "asset", std::to_string(ids.debt));
        r->body["name"] = "Renamed";
        standin::putRecord(store(), "asset", *r);
    }
    ASSERT_TRUE(AssetDao().findById(loan));
    run(open.loadList(true));
    EXPECT_EQ(asks("asset/listloan"), first + 1);
    EXPECT_EQ(AssetDao().findById(ids.debt)->name, QStringLiteral("Renamed"));
    // The loan has another sub type and the settled debt another status, so neither belongs to the
    // list that was pulled.
    EXPECT_TRUE(AssetDao().findById(loan));
    EXPECT_TRUE(AssetDao().findById(done));
}

TEST(DebtLoanHeader, TotalsRingAndItems) {
    // Amounts owed are negative. What was paid back follows from the two figures: -25 left of -100
    // gives 75.
    auto debt = [](qint64 id, double money, double principal, int incount = 1) {
        Asset a;
        a.id = id;
        a.userid = QStringLiteral("u");
        a.type = Asset::DebtLoan;
        a.stype = Asset::Debt;
        a.money = money;
        a.incount = incount;
        LoanInfo l;
        l.money = principal;
        l.totalpay = Money::of(money - principal).value();
        a.loanInfo = l;
        return a;
    };
    AssetStat stat;
    // Without debts the total is zero, and the ring must show 0.00% instead of dividing by it.
    DebtLoanHomePresenterImpl::fill(stat, {}, false);
    DebtLoanHeaderFigures f = DebtLoanHomePresenterImpl::header(stat, true);
    EXPECT_EQ(f.percentText(), QStringLiteral("0.00%"));
    // -25 of -100 left, an overpaid one adds nothing, an uncounted one is only an item.
    DebtLoanHomePresenterImpl::fill(stat, {debt(1, -25, -100), debt(2, 10, -50), debt(3, -70, -70, 0)}, false);
    f = DebtLoanHomePresenterImpl::header(stat, true);
    // The third debt has incount 0: it counts as an item but not in the sums. Left is 25 + 0,
    // total is 100 + 50, and (150 - 25) / 150 gives 83.33%.
    EXPECT_EQ(f.items, 3);
    EXPECT_DOUBLE_EQ(f.left.value(), 25);
    EXPECT_DOUBLE_EQ(f.total.value(), 150);
    EXPECT_EQ(f.percentText(), QStringLiteral("83.33%"));
    // A fill replaces the earlier content. This debt has 60 paid on 50, yet the ring stops at 100%
    // and doesn't show 120%.
    DebtLoanHomePresenterImpl::fill(stat, {debt(2, 10, -50)}, false);
    EXPECT_EQ(DebtLoanHomePresenterImpl::header(stat, true).percentText(), QStringLiteral("100.00%"));
}

TEST_F(AssetDetail, FinishingMovesADebtToTheFinishedListAndAReopenKeepsItsDay) {
    int debtEvents = 0;
    // Adds one for an event of sub type 51 and zero for others.
    const EventBus::Token t = listen(events::assetRefreshDebtLocal, [&](int stype) { debtEvents += stype == 51; });
    const QDate day(2026, 4, 30);
    std::optional<Asset> row = run(debt_bills::finish(ids.debt, day));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, Asset::Finished);
    // The finishing day is kept as the seconds at which that day starts in local time.
    const qint64 ftime = day.startOfDay().toSecsSinceEpoch();
    EXPECT_EQ(row->extra->ftime.value_or(0), ftime);
    EXPECT_EQ(session->server().lastRequest("asset/finish")->form.size() > 0, true);
    DebtListTestView view;
    DebtLoanHomePresenterImpl finished(&view, 51, 1);
    run(finished.loadList(false));
    ASSERT_FALSE(view.lists.isEmpty());
    EXPECT_EQ(view.lists.first().size(), 1);

    // Without a day the same call reopens the debt. The status goes back, but the earlier
    // finishing day stays on the row.
    row = run(debt_bills::finish(ids.debt, std::nullopt));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, Asset::Shown);
    EXPECT_EQ(row->extra->ftime.value_or(0), ftime);
    bool sentV = false;
    const std::optional<standin::RecordedRequest> reopen = session->server().lastRequest("asset/finish");
    ASSERT_TRUE(reopen);
    // A reopen must leave the field v out altogether, so the names in the form are searched and
    // not their values.
    for (const auto& [k, v] : reopen->form)
        sentV |= k == "v";
    EXPECT_FALSE(sentV);
    {
        // The server's record must agree with the local row: open again, finishing day kept.
        std::lock_guard lock(store().mutex());
        const auto body = standin::getRecord(store(), "asset", std::to_string(ids.debt))->body;
        EXPECT_EQ(standin::jsonInt(body["extra"]["ftime"]), ftime);
        EXPECT_EQ(standin::jsonInt(body["status"]), 0);
    }
    unlisten(events::assetRefreshDebtLocal, t);
    // One event for finishing and one for reopening.
    EXPECT_EQ(debtEvents, 2);
}
