// Bills the server makes for a plan (a deposit, an installment's periods, a repeat task's due
// bills): the local accounts move with them at once, and the asset list, the pickers and an open
// account detail show the new balances without asking the server again.
#include "cycle_fixture.h"

#include "bean/book.h"
#include "bean/repeat_task.h"
#include "bean/saving_plan.h"
#include "bean/savingplan/deposit_rule.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/bills/ledger.h"
#include "core/network/api/saving_plan_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/saving_plan_dao.h"
#include "support/test_env.h"
#include "ui/asset/detail/asset_detail_presenter.h"
#include "ui/asset/preview/asset_list_presenter.h"
#include "ui/cycle/installment/submit/installment_submit_presenter.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_presenter.h"
#include "ui/parts/asset/choose_asset_sheet_logic.h"
#include "ui/savingplan/deposit/saving_plan_deposit_presenter.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"

#include <QtTest/QTest>

namespace plan_bill_balances_test {

// Behaves like a page on screen whose user agrees at once: isPageShown is true and confirmHide
// runs its callback straight away.
struct ListView : IAssetListView {
    void showList() override {}
    void setRefreshing(bool) override {}
    bool isPageShown() const override { return true; }
    void confirmHide(const Asset&, std::function<void()> confirmed) override { confirmed(); }
};

// Draws nothing, because the tests read the balance from the presenter's asset().
struct DetailView : IAssetDetailView {
    void rebuild() override {}
    void setRefreshing(bool) override {}
};

// The save is started by calling doSave directly, so dropping the confirm callback loses nothing.
struct Wizard : IInstallmentSubmitView {
    void confirmSave(std::function<void()>) override {}
    void closeWizard() override {}
    void stateChanged() override {}
};

// Builds a row for the local database. The amounts given in SetUp must equal the server's, or the
// two sides would differ before a test has written anything.
Asset localAccount(const QString& uid, qint64 id, const char* name, double money, int type) {
    Asset a(uid);
    a.id = id;
    a.name = QString::fromLatin1(name);
    a.money = money;
    a.type = type;
    return a;
}

// An account that is not in the list gives -1e9, far from the balances used here, so a missing one
// fails the comparison instead of passing as 0.
double balanceIn(const QList<Asset>& assets, qint64 id) {
    for (const Asset& a : assets)
        if (a.id == id) return a.money;
    return -1e9;
}

// The three writers whose answers bring bills made by the server. The tests run them one after
// another on the same accounts, so balances carry over from path to path.
enum class Path { Deposit, Installment, RepeatTask };

const char* nameOf(Path p) {
    switch (p) {
    case Path::Deposit: return "deposit";
    case Path::Installment: return "installment";
    case Path::RepeatTask: return "repeat task";
    }
    return "";
}

// The server call each path answers through.
std::string callOf(Path p) {
    switch (p) {
    case Path::Deposit: return "saving/deposit";
    case Path::Installment: return "installment/submit";
    case Path::RepeatTask: return "repeat_task/submit";
    }
    return {};
}

} // namespace plan_bill_balances_test

using namespace plan_bill_balances_test;

