#include "budget_fixture.h"

#include "core/network/api/book_api.h"
#include "core/network/api/budget_api.h"
#include "core/network/api/category_api.h"
#include "database/user_log_dao.h"
#include "logic/budget/budget_helper_logic.h"
#include "logic/budget/home_budget_loader_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/state/home_state_provider.h"
#include "standin_store.h"
#include "support/test_env.h"
#include "ui/budget/budget_manage_presenter.h"
#include "ui/parts/budget/budget_views_logic.h"
#include "utils/time_gates.h"

#include <nlohmann/json.hpp>

namespace budget_presenter_test {

// Every answer of the presenter, in order.
class RecordingView : public BudgetManageView {
public:
    // A missing set is how a failed load is reported, as opposed to a set without budgets.
    struct Data {
        DateFilter filter;
        std::optional<BudgetSetV2> set;
        bool finished = false;
        bool fromServer = false;
    };
    QList<Data> data;
    // The outer optional and the list say different things: a save that clears everything arrives
    // as a present but empty list.
    QList<std::optional<QList<UserBudget>>> saves;
    void onGetData(const DateFilter& f, std::optional<BudgetSetV2> set, bool finished, bool fromServer) override {
        data.append({f, std::move(set), finished, fromServer});
    }
    // Only the returned rows are kept; the filter and the rebuilt set are not needed by the checks
    // here.
    void onSaveFinished(const DateFilter&, std::optional<QList<UserBudget>> list, std::optional<BudgetSetV2>) override {
        saves.append(std::move(list));
    }
};

// Gives -1 both for a missing set and for a set without a total, so tests that must tell them
// apart look at the optional itself.
double totalOf(const std::optional<BudgetSetV2>& set) {
    const UserBudget* t = set ? set->getFullBudget() : nullptr;
    return t ? t->money : -1;
}

// Type and type info are derived from the same filter, so the row always fits its period. Tests
// that store such a row locally fill in budgetId and userid first.
UserBudget serverTotal(const DateFilter& f, double money) {
    UserBudget b(-1, UserBudget::Total, UserBudget::buildTypeByFilter(f), UserBudget::buildTypeInfo(f), {}, money);
    return b;
}

// The category id is set afterwards because this constructor call does not carry it.
UserBudget serverCategory(const DateFilter& f, qint64 cateId, double money) {
    UserBudget b(-1, UserBudget::ForCategory, UserBudget::buildTypeByFilter(f), UserBudget::buildTypeInfo(f), {},
                 money);
    b.cateid = cateId;
    return b;
}

} // namespace budget_presenter_test

using namespace budget_presenter_test;

class BudgetServerTest : public BudgetTest {
protected:
    // Budgets of the period on the stand-in, as another device of the user saved them.
    void putOnServer(const DateFilter& f, const QList<UserBudget>& list, qint64 bookId = -1) {
        const APIResult r = run(BudgetAPI().submit(uid, bookId, f, std::nullopt, list));
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on and report follow-up failures.
        ASSERT_TRUE(r.isSuccess());
    }
    QList<UserBudget> localOf(const DateFilter& f) {
        // Reads by the current uid and the current book, so the result depends on who is signed in
        // when it is called.
        return UserBudgetDao().listByDateFilter(uid, BookManager::instance().currentBook(), f);
    }
    testsupport::StandinSession standin;
};

