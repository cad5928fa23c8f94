/*
 * These tests check the budget rules against local data only: the refresh gate's keys and timing,
 * what typed amounts do to a set, and the values that the ring, the total card and the home entry
 * show. The tests of the manage page share one path: onGetData hands BudgetManageLogic a set, an
 * input call edits it, and the test reads back set(), the flags and what the FakeBudgetPage
 * recorded. Sign-in, clock, peak state and stored settings live outside the objects under test, so
 * a test puts them in place before the calls that depend on them.
 */
#include "budget_fixture.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/budget/budget_helper_logic.h"
#include "logic/budget/home_budget_loader_logic.h"
#include "ui/parts/budget/budget_views_logic.h"
#include "utils/app_helper.h"
#include "utils/kv.h"
#include "utils/time_gates.h"
#include "utils/ui_hooks.h"

#include <QtCore/QTimeZone>

namespace budget_logic_test {

// Without a rule the book keeps its default config, and its gate key then has nothing between the
// book id and the period.
Book bookWithRule(qint64 id, const std::optional<QString>& rule) {
    Book b(id, QStringLiteral("u1"));
    if (rule) b.config = BookConfig(rule);
    return b;
}

// Returns -1 when the set has no such budget. That keeps a missing budget apart from one of 0,
// which the last amount case expects as a valid total.
double limitOf(const BudgetSetV2& set, std::optional<qint64> cateId) {
    for (const UserBudget& b : set.budgets) {
        if (!cateId && b.flag == UserBudget::Total) return b.money;
        if (cateId && b.flag == UserBudget::ForCategory && b.cateid == cateId) return b.money;
    }
    return -1;
}

} // namespace budget_logic_test

using namespace budget_logic_test;