// The cash account, the card and a bank account on the stand-in and, with the same balances, here.
class PlanBillBalancesTest : public CycleTest {
protected:
    // The rows must be in the database before the detail presenters are built from them. List and
    // details must also hold the opening balances before a test writes, or a later match would not
    // show that a notice had updated them.
    void SetUp() override {
        CycleTest::SetUp();
        {
            // The store is shared with the running server, so it is changed under its mutex. The
            // block releases the lock before the rest of the setup.
            auto& s = standin.server().store();
            std::lock_guard lock(s.mutex());
            standin::putAsset(s, uid.toStdString(),
                              {{"id", 73}, {"name", "Bank"}, {"money", 1000}, {"type", 1}, {"status", 0}});
        }
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, token);
        dataSyncerV2().resetForTest();
        AssetDao().saveAll({localAccount(uid, 71, "Cash", 500, Asset::Cash),
                            localAccount(uid, 72, "Card", -100, Asset::Credit),
                            localAccount(uid, 73, "Bank", 1000, Asset::Cash)});
        // TearDown removes these listeners by index, so the order here and there must agree.
        tokens = {listen(events::assetRefreshLocal,
                         [this] {
                             ++refreshLocal;
                             // Or-ing keeps a single sighting until the next reset. A notice sent
                             // inside the transaction could make a view show balances that are
                             // rolled back afterwards.
                             openTransactionSeen |= DBProvider::db().database().inTransaction();
                             run(list.doRefresh(false)); // as the asset list page does
                         }),
                  listen(events::assetDetailChangeSingle,
                         [this](const Asset& a) {
                             ++detailChanges[a.id];
                             openTransactionSeen |= DBProvider::db().database().inTransaction();
                             for (auto& d : details)
                                 d->onChangeAsset(a); // as the account detail page does
                         }),
                  listen(events::assetRefreshForce, [this] { ++refreshForce; })};
        // The entry at id - 71 belongs to that account, and the tests look it up this way, so the
        // ids must stay consecutive and in this order.
        for (qint64 id : {71, 72, 73})
            details.push_back(std::make_unique<AssetDetailPresenter>(&detailView, *AssetDao().findById(id)));
        list.refreshLocal();
    }
    void TearDown() override {
        // Listeners go first, because their handlers reach into list and details.
        unlisten(events::assetRefreshLocal, tokens[0]);
        unlisten(events::assetDetailChangeSingle, tokens[1]);
        unlisten(events::assetRefreshForce, tokens[2]);
        // The hook does not belong to the test object. One left behind by a test that ended early
        // would make commits in the next test throw.
        ledger::setBeforeCommit({});
        details.clear();
        // Gives a sync still under way up to 3 seconds to end before the signed-in account is
        // reset beneath it.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
        AccountManager::instance().resetForTest();
        // Also covers a repeat task path that returned early with the clock still fixed.
        Clock::reset();
        CycleTest::TearDown();
    }

    // Runs the path's writer as its page does; true when it counted as done.
    bool write(Path path) {
        switch (path) {
        case Path::Deposit: {
            // The plan is made on the first call and kept in the fixture, so a second write
            // deposits into the same plan. If the request brings no plan, planid stays empty and
            // the next call tries again.
            if (plan.planid.isEmpty()) {
                SavingPlan p;
                p.name = QStringLiteral("Holiday");
                p.mode = SavingsMode::weekly52;
                p.rule = Json{{"initialAmount", 10}, {"increment", 10}, {"period", 52}, {"start", 1767571200}};
                plan = run(SavingPlanAPI().submit(uid, p)).dataAs<SavingPlan>().value_or(SavingPlan());
            }
            SavingPlanDepositPresenter d(plan, std::nullopt);
            d.switchAddBill();
            Asset bank;
            bank.id = 73;
            bank.name = QStringLiteral("Bank");
            Asset cash;
            cash.id = 71;
            cash.name = QStringLiteral("Cash");
            // The 100 leaves the bank account and goes into cash, so this path names two accounts
            // and the card is not involved.
            d.chooseOut(bank);
            d.chooseIn(cash);
            d.amountText = "100";
            return run(d.doSave());
        }
        case Path::Installment: {
            // Declared before the presenter that holds a pointer to it, so that it is destroyed
            // after it.
            Wizard wizard;
            InstallmentSubmitPresenter p(&wizard);
            Asset card(uid);
            card.id = 72;
            card.name = QStringLiteral("Card");
            card.type = Asset::Credit;
            Category c(cateName, 0);
            c.id = cateId;
            // A step that returns a text has refused, so a value here ends the path as not done.
            if (p.page0Next(QStringLiteral("Laptop"), card)) return false;
            if (p.page1Next({.category = std::make_shared<const Category>(c), .remark = QStringLiteral("Laptop")}))
                return false;
            const QDate today = QDate::currentDate();
            // A start one month back gives the server periods to bill at once; with a start in the
            // future no account would move.
            p.setStartDate(QDateTime(today.addMonths(-1), QTime(10, 0)), today);
            p.inDebt = false;
            const InstallmentSubmitPresenter::Amounts a{QStringLiteral("1200"), QStringLiteral("12"),
                                                        QStringLiteral("36")};
            // The plan has to be shown first, as on the page, and the path gives up if saving has
            // not become available within 5 seconds.
            if (!p.showPlan(a) || !QTest::qWaitFor([&] { return !p.saveHidden(); }, 5000)) return false;
            return run(p.doSave());
        }
        case Path::RepeatTask: {
            // On 15 May a task that starts on 1 April and repeats on the 1st has two dates behind
            // it, 1 April and 1 May. Submitting it therefore makes bills at once, at 100 each.
            Clock::setFixedMs(QDateTime(QDate(2026, 5, 15), QTime(12, 0)).toMSecsSinceEpoch());
            RepeatTaskSubmitPresenter p(std::nullopt);
            auto& f = p.form;
            f.start = QStringLiteral("2026-04-01");
            f.rule = RepeatConfig{QStringLiteral("month"), {QStringLiteral("1")}};
            Book book;
            book.bookid = -1;
            f.book = book;
            f.type = 0;
            Category c(QStringLiteral("Food"), 0);
            c.id = cateId;
            c.bookId = -1;
            f.category = std::make_shared<const Category>(c);
            Asset cash;
            cash.id = 71;
            cash.name = QStringLiteral("Cash");
            cash.type = 1;
            f.source = cash;
            f.total = 100;
            f.time = QStringLiteral("09:00");
            const auto built = p.buildTask({});
            // The variant can hold something other than a task, in which case there is nothing to
            // submit.
            if (!std::holds_alternative<RepeatTask>(built)) return false;
            const bool done = run(p.submit(std::get<RepeatTask>(built)));
            // Real time has to be back before the next path runs, since the fixed date would
            // otherwise shift what the server considers due.
            Clock::reset();
            return done;
        }
        }
        return false;
    }

    // Counts the whole table and not the bills of one plan, so a row stored under another user or
    // plan would show as well.
    static qint64 billCount() {
        return DBProvider::db().database().query("SELECT COUNT(*) AS n FROM user_bill").first()["n"].get<qint64>();
    }
    // Reads the row from the database on each call, which lets the tests hold what the presenters
    // show against what is stored.
    static double money(qint64 id) { return AssetDao().findById(id)->money; }

    // Runs before each write, so that the counts belong to that write alone.
    void resetCounts() {
        refreshLocal = 0;
        refreshForce = 0;
        detailChanges.clear();
        openTransactionSeen = false;
    }

    ListView listView;
    AssetListPresenter list{&listView};
    DetailView detailView;
    std::vector<std::unique_ptr<AssetDetailPresenter>> details;
    std::vector<EventBus::Token> tokens;
    SavingPlan plan;
    int refreshLocal = 0;
    int refreshForce = 0;
    QHash<qint64, int> detailChanges;
    bool openTransactionSeen = false;
};