TEST_F(BudgetServerTest, AnExpiredGateHandsTheLocalSetFirstThenTheServersAnswer) {
    signInAtStandin(standin);
    // The local total of 100 and the server's 300 differ on purpose, so each answer below shows
    // where it came from.
    UserBudget local = serverTotal(may2024(), 100);
    local.budgetId = 1;
    local.userid = uid;
    UserBudgetDao().saveBudgetList(-1, may2024(), {local});
    putOnServer(may2024(), {serverTotal(may2024(), 300)});

    RecordingView view;
    auto presenter = std::make_shared<BudgetManagePresenterImpl>(&view);
    // No stamp exists yet, so the gate is open and the view is called twice: at once with the
    // local rows, marked unfinished, then with the server's.
    run(presenter->refreshAuto(may2024(), BookManager::instance().currentBook()));
    ASSERT_EQ(view.data.size(), 2);
    EXPECT_FALSE(view.data[0].finished);
    EXPECT_FALSE(view.data[0].fromServer);
    EXPECT_DOUBLE_EQ(totalOf(view.data[0].set), 100);
    EXPECT_TRUE(view.data[1].finished);
    EXPECT_TRUE(view.data[1].fromServer);
    EXPECT_DOUBLE_EQ(totalOf(view.data[1].set), 300);
    // Builds a set afresh from the stored rows, which shows that the answer reached the database
    // and not just the view.
    EXPECT_DOUBLE_EQ(totalOf(BudgetSetV2(may2024()).refresh(localOf(may2024()))), 300) << "the answer was stored";

    view.data.clear();
    // The first load stamped the gate, so this one ends with the local set alone, now marked
    // finished, and the request count stays at 1.
    run(presenter->refreshAuto(may2024(), BookManager::instance().currentBook()));
    ASSERT_EQ(view.data.size(), 1) << "the gate is closed now";
    EXPECT_TRUE(view.data[0].finished);
    EXPECT_EQ(standin.server().arrivedCount("budget/list"), 1);
}

TEST_F(BudgetServerTest, AFailedListHandsNothingAndLeavesTheGateOpen) {
    signInAtStandin(standin);
    // The failure applies to the next request for this path only.
    standin.server().failNext({.path = "budget/list", .ec = 500, .em = "busy"});
    RecordingView view;
    auto presenter = std::make_shared<BudgetManagePresenterImpl>(&view);
    // A refresh by the user hands over no local set first, so the failed answer is the only call.
    // It must not stamp the gate, or the next automatic refresh would skip the server after a load
    // that brought nothing.
    run(presenter->refreshByUser(may2024()));
    ASSERT_EQ(view.data.size(), 1);
    EXPECT_FALSE(view.data[0].set);
    EXPECT_TRUE(presenter->needRefreshFromAPI(may2024(), BookManager::instance().currentBook()));
}

TEST_F(BudgetServerTest, ANewTotalCountsWhatThePeriodSpentBeforeItIsSaved) {
    signInAtStandin(standin);
    CategoryDao().saveAll({cate(9001), cate(9002)});
    // The two bills add up to 800 + 8.5 = 808.5 and belong to the signed-in uid.
    BillDao().saveAll({spend(1, 800, 9001, mayDay(4), uid), spend(2, 8.5, 9002, mayDay(8), uid)});
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    // The set starts without a total, so the use shown later must be worked out when the total is
    // typed.
    logic.onGetData(may2024(), BudgetSetV2(may2024()), true, false);
    logic.inputTotal("2000");
    const budget_views::FullCard card = budget_views::fullCardOf(logic.set());
    EXPECT_DOUBLE_EQ(card.limit, 2000);
    EXPECT_DOUBLE_EQ(card.used, 808.5) << "the preview counts what was spent";
    // 2000 - 808.5 leaves 1191.50. Commas are removed first, so the check does not depend on digit
    // grouping.
    EXPECT_EQ(budget_views::ringOf(card.used, card.limit).amount.remove(u','), "1191.50");
    logic.inputTotal("2500");
    EXPECT_DOUBLE_EQ(budget_views::fullCardOf(logic.set()).used, 808.5) << "a changed total keeps its use";
}