// The rule is joined straight to the book id and the period follows after an underscore, so book 7
// with rule m5 in March 2024 gives 7m5_2024,3. Books, rules and periods thus have gates of their
// own.
TEST_F(BudgetTest, GateKeyNamesTheBookItsPeriodRuleAndThePeriod) {
    struct Case {
        Book book;
        DateFilter filter;
        QString key;
    };
    const Case cases[] = {
        {bookWithRule(12, std::nullopt), may2024(), "budget_refresh_12_2024,5"},
        {bookWithRule(7, QStringLiteral("m5")), DateFilter::newMonthFilter({.month = 3, .year = 2024}),
         "budget_refresh_7m5_2024,3"},
        {bookWithRule(-1, std::nullopt), DateFilter::newYearFilter(2024), "budget_refresh_-1_2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HomeBudgetLoader::homeBudgetRefreshKey(c.book, c.filter), c.key);
}

// The type info is the same text that ends the gate keys above: year, comma and unpadded month for
// a month, the year alone for a year.
TEST_F(BudgetTest, PeriodsGiveTheirBudgetTypeAndTypeInfo) {
    EXPECT_EQ(UserBudget::buildTypeByFilter(may2024()), UserBudget::Month);
    EXPECT_EQ(UserBudget::buildTypeInfo(may2024()), QStringLiteral("2024,5"));
    const DateFilter year = DateFilter::newYearFilter(2024);
    EXPECT_EQ(UserBudget::buildTypeByFilter(year), UserBudget::Year);
    EXPECT_EQ(UserBudget::buildTypeInfo(year), QStringLiteral("2024"));
}

// Four hours are 4 * 3600 * 1000 = 14,400,000 ms. The comparison is strict: a stamp aged exactly
// that much still holds, and one more millisecond makes the refresh due.
TEST_F(BudgetTest, GateHoldsFourHoursEightAtPeakAndAStampExactlyThatOldStillHolds) {
    signInLocal();
    const Book book = bookWithRule(12, std::nullopt);
    Clock::setFixed(QDateTime(QDate(2024, 3, 4), QTime(10, 0)));
    // The peak state is reset after the clock is set, so the interval read next belongs to the new
    // time. The December part below repeats this order.
    app_helper::resetNetworkPeakPeriodForTest();
    EXPECT_EQ(HomeBudgetLoader::getBudgetAutoRefreshInterval(), 14'400'000);
    EXPECT_TRUE(HomeBudgetLoader::refreshDue(book, may2024())) << "never fetched";
    // The stamp is stored under the suffix for this book and period, which refreshDue must find
    // again. A different suffix here would leave the gate looking as if it had never been fetched.
    gateStamp(gates::budgets, HomeBudgetLoader::refreshKeySuffix(book, may2024()));
    Clock::advanceMs(14'400'000);
    EXPECT_FALSE(HomeBudgetLoader::refreshDue(book, may2024()));
    Clock::advanceMs(1);
    EXPECT_TRUE(HomeBudgetLoader::refreshDue(book, may2024()));

    Clock::setFixed(QDateTime(QDate(2024, 12, 10), QTime(21, 0)));
    app_helper::resetNetworkPeakPeriodForTest();
    EXPECT_EQ(HomeBudgetLoader::getBudgetAutoRefreshInterval(), 28'800'000);
    // Leaves no peak state from the December evening behind for the tests that run later.
    app_helper::resetNetworkPeakPeriodForTest();
}

// Each case starts from a set of May 2024 and types amounts into the dialogs.
TEST_F(BudgetTest, AmountInputsFollowTheTotalAndCategoryRules) {
    // One row holds the starting set, the action and what is expected after it. An empty
    // expectToast means that no toast at all may appear, and the two defaults describe an accepted
    // edit without a notice.
    struct Case {
        const char* name;
        double total; // < 0: no total
        QList<QPair<Category, double>> cats;
        // The page is passed along because an action may have to answer a notice on it, as the
        // first case does with pressGotIt.
        std::function<void(BudgetManageLogic&, FakeBudgetPage&)> act;
        double expectTotal;
        QList<QPair<qint64, double>> expectCats; // limit -1: no budget of that category
        QString expectToast;
        int expectNotices = 0;
        bool expectUnsaved = true;
    };
    // Category 11 is a child of category 1; the other four have no parent given. The
    // parent-raising case rests on this pair.
    const Category c1 = cate(1), c2 = cate(2), c3 = cate(3), c4 = cate(4), c11 = cate(11, 1);
    const S& s = S::of();
    // The amounts sit on the edges of the rules. Categories of 200 and 150 make 350, so 349.99 is
    // refused and 350 passes. As doubles 0.1 + 0.2 is slightly more than 0.3, so a plain
    // comparison would wrongly refuse a total of 0.30. A child of 80 lifts its parent from 50 to
    // 80 and leaves the total at 500.
    const QList<Case> cases = {
        {"a new category over the total shows the notice once, then the total follows the sum",
         500,
         {{c1, 200}, {c2, 150}},
         [&](BudgetManageLogic& l, FakeBudgetPage& p) {
             // The sum would become 200 + 150 + 300 = 650, over the total of 500, so the edit
             // waits for the notice to be confirmed.
             l.inputCategory(std::nullopt, c3, 0, "300");
             EXPECT_EQ(limitOf(l.set(), 3), -1) << "nothing before Got it";
             p.pressGotIt();
             // With the notice already confirmed, this edit goes through directly and the total
             // grows from 650 to 660. The case still expects a single notice.
             l.inputCategory(std::nullopt, c4, 0, "10");
         },
         660,
         {{1, 200}, {2, 150}, {3, 300}, {4, 10}},
         {},
         1},
        {"a total below the category sum is refused",
         500,
         {{c1, 200}, {c2, 150}},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputTotal("349.99"); },
         500,
         {{1, 200}, {2, 150}},
         s.budget_error_full_must_over_category(),
         0,
         false},
        {"a total of exactly the category sum is accepted",
         500,
         {{c1, 200}, {c2, 150}},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputTotal("350"); },
         350,
         {{1, 200}, {2, 150}},
         {}},
        {"cents add up exactly: 0.10 + 0.20 under a total of 0.30",
         -1,
         {{c1, 0.1}, {c2, 0.2}},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputTotal("0.30"); },
         0.3,
         {{1, 0.1}, {2, 0.2}},
         {}},
        {"a sub-category budget above its parent raises the parent",
         500,
         {{c1, 50}},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputCategory(std::nullopt, cate(11, 1), 0, "80"); },
         500,
         {{1, 80}, {11, 80}},
         {}},
        {"0 for an existing budget removes it",
         500,
         {{c1, 200}, {c2, 150}},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputCategory(*budgetOf(l.set(), 2), cate(2), 150, "0"); },
         500,
         {{1, 200}, {2, -1}},
         {}},
        {"0 for a new budget is refused",
         500,
         {{c1, 200}},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputCategory(std::nullopt, cate(3), 0, "0"); },
         500,
         {{1, 200}, {3, -1}},
         s.budget_error_limit_must_0(),
         0,
         false},
        {"confirming the Edit dialog without typing removes the budget",
         500,
         {{c1, 200}, {c2, 150}},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputCategory(*budgetOf(l.set(), 1), cate(1), 200, ""); },
         500,
         {{1, -1}, {2, 150}},
         {}},
        {"an empty total with category budgets is refused",
         500,
         {{c1, 200}},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputTotal(""); },
         500,
         {{1, 200}},
         s.budget_error_full_must_over_category(),
         0,
         false},
        {"an empty total without category budgets sets a total of 0",
         -1,
         {},
         [](BudgetManageLogic& l, FakeBudgetPage&) { l.inputTotal(""); },
         0,
         {},
         {}},
    };
    // Editing needs a signed-in user; without one the inputs below would change nothing and most
    // cases would fail.
    signInLocal();
    CategoryDao().saveAll({c1, c2, c3, c4, c11});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page and logic per case keep toasts, notices and the unsaved flag from leaking
        // into the next one. The page is declared first so that it outlives the logic, which was
        // given its address.
        FakeBudgetPage page;
        BudgetManageLogic logic(&page, may2024());
        // The last two arguments are finished and fromServer: a completed load from local data. It
        // has to come before the action, which edits the set handed over here.
        logic.onGetData(may2024(), setOf(may2024(), c.total, c.cats), true, false);
        c.act(logic, page);
        EXPECT_DOUBLE_EQ(limitOf(logic.set(), std::nullopt), c.expectTotal);
        // A limit of -1 in expectCats checks that the budget is gone or was never added, since
        // that is what limitOf gives for a missing one.
        for (const auto& [id, limit] : c.expectCats)
            EXPECT_DOUBLE_EQ(limitOf(logic.set(), id), limit) << "category " << id;
        // The whole list is compared, so a second toast or an unexpected one fails the case too.
        EXPECT_EQ(page.toasts, c.expectToast.isEmpty() ? QStringList() : QStringList{c.expectToast});
        EXPECT_EQ(page.notices, c.expectNotices);
        EXPECT_EQ(logic.hasUnsavedChanges(), c.expectUnsaved);
    }
}