TEST_F(PlanBillBalancesTest, EachPathMovesTheLocalAccountsAsTheServerDidAndEveryViewShowsIt) {
    for (Path path : {Path::Deposit, Path::Installment, Path::RepeatTask}) {
        SCOPED_TRACE(nameOf(path));
        resetCounts();
        // Taken anew for each path, because the paths before it have already moved the accounts.
        QHash<qint64, double> before;
        for (qint64 id : {71, 72, 73})
            before[id] = money(id);
        ASSERT_TRUE(write(path));

        QList<qint64> moved;
        for (qint64 id : {71, 72, 73}) {
            const double now = money(id);
            EXPECT_DOUBLE_EQ(now, serverMoneyOf(id)) << id;
            // Both values come from the same stored column, so an untouched account compares equal
            // exactly and needs no tolerance.
            if (now != before[id]) moved << id;
            // The list, the pickers and an open detail show it without a reload.
            EXPECT_DOUBLE_EQ(balanceIn(list.stat().assets, id), now) << id;
            EXPECT_DOUBLE_EQ(balanceIn(ChooseAssetSheetLogic::loadLocal(uid), id), now) << id;
            EXPECT_DOUBLE_EQ(details[size_t(id - 71)]->asset().money, now) << id;
        }
        // A path that moved nothing would pass the comparisons above, since both sides would still
        // agree. This rules that out.
        ASSERT_FALSE(moved.isEmpty());
        // The notices: once, after the commit, one per moved account.
        EXPECT_EQ(refreshLocal, 1);
        EXPECT_FALSE(openTransactionSeen);
        // An account whose balance changed gets one notice and the others none, so a notice for an
        // untouched account fails the test just like a missing one.
        for (qint64 id : {71, 72, 73})
            EXPECT_EQ(detailChanges.value(id), moved.contains(id) ? 1 : 0) << id;
        EXPECT_EQ(refreshForce, 0);

        // The same answer stored again moves nothing and announces no account.
        QHash<qint64, double> stored;
        for (qint64 id : {71, 72, 73})
            stored[id] = money(id);
        const auto answer = standin.server().lastRequest(callOf(path));
        // The replay needs the complete response, so a record that was trimmed is of no use here.
        ASSERT_TRUE(answer && !answer->trimmed);
        // The next call gets the recorded body back, naming the same bills. Storing it must
        // recognise those it already has; applying them again would move the deposit's 100 twice,
        // for example.
        standin.server().failNext({.path = callOf(path), .rawBody = answer->response});
        resetCounts();
        ASSERT_TRUE(write(path));
        for (qint64 id : {71, 72, 73})
            EXPECT_DOUBLE_EQ(money(id), stored[id]) << id;
        // The write still counts as done, but with no balance changed there is nothing for the
        // views to read again.
        EXPECT_EQ(refreshLocal, 0);
        EXPECT_TRUE(detailChanges.isEmpty());
    }
}