TEST_F(BudgetServerTest, SaveSendsTheWholeSetInOrderThenShowsTheStoredRowsWithTheirUse) {
    signInAtStandin(standin);
    CategoryDao().saveAll({cate(9001), cate(9011, 9001), cate(9002)});
    // The bill of 30 belongs to the sub-category 9011 and has to show up in the use of its parent
    // 9001 after the save.
    BillDao().saveAll({spend(1, 30, 9011, mayDay(4), uid), spend(2, 12, 9002, mayDay(8), uid)});
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    logic.onGetData(may2024(), BudgetSetV2(may2024()), true, false);
    // The amounts fit together, the categories below the total and the child's 50 below its
    // parent's 200, so no input raises another budget. The order of entry is what the request is
    // checked for below.
    logic.inputTotal("500");
    logic.inputCategory(std::nullopt, cate(9002), 0, "100");
    logic.inputCategory(std::nullopt, cate(9001), 0, "200");
    logic.inputCategory(std::nullopt, cate(9011, 9001), 0, "50");
    ASSERT_TRUE(logic.hasUnsavedChanges());

    run(logic.startSave());
    const auto req = standin.server().lastRequest("budget/submitv2");
    ASSERT_TRUE(req);
    EXPECT_EQ(nlohmann::json::parse(*req->field("flts")), nlohmann::json({{"month", "2024,5"}}));
    // The ordered variant keeps the keys as they were sent; the plain json type sorts them by
    // name, which would hide a change in their order.
    const nlohmann::ordered_json sent = nlohmann::ordered_json::parse(*req->field("changelist"));
    ASSERT_EQ(sent.size(), 4u);
    QList<qint64> order;
    for (const auto& b : sent) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : b.items())
            keys.push_back(k);
        EXPECT_EQ(keys, (std::vector<std::string>{"budgetid", "userid", "bookid", "type", "typeinfo", "flag", "cateid",
                                                  "money", "createtime"}));
        // The total has no category and is sent with a null cateid, written as -1 here so that the
        // order can be compared as numbers.
        order << (b["cateid"].is_null() ? -1 : b["cateid"].get<qint64>());
    }
    // Total first, then the categories as they were entered: 9002 stays before 9001 although its
    // id is higher.
    EXPECT_EQ(order, (QList<qint64>{-1, 9002, 9001, 9011}));

    EXPECT_FALSE(logic.saving());
    EXPECT_FALSE(logic.hasUnsavedChanges()) << "Save disappears";
    // A stored save raises the home refresh counter, as a server load does.
    EXPECT_EQ(homeBudgetRefreshProvider().value(), 1);
    EXPECT_EQ(localOf(may2024()).size(), 4) << "the answer replaced the local rows";
    const UserBudget* parent = budgetOf(logic.set(), 9001);
    ASSERT_TRUE(parent);
    EXPECT_TRUE(parent->budgetId.has_value()) << "the server's ids";
    EXPECT_DOUBLE_EQ(parent->used, 30) << "the use is read from the local bills, not the raw answer";
    EXPECT_DOUBLE_EQ(budgetOf(logic.set(), 9002)->used, 12);
}

TEST_F(BudgetServerTest, ARefusedSaveKeepsTheEditsAndAnEmptyAnswerLogsTheClearing) {
    signInAtStandin(standin);
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    logic.onGetData(may2024(), BudgetSetV2(may2024()), true, false);
    logic.inputTotal("500");
    // The save is refused once. The edit must survive with its total of 500, and no row may reach
    // the local store, so the user can press Save again.
    standin.server().failNext({.path = "budget/submitv2", .ec = 30404, .em = "Book not found"});
    run(logic.startSave());
    EXPECT_FALSE(logic.saving());
    EXPECT_TRUE(logic.hasUnsavedChanges());
    EXPECT_DOUBLE_EQ(logic.totalLimit(), 500);
    EXPECT_TRUE(localOf(may2024()).isEmpty());

    RecordingView view;
    auto presenter = std::make_shared<BudgetManagePresenterImpl>(&view);
    // Saving a set without budgets succeeds and clears the period. The presenter reports an empty
    // list and writes one ClearBudget log entry that names the period.
    run(presenter->saveBudget(BudgetSetV2(may2024()), may2024()));
    ASSERT_EQ(view.saves.size(), 1);
    ASSERT_TRUE(view.saves[0]);
    EXPECT_TRUE(view.saves[0]->isEmpty());
    const QList<UserLog> logs = UserLogDao().listAll({QStringLiteral("tag")}, {QStringLiteral("ClearBudget")}, {});
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].message.contains(QStringLiteral("date=2024,5")));

    // The empty answer is given to the logic directly while it holds an edit of 500. It does not
    // count as a confirmation of that edit, so both the amount and the unsaved flag stay.
    logic.onSaveFinished(may2024(), QList<UserBudget>{}, BudgetSetV2(may2024()));
    EXPECT_TRUE(logic.hasUnsavedChanges()) << "an empty answer keeps Save";
    EXPECT_DOUBLE_EQ(logic.totalLimit(), 500);
}