TEST_F(BudgetTest, ANewCategoryBudgetTakesTheUseOfItsBillsInThePeriod) {
    signInLocal();
    CategoryDao().saveAll({cate(1), cate(11, 1)});
    // The first two bills count, 12.5 directly and 7.5 through sub-category 11, which gives 20
    // from 2 bills. The third lies three days before May 1 and would push the use to 120 if the
    // period were ignored.
    BillDao().saveAll(
        {spend(1, 12.5, 1, mayDay(3)), spend(2, 7.5, 11, mayDay(9)), spend(3, 100, 1, mayDay(1) - 86400 * 3)}); // April
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    logic.onGetData(may2024(), setOf(may2024(), 500, {}), true, false);
    // The set handed over has no category budgets, so the use checked below can only come from the
    // stored bills at the moment the budget is added.
    logic.inputCategory(std::nullopt, cate(1), 0, "100");
    const UserBudget* b = budgetOf(logic.set(), 1);
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->used, 20) << "sub-category bills count for the parent";
    EXPECT_EQ(b->count, 2);
}

TEST_F(BudgetTest, SignedOutNothingCanBeEditedAndNoRefreshIsOffered) {
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    logic.onGetData(may2024(), setOf(may2024(), 500, {}), true, false);
    EXPECT_FALSE(BudgetManageLogic::canEdit());
    EXPECT_FALSE(logic.showRefreshButton());
    // Signed out, both inputs are dropped silently: the total stays 500, nothing counts as unsaved
    // and no toast explains it.
    logic.inputTotal("800");
    logic.inputCategory(std::nullopt, cate(1), 0, "50");
    EXPECT_DOUBLE_EQ(limitOf(logic.set(), std::nullopt), 500);
    EXPECT_FALSE(logic.hasUnsavedChanges());
    EXPECT_TRUE(page.toasts.isEmpty());

    // The same logic object offers the refresh as soon as the user is signed in, so the sign-in
    // state is read at each call and not kept from construction.
    signInLocal();
    EXPECT_TRUE(logic.showRefreshButton());
    logic.inputTotal("800");
    EXPECT_FALSE(logic.showRefreshButton()) << "not while edits are unsaved";
}