TEST_F(PlanBillBalancesTest, AnAnswerNotStoredHereChangesAndAnnouncesNothing) {
    for (Path path : {Path::Deposit, Path::Installment, Path::RepeatTask}) {
        SCOPED_TRACE(nameOf(path));
        resetCounts();
        const qint64 billsBefore = billCount();
        // The baseline is the local balance and not the server's: the server accepts these writes
        // while this side does not store them, so the two drift apart during the test.
        QHash<qint64, double> before;
        for (qint64 id : {71, 72, 73})
            before[id] = money(id);
        int bills = 0;
        const auto token = listen(events::billAdd, [&](const Bill&) { ++bills; });
        // At this point the changes sit in a transaction that has not been committed, so the throw
        // has to undo bills and balances together.
        ledger::setBeforeCommit([] { throw std::runtime_error("disk full"); });
        write(path); // the server took it: the writer logs and lets the lists ask again
        // Removed within the loop, so that the hook affects this path's write and nothing that
        // follows.
        ledger::setBeforeCommit({});
        unlisten(events::billAdd, token);
        for (qint64 id : {71, 72, 73})
            EXPECT_DOUBLE_EQ(money(id), before[id]) << id;
        // Checked together with the balances: bills kept without their effect on the accounts
        // would leave the two out of step.
        EXPECT_EQ(billCount(), billsBefore);
        EXPECT_EQ(refreshLocal, 0);
        EXPECT_TRUE(detailChanges.isEmpty());
        // The notice for a new bill is held to the same rule as the account notices: it may go out
        // only once the bill is stored.
        EXPECT_EQ(bills, 0);
    }
    // The deposit path has filled in plan, so its id is known here. The deposit's own record is
    // part of the same all-or-nothing write and must be absent too.
    EXPECT_TRUE(SavingTransactionDao().listByPlan(plan.planid).isEmpty());
}