TEST_F(BudgetServerTest, SwitchingToTheYearDropsTheEditsAndLateMayAnswersOnlyStoreTheirRows) {
    signInAtStandin(standin);
    const DateFilter year = DateFilter::newYearFilter(2024);
    // May has 900 on the server, 600 typed on the page, and the year has 7000. The three amounts
    // tell the late answers apart at the end.
    putOnServer(may2024(), {serverTotal(may2024(), 900)});
    putOnServer(year, {serverTotal(year, 7000)});
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    logic.onGetData(may2024(), BudgetSetV2(may2024()), true, false);
    logic.inputTotal("600");

    standin.server().failNext({.path = "budget/list", .delayMs = 600});
    // A QCoro task starts running when it is called, so the list is already on its way here
    // although nothing waits for it yet.
    QCoro::Task<void> lateList = logic.refreshFromServer();
    standin.server().failNext({.path = "budget/submitv2", .delayMs = 600});
    // The save must start before the period changes, because changePeriod drops the edit of 600
    // that it sends.
    QCoro::Task<void> lateSave = logic.startSave();
    logic.changePeriod(year);
    EXPECT_FALSE(logic.hasUnsavedChanges()) << "the edits are dropped";
    run(logic.doRefresh());
    // Both May tasks are run to their end after the year has loaded, and only then is the page
    // checked. The tasks are moved because they cannot be copied.
    run(std::move(lateList));
    run(std::move(lateSave));

    EXPECT_EQ(logic.filter(), year);
    EXPECT_EQ(logic.set().dateFilter, year);
    EXPECT_DOUBLE_EQ(logic.totalLimit(), 7000);
    EXPECT_FALSE(logic.hasUnsavedChanges());
    EXPECT_FALSE(logic.saving());
    // The local total is 600 and not the 900 from before the save, so the late list did not
    // overwrite the saved rows either.
    EXPECT_DOUBLE_EQ(totalOf(BudgetSetV2(may2024()).refresh(localOf(may2024()))), 600) << "May's saved rows are stored";
}

// A list asked for before this device's save stored its rows would put the older rows back.
TEST_F(BudgetServerTest, AListOnItsWayWhileASaveIsStoredIsAskedAgainAndKeepsTheSave) {
    signInAtStandin(standin);
    putOnServer(may2024(), {serverTotal(may2024(), 900)});
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    logic.onGetData(may2024(), BudgetSetV2(may2024()), true, false);
    logic.inputTotal("600");

    // Empties the request log so that the counts below start from 0.
    standin.server().clearRequests();
    standin.server().failNext({.path = "budget/list", .delayMs = 400});
    QCoro::Task<void> lateList = logic.refreshFromServer();
    // The save may start only after the list request has reached the server. Otherwise the list
    // could be asked for after the save, and the two would not cross.
    ASSERT_TRUE(testenv::waitUntil([&] { return standin.server().arrivedCount("budget/list") == 1; }));
    run(logic.startSave());
    run(std::move(lateList));

    // One request is the list that was under way, the other the repeat made because a save was
    // stored in the meantime.
    EXPECT_EQ(standin.server().arrivedCount("budget/list"), 2) << "the list that crossed the save is asked again";
    EXPECT_DOUBLE_EQ(totalOf(BudgetSetV2(may2024()).refresh(localOf(may2024()))), 600);
    EXPECT_DOUBLE_EQ(logic.totalLimit(), 600);
}