// An all-time filter is neither a month nor a year and falls back to the current month just as no
// filter does. With the clock fixed in August 2025 that is 2025,8.
TEST_F(BudgetTest, OpeningPeriodIsTheGivenMonthOrYearElseTheCurrentMonth) {
    Clock::setFixed(QDateTime(QDate(2025, 8, 14), QTime(9, 0)));
    EXPECT_EQ(BudgetManageLogic::openingPeriod(std::nullopt), DateFilter::newMonthFilter({.month = 8, .year = 2025}));
    EXPECT_EQ(BudgetManageLogic::openingPeriod(DateFilter::newAllFilter()),
              DateFilter::newMonthFilter({.month = 8, .year = 2025}));
    EXPECT_EQ(BudgetManageLogic::openingPeriod(may2024()), may2024());
    EXPECT_EQ(BudgetManageLogic::openingPeriod(DateFilter::newYearFilter(2023)), DateFilter::newYearFilter(2023));
}

TEST_F(BudgetTest, LoadsSetTheirFlagsAndAnswersForAnotherPeriodAreLeftAside) {
    signInLocal();
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    EXPECT_FALSE(logic.loaded());
    // Neither finished nor from the server, yet this first answer is enough to mark the page as
    // loaded and to turn on serverRefresh.
    logic.onGetData(may2024(), setOf(may2024(), 500, {}), false, false);
    EXPECT_TRUE(logic.loaded());
    EXPECT_TRUE(logic.serverRefresh()) << "later pulls ask the server";
    logic.inputTotal("600");
    ASSERT_TRUE(logic.hasUnsavedChanges());

    const DateFilter year = DateFilter::newYearFilter(2024);
    // Changing the period drops the edit and clears serverRefresh at once, but the old set stays
    // in place until the new period's data arrives. Code that reads set() in between must compare
    // its dateFilter with filter().
    logic.changePeriod(year);
    EXPECT_FALSE(logic.hasUnsavedChanges());
    EXPECT_FALSE(logic.serverRefresh());

    // This answer is for May while the page is already on the year. It must neither replace the
    // set nor raise the home refresh counter, even though it comes from the server.
    logic.onGetData(may2024(), setOf(may2024(), 900, {}), true, true);
    EXPECT_EQ(logic.filter(), year);
    EXPECT_EQ(logic.set().dateFilter, may2024()) << "nothing of the year arrived yet";
    EXPECT_DOUBLE_EQ(limitOf(logic.set(), std::nullopt), 600) << "the late May answer is not shown";
    EXPECT_EQ(homeBudgetRefreshProvider().value(), 0);

    logic.onGetData(year, setOf(year, 7000, {}), true, true);
    EXPECT_DOUBLE_EQ(limitOf(logic.set(), std::nullopt), 7000);
    EXPECT_EQ(homeBudgetRefreshProvider().value(), 1) << "a server load reloads the home cards";
}

// The excluded amount is kept in totalFlagBudget of the total budget. A reload without it takes
// over 25 from the set before, while one that brings 40 replaces it.
TEST_F(BudgetTest, AReloadOfTheSamePeriodKeepsTheExcludedAmountItDoesNotCarry) {
    signInLocal();
    FakeBudgetPage page;
    BudgetManageLogic logic(&page, may2024());
    BudgetSetV2 first = setOf(may2024(), 500, {});
    // The dereference is valid because setOf was given a total of 500, so the set has a full
    // budget.
    first.getFullBudget()->totalFlagBudget = 25;
    logic.onGetData(may2024(), first, true, false);
    logic.onGetData(may2024(), setOf(may2024(), 400, {}), true, true);
    EXPECT_DOUBLE_EQ(logic.set().getFullBudget()->totalFlagBudget, 25);
    BudgetSetV2 fresh = setOf(may2024(), 400, {});
    fresh.getFullBudget()->totalFlagBudget = 40;
    logic.onGetData(may2024(), fresh, true, false);
    EXPECT_DOUBLE_EQ(logic.set().getFullBudget()->totalFlagBudget, 40) << "a fresh amount wins";
}

