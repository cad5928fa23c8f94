/*
 * Tests which period's budgets the home card shows and what makes the card load again. The period
 * rules are checked twice: through the loader with budgets stored in the database, and directly
 * through pick with a query that notes what it is asked. The later tests work on shared providers,
 * where the stored settings or a temporary preview decide the enabled style and type, and a
 * refresh mark tells the cards to reload. The clock stands at 15 May 2024, so "this month" and
 * "this year" are May 2024 and 2024.
 */
#include "budget_fixture.h"
#include "logic/budget/budget_helper_logic.h"
#include "logic/budget/home_budget_loader_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/budget/home_budget_rules_logic.h"
#include "logic/state/home_state_provider.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QDateTime>

namespace home_budget_rules_test_impl {

DateFilter month(int y, int m) { return DateFilter::newMonthFilter({.month = m, .year = y}); }
DateFilter year(int y) { return DateFilter::newYearFilter(y); }
// The range lies wholly inside May 2024, where the cases also store month and year budgets, so an
// empty result proves that a range is not widened to either.
DateFilter range() {
    return DateFilter().setTimeRangeFilter(QDateTime(QDate(2024, 5, 2), QTime(0, 0)),
                                           QDateTime(QDate(2024, 5, 20), QTime(0, 0)));
}

class HomeBudgetRules : public BudgetTest {
protected:
    // The providers are shared by the tests, so a preview or a loaded set from an earlier one is
    // cleared here. The clock is fixed before the test sets a home period or loads anything that
    // depends on today.
    void SetUp() override {
        BudgetTest::SetUp();
        installHomeBudgetProviders();
        Clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        homeBudgetTempSettingProvider().set(std::nullopt);
        homeBudgetDataProvider().update([](auto& v) { v.reset(); });
    }
    void TearDown() override {
        homeBudgetTempSettingProvider().set(std::nullopt);
        // The home period is put back to the default month before the base fixture goes, so the
        // next test does not start on this one's period.
        home_providers::homeTimeProvider().set(DateFilter::newMonthFilter());
        BudgetTest::TearDown();
    }
    // A stored total budget of the period.
    static void putTotal(const DateFilter& f, double money) {
        UserBudget b(-1, UserBudget::Total, UserBudget::buildTypeByFilter(f), UserBudget::buildTypeInfo(f),
                     QStringLiteral("u1"), money);
        // The id is taken from the amount, so two budgets in one case need different whole amounts
        // to stay apart.
        b.budgetId = qint64(money);
        b.createtime = 1;
        UserBudgetDao().saveBudgetList(-1, f, {b});
    }
    // Gives -1 when the set has no total, which keeps a missing budget apart from a stored limit
    // of 0.
    static double totalOf(const BudgetSetV2& set) {
        const UserBudget* t = set.getFullBudget();
        return t ? t->money : -1;
    }
};

TEST_F(HomeBudgetRules, TheDataTypePicksThePeriodOfTheShownSet) {
    signInLocal();
    struct Case {
        const char* what;
        QList<QPair<DateFilter, double>> stored;
        DateFilter home;
        // 0 is the default rule, 1 puts the month first, 2 puts the year first. No value leaves
        // the home period as it is, and another number, such as 7, gives an empty set.
        std::optional<int> type;
        DateFilter shownPeriod;
        double total; // -1: an empty set
    };
    // The default rule looks further only when the home period covers today: May 2024 falls back
    // to the year 2024, but March 2024 stays empty although the same year has a budget. Year first
    // is stronger, and shows 2024 for March even when March has its own 30.
    const QList<Case> cases = {
        {"default, this month without its own: the year", {{year(2024), 1200}}, month(2024, 5), 0, year(2024), 1200},
        {"default, a past month without its own: empty", {{year(2024), 1200}}, month(2024, 3), 0, month(2024, 3), -1},
        {"default, this month with its own",
         {{year(2024), 1200}, {month(2024, 5), 500}},
         month(2024, 5),
         0,
         month(2024, 5),
         500},
        {"default, this year without its own: the month", {{month(2024, 5), 500}}, year(2024), 0, month(2024, 5), 500},
        {"default, this year with nothing", {}, year(2024), 0, year(2024), -1},
        {"default, all time: the year first",
         {{year(2024), 1200}, {month(2024, 5), 500}},
         DateFilter(),
         0,
         year(2024),
         1200},
        {"default, all time without a year: the month", {{month(2024, 5), 500}}, DateFilter(), 0, month(2024, 5), 500},
        {"month first, this year: this month",
         {{year(2024), 1200}, {month(2024, 5), 500}},
         year(2024),
         1,
         month(2024, 5),
         500},
        {"month first, another year: that year", {{year(2023), 900}}, year(2023), 1, year(2023), 900},
        {"month first, a month: that month even empty", {{year(2024), 1200}}, month(2024, 5), 1, month(2024, 5), -1},
        {"month first, all time: this month",
         {{year(2024), 1200}, {month(2024, 5), 500}},
         DateFilter(),
         1,
         month(2024, 5),
         500},
        {"year first, a month: its year",
         {{year(2024), 1200}, {month(2024, 3), 30}},
         month(2024, 3),
         2,
         year(2024),
         1200},
        {"year first, all time: this year", {{year(2024), 1200}}, DateFilter(), 2, year(2024), 1200},
        {"month first, a range: empty", {{year(2024), 1200}, {month(2024, 5), 500}}, range(), 1, range(), -1},
        {"year first, a range: empty", {{year(2024), 1200}}, range(), 2, range(), -1},
        {"no type: the period as it is", {{year(2024), 1200}}, month(2024, 5), std::nullopt, month(2024, 5), -1},
        {"an unknown type: empty", {{month(2024, 5), 500}}, month(2024, 5), 7, month(2024, 5), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserBudgetDao dao;
        // Saving an empty list clears what the previous case left. These four are all the periods
        // the table stores into, so a new case with another stored period needs it added here.
        for (const DateFilter& f : {year(2023), year(2024), month(2024, 3), month(2024, 5)})
            dao.saveBudgetList(-1, f, {});
        for (const auto& [f, money] : c.stored)
            putTotal(f, money);
        // The type is passed in as an option, so the cases need no stored card settings.
        const BudgetSetV2 set =
            HomeBudgetLoader::loadFromDB(c.home, BookManager::instance().currentBook(), {.budgetSettingType = c.type});
        // Period and total are both needed: an empty set still carries a period, and -1 alone
        // could not tell an empty March from an empty year.
        EXPECT_EQ(set.dateFilter, c.shownPeriod);
        EXPECT_EQ(totalOf(set), c.total);
    }
}

TEST_F(HomeBudgetRules, RangesAndUnknownTypesAskNothingAndDefaultAsksNoMoreThanItNeeds) {
    QList<DateFilter> asked;
    // The query notes the period and answers with nothing, so pick never finds a budget to stop at
    // and goes through its whole list of fallbacks.
    const home_budget_rules::Query query = [&](const DateFilter& f) {
        asked << f;
        return QList<UserBudget>{};
    };
    const QDate today(2024, 5, 15);
    for (int type : {1, 2}) {
        // Cleared before the call, so the check sees the questions of this type alone.
        asked.clear();
        home_budget_rules::pick(range(), type, today, query);
        EXPECT_TRUE(asked.isEmpty()) << type;
    }
    asked.clear();
    home_budget_rules::pick(month(2024, 5), 9, today, query);
    EXPECT_TRUE(asked.isEmpty());
    asked.clear();
    home_budget_rules::pick(month(2024, 2), 0, today, query);
    EXPECT_EQ(asked, QList<DateFilter>{month(2024, 2)}) << "a past month is not widened";
    asked.clear();
    home_budget_rules::pick(DateFilter(), 0, today, query);
    // All time asks for its own budgets first, then this year, then this month. The order matters,
    // since with both stored the year's set is the one shown.
    EXPECT_EQ(asked, (QList<DateFilter>{DateFilter(), year(2024), month(2024, 5)}));
}

TEST_F(HomeBudgetRules, CardLoadsFollowTheSettingsAndSignedOutLoadsNothing) {
    home_providers::homeTimeProvider().set(month(2024, 5));
    recomputeHomeBudgetEnable();
    EXPECT_EQ(homeBudgetEnableProvider().value().style, 0) << "signed out";
    // Loading while the style is 0 must finish without putting a set in the provider.
    run(home_budget_entry::load());
    EXPECT_FALSE(homeBudgetDataProvider().value().has_value());

    signInLocal();
    putTotal(year(2024), 1200);
    // The gate is stamped under the loader's own key for the book and the home month, May,
    // although the year's set is the one that ends up shown. The load then works from the budget
    // stored just above.
    gateStamp(gates::budgets,
              HomeBudgetLoader::refreshKeySuffix(BookManager::instance().currentBook(), month(2024, 5)));
    recomputeHomeBudgetEnable();
    run(home_budget_entry::load());
    ASSERT_TRUE(homeBudgetDataProvider().value().has_value());
    EXPECT_EQ(homeBudgetDataProvider().value()->dateFilter, year(2024)) << "default: the year's set";

    // The older per-book switch holds until a style is stored.
    KV::saveUserBool(QStringLiteral("budget_main_entry_-1"), false);
    // No direct recompute here: the installed providers take up the changed setting on the book
    // switch event.
    send(events::bookSwitch);
    EXPECT_EQ(homeBudgetEnableProvider().value().style, 0);
    run(home_budget_entry::load());
    // Turning the card off also removes the year's set loaded before, so a hidden card keeps no
    // old figures.
    EXPECT_FALSE(homeBudgetDataProvider().value().has_value());
    // Stores style 1 and type 1. The older switch is still false at this point, so the card coming
    // back shows that a stored style outranks it.
    budget_helper::switchBudgetEntry(1, 1, false);
    send(events::bookSwitch);
    EXPECT_EQ(homeBudgetEnableProvider().value(), (BudgetEntrySettings{.style = 1, .type = 1}));
    run(home_budget_entry::load());
    ASSERT_TRUE(homeBudgetDataProvider().value().has_value());
    // May has no budget of its own, so the set is present but without a total; the period is what
    // shows that the month-first rule was used.
    EXPECT_EQ(homeBudgetDataProvider().value()->dateFilter, month(2024, 5)) << "month first";
}

TEST_F(HomeBudgetRules, APreviewReloadsTheCardsAndConfirmOrDismissDropsIt) {
    signInLocal();
    budget_helper::switchBudgetEntry(1, 0, false);
    recomputeHomeBudgetEnable();
    // Taken after the recompute, so the later comparison measures the preview alone.
    const qint64 before = homeBudgetRefreshProvider().value();

    // Setting the temporary provider is enough: the enabled settings follow at once and hide the
    // stored type 0 for as long as the preview is there.
    homeBudgetTempSettingProvider().set(BudgetEntrySettings{.style = 1, .type = 2});
    EXPECT_EQ(homeBudgetEnableProvider().value(), (BudgetEntrySettings{.style = 1, .type = 2}));
    const qint64 previewed = homeBudgetRefreshProvider().value();
    EXPECT_GT(previewed, before) << "the cards reload with the preview";
    EXPECT_EQ(KV::getUserInt(QStringLiteral("budget_entry_type")), 0) << "a preview stores nothing";

    // Dismissing the sheet: the stored settings come back.
    homeBudgetTempSettingProvider().set(std::nullopt);
    EXPECT_EQ(homeBudgetEnableProvider().value(), (BudgetEntrySettings{.style = 1, .type = 0}));
    // The clock is fixed, so a mark made from the time alone would repeat the last one and the
    // cards would miss the change.
    EXPECT_GT(homeBudgetRefreshProvider().value(), previewed) << "same clock, still a new mark";

    homeBudgetTempSettingProvider().set(BudgetEntrySettings{.style = 0, .type = 0});
    // Confirming stores the settings and drops the preview itself, so the caller does not have to
    // clear it. Here it also hides the card with style 0, and a toast tells the user that the
    // settings page can turn it on again.
    confirmHomeBudgetEntry({.style = 0, .type = 0});
    EXPECT_FALSE(homeBudgetTempSettingProvider().value().has_value());
    EXPECT_EQ(KV::getUserInt(QStringLiteral("budget_entry_style")), 0);
    EXPECT_EQ(homeBudgetEnableProvider().value().style, 0);
    EXPECT_TRUE(testsupport::services().calls.contains(QStringLiteral("toast:可以在 设置 页面重新开启此模块")));
}

TEST_F(HomeBudgetRules, ANewHomePeriodReloadsTheCards) {
    signInLocal();
    home_providers::homeTimeProvider().set(month(2024, 5));
    const qint64 before = homeBudgetRefreshProvider().value();
    home_providers::homeTimeProvider().set(month(2024, 4));
    // The mark is at least the current time, and it must also pass the previous mark, which may
    // already hold that same fixed time.
    EXPECT_GE(homeBudgetRefreshProvider().value(), Clock::nowMs());
    EXPECT_GT(homeBudgetRefreshProvider().value(), before);
}

} // namespace home_budget_rules_test_impl

using namespace home_budget_rules_test_impl;