TEST_F(BudgetServerTest, MembersShareABooksBudgetsWhileTheBuiltInBookStaysPerUser) {
    const QString owner = signInAtStandin(standin, "owner@example.com");
    const auto book = run(BookAPI().submit(owner, BookAPI::buildSubmitValues("Home", std::nullopt, std::nullopt,
                                                                             std::nullopt, std::nullopt)))
                          .dataAs<Book>();
    ASSERT_TRUE(book);
    // The shared book gets 800 and the built-in book, whose id is -1, gets 50. The member below
    // must see the first and not the second.
    putOnServer(may2024(), {serverTotal(may2024(), 800)}, book->bookid);
    putOnServer(may2024(), {serverTotal(may2024(), 50)});

    const QString member = signInAtStandin(standin, "member@example.com");
    // The membership is written straight into the server's store, so the test needs no invitation
    // step.
    standin.server().store().run("INSERT INTO book_members(bookid, uid, name, avatar) VALUES(?,?,?,?)",
                                 {book->bookid, member.toStdString(), "Bo", ""});
    const auto shared =
        run(BudgetAPI().list(member, book->bookid, may2024(), std::nullopt)).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(shared);
    ASSERT_EQ(shared->size(), 1);
    EXPECT_DOUBLE_EQ(shared->first().money, 800);
    // The id -1 is the same for both users, so it cannot tell their books apart; the server also
    // has to go by the user. If it did not, the owner's 50 would come back here.
    const auto own = run(BudgetAPI().list(member, -1, may2024(), std::nullopt)).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isEmpty()) << "the owner's built-in book is not the member's";
}

TEST_F(BudgetServerTest, AMonthNeverSavedStartsAsACopyOfTheLatestEarlierMonth) {
    signInAtStandin(standin);
    const DateFilter march = DateFilter::newMonthFilter({.month = 3, .year = 2024});
    const DateFilter june = DateFilter::newMonthFilter({.month = 6, .year = 2024});
    // March and May hold different amounts, 100 and 500, so the copy shows which month it was
    // taken from.
    putOnServer(march, {serverTotal(march, 100)});
    putOnServer(may2024(), {serverTotal(may2024(), 500), serverCategory(may2024(), 9001, 120)});

    const auto first = run(BudgetAPI().list(uid, -1, june, std::nullopt)).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2);
    EXPECT_DOUBLE_EQ(first->at(0).money, 500);
    // The copied rows carry the type info of June, not that of the month they came from.
    EXPECT_EQ(first->at(0).typeinfo, QStringLiteral("2024,6"));
    // A second list must return the same rows. New ids would mean that the copy is made again for
    // each request.
    const auto again = run(BudgetAPI().list(uid, -1, june, std::nullopt)).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->at(0).budgetId, first->at(0).budgetId) << "the copy is stored once";
    // A year without budgets stays empty, although months of that year have some.
    const auto year =
        run(BudgetAPI().list(uid, -1, DateFilter::newYearFilter(2024), std::nullopt)).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(year);
    EXPECT_TRUE(year->isEmpty()) << "years are never copied";
}

TEST_F(BudgetServerTest, CategoryBudgetsArriveWithTheirCategory) {
    signInAtStandin(standin);
    const auto tree = run(CategoryAPI().list(uid, -1, 0)).dataAs<QList<Category>>();
    ASSERT_TRUE(tree && !tree->isEmpty());
    // A reference into tree, which lives until the end of the test. The category comes from the
    // server's own list, so the server can resolve the id in the budget.
    const Category& food = tree->first();
    putOnServer(may2024(), {serverTotal(may2024(), 500), serverCategory(may2024(), *food.id, 120)});
    const auto list = run(BudgetAPI().list(uid, -1, may2024(), std::nullopt)).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    // The total comes first and the category budget second, so index 1 is the row that must bring
    // its category along.
    ASSERT_TRUE(list->at(1).category);
    EXPECT_EQ(list->at(1).category->name, food.name);
    EXPECT_EQ(list->at(1).category->id, food.id);
}

// Prepares the providers behind the home cards. Their values live outside the fixture, so SetUp
// and TearDown put back those that would otherwise carry over from one test to the next.
class HomeBudgetServerTest : public BudgetServerTest {
protected:
    void SetUp() override {
        BudgetServerTest::SetUp();
        installHomeBudgetProviders();
        // Fixes today at May 15, 2024, which makes may2024() the current month in the home tests.
        Clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        homeBudgetTempSettingProvider().set(std::nullopt);
    }
    void TearDown() override {
        // Puts the home period back to a month filter, since a test may have left it on a year or
        // another month. This comes before the base class tears down.
        home_providers::homeTimeProvider().set(DateFilter::newMonthFilter());
        BudgetServerTest::TearDown();
    }
    void storeLocal(const DateFilter& f, double money) {
        UserBudget b = serverTotal(f, money);
        // The amount also serves as the id, so rows stored with different amounts get different
        // ids.
        b.budgetId = qint64(money);
        b.userid = uid;
        UserBudgetDao().saveBudgetList(-1, f, {b});
    }
    // Gives -1 as long as the home provider holds no set or one without a total.
    static double shownTotal() { return totalOf(homeBudgetDataProvider().value()); }
};