TEST_F(BudgetTest, RingShowsWhatIsLeftOrExceeded) {
    struct Case {
        double used, limit;
        QString label;
        QString amount;
        double drawn;
        int colour;
    };
    const S& s = S::of();
    // The ring draws the share that is left: 30 of 100 leaves 70 and draws 0.7. Using exactly the
    // limit still counts as left, with 0.00 and nothing drawn; only going past it, as 130 of 100
    // does, switches the label and colour and fills the ring. A limit of 0 draws nothing, so no
    // division by zero shows up.
    const Case cases[] = {
        {30, 100, s.common_money_left(), "70", 0.7, 1},        {130, 100, s.budget_money_overflow(), "30", 1.0, 0},
        {50, 0, s.common_money_left(), "50", 0.0, 1},          {100, 100, s.common_money_left(), "0.00", 0.0, 1},
        {29.5, 100, s.common_money_left(), "70.50", 0.705, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        const budget_views::Ring r = budget_views::ringOf(c.used, c.limit);
        EXPECT_EQ(r.label, c.label);
        EXPECT_EQ(r.amount, c.amount);
        // The drawn share is a fraction that binary doubles may not hold exactly, hence the small
        // tolerance.
        EXPECT_NEAR(r.drawn(), c.drawn, 1e-9);
        EXPECT_EQ(r.colourBillType, c.colour);
    }
}

// The categories add up to 200 + 100 = 300. While the total is also 300 the card uses
// totalCateUsed, 40; once the total is 500 it uses the full 90.
TEST_F(BudgetTest, TotalCardCountsOnlyCategorySpendingWhenTheTotalEqualsTheirSum) {
    BudgetSetV2 set = setOf(may2024(), 300, {{cate(1), 200}, {cate(2), 100}});
    // This is a reference into the set, so each change to total is seen by the next fullCardOf
    // call.
    UserBudget& total = *set.getFullBudget();
    total.used = 90;
    total.totalCateUsed = 40;
    EXPECT_DOUBLE_EQ(budget_views::fullCardOf(set).used, 40);
    total.money = 500;
    EXPECT_DOUBLE_EQ(budget_views::fullCardOf(set).used, 90);
    EXPECT_EQ(budget_views::fullCardOf(set).line, ComposedTexts::totalBudgetSpendLine("500.00", "90.00"));

    const budget_views::FullCard none = budget_views::fullCardOf(BudgetSetV2(may2024()));
    EXPECT_FALSE(none.hasTotal);
    EXPECT_EQ(none.line, S::of().budget_not_set());
    EXPECT_DOUBLE_EQ(none.used, 0);
}

// The stored style wins when there is one. Before that the older switch of the book decides: book
// 7 was switched off and gives style 0, book 8 has nothing stored and gives 1.
TEST_F(BudgetTest, EntrySettingsFollowTheStoredStyleOrTheOlderPerBookSwitch) {
    EXPECT_EQ(budget_helper::enableBudgetEntry(7), (BudgetEntrySettings{.style = 0, .type = 0})) << "signed out";
    signInLocal();
    KV::saveUserBool("budget_main_entry_7", false);
    EXPECT_EQ(budget_helper::enableBudgetEntry(7).style, 0);
    EXPECT_EQ(budget_helper::enableBudgetEntry(8).style, 1);

    // From here on the style is stored for all books, so book 8 changes to 0 although its own
    // switch was never touched.
    budget_helper::switchBudgetEntry(0, 2);
    EXPECT_EQ(KV::getUserInt("budget_entry_style"), 0);
    EXPECT_EQ(KV::getUserInt("budget_entry_type"), 2);
    EXPECT_EQ(budget_helper::enableBudgetEntry(8), (BudgetEntrySettings{.style = 0, .type = 2}));
    EXPECT_TRUE(testsupport::services().calls.contains(QStringLiteral("toast:可以在 设置 页面重新开启此模块")));

    // Clears the toast of the first switch, which would otherwise make the two checks below fail.
    testsupport::services().calls.clear();
    // The third argument turns off the toast that hiding the card normally brings.
    budget_helper::switchBudgetEntry(0, 1, false);
    EXPECT_FALSE(testsupport::services().calls.join('|').contains("toast:"));
    budget_helper::switchBudgetEntry(1, 1);
    // Book 7 now shows the card although its older switch is still false, which proves that the
    // stored style goes first.
    EXPECT_EQ(budget_helper::enableBudgetEntry(7), (BudgetEntrySettings{.style = 1, .type = 1}));
    EXPECT_FALSE(testsupport::services().calls.join('|').contains("toast:")) << "showing the card says nothing";
}