TEST_F(HomeBudgetServerTest, TheServerIsAskedForTheHomePeriodWhileTheRulesShowAnother) {
    signInAtStandin(standin);
    const DateFilter year = DateFilter::newYearFilter(2024);
    storeLocal(year, 100);
    storeLocal(may2024(), 500);
    putOnServer(year, {serverTotal(year, 900)});
    // Sets style 1 and type 1 without a toast. This setting makes the card show the month although
    // the home period is a year.
    budget_helper::switchBudgetEntry(1, 1, false);
    home_providers::homeTimeProvider().set(year);
    // Runs after the entry setting and the home period are in place, so that it works from both,
    // and before load().
    recomputeHomeBudgetEnable();

    run(home_budget_entry::load());
    ASSERT_TRUE(homeBudgetDataProvider().value());
    EXPECT_EQ(homeBudgetDataProvider().value()->dateFilter, may2024()) << "month first shows this month";
    EXPECT_DOUBLE_EQ(shownTotal(), 500);
    // There is one request, and it is for the year: the year's local 100 becomes 900 while the May
    // set on show keeps its 500.
    EXPECT_EQ(standin.server().arrivedCount("budget/list"), 1);
    EXPECT_DOUBLE_EQ(totalOf(BudgetSetV2(year).refresh(localOf(year))), 900) << "the year's rows were replaced";
}

TEST_F(HomeBudgetServerTest, ARefusedListKeepsTheLocalSetAndTheNextLoadAsksAgain) {
    signInAtStandin(standin);
    storeLocal(may2024(), 500);
    putOnServer(may2024(), {serverTotal(may2024(), 800)});
    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable();
    standin.server().failNext({.path = "budget/list", .ec = 500, .em = "busy"});

    // The refused answer leaves the local 500 on show and does not stamp the gate. The second load
    // therefore asks again and gets 800, and the third finds the gate stamped and sends nothing.
    run(home_budget_entry::load());
    EXPECT_DOUBLE_EQ(shownTotal(), 500);
    run(home_budget_entry::load());
    EXPECT_EQ(standin.server().arrivedCount("budget/list"), 2);
    EXPECT_DOUBLE_EQ(shownTotal(), 800);
    run(home_budget_entry::load());
    EXPECT_EQ(standin.server().arrivedCount("budget/list"), 2) << "the gate holds after an answer";
}

TEST_F(HomeBudgetServerTest, ALateAnswerOfAnOlderPeriodNeverReplacesTheNewerSet) {
    signInAtStandin(standin);
    const DateFilter april = DateFilter::newMonthFilter({.month = 4, .year = 2024});
    storeLocal(april, 40);
    putOnServer(may2024(), {serverTotal(may2024(), 800)});
    // April's gate is stamped in advance, so its load uses only the local rows. The single request
    // counted at the end is then May's.
    gateStamp(gates::budgets, HomeBudgetLoader::refreshKeySuffix(BookManager::instance().currentBook(), april));
    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable();
    standin.server().failNext({.path = "budget/list", .delayMs = 300});

    // This load starts while the home period is May and waits for the delayed answer. The period
    // is changed to April under it before it ends.
    QCoro::Task<void> older = home_budget_entry::load();
    home_providers::homeTimeProvider().set(april);
    run(home_budget_entry::load());
    EXPECT_DOUBLE_EQ(shownTotal(), 40);
    // Lets the older load finish last. Its answer has to be checked against the period now on show
    // before it is published, or May's 800 would replace April's 40.
    run(std::move(older));
    EXPECT_EQ(standin.server().arrivedCount("budget/list"), 1);
    EXPECT_EQ(homeBudgetDataProvider().value()->dateFilter, april);
    EXPECT_DOUBLE_EQ(shownTotal(), 40) << "May's answer came last and stays out";
}
