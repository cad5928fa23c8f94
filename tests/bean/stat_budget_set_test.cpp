/*
 * Feeds lists of budgets to BudgetSetV2 and checks the flat list it makes of them: the total
 * first, then each parent category followed by its sub-budgets, then budgets whose parent has
 * none. Limits are raised on the way, so that a parent covers its subs and the total covers the
 * categories. The tests enter through refresh, which replaces the earlier content, or change a set
 * with addCategory and addFull. A last test covers BudgetGroup, which holds one parent and its
 * subs.
 */
#include "bean/stat/budget_set_v2.h"

#include <gtest/gtest.h>

namespace stat_budget_set_test_impl {

// A parent above 0 makes the category level 2; the default of -1 means a top-level category.
std::shared_ptr<const Category> category(qint64 id, qint64 parent = -1) {
    auto c = std::make_shared<Category>(QStringLiteral("c%1").arg(id), 0);
    c->id = id;
    c->parentId = parent;
    c->level = parent > 0 ? 2 : 1;
    return c;
}

UserBudget total(double money) {
    return UserBudget(1, UserBudget::Total, 1, QStringLiteral("2024,3"), QStringLiteral("u"), money);
}

// The budget id is derived from the category, for example 9011 for kLunch, so budgets of different
// categories never share an id here, while two for the same category do.
UserBudget forCategory(qint64 cateId, double money, qint64 parent = -1, double used = 0) {
    UserBudget b(1, UserBudget::ForCategory, 1, QStringLiteral("2024,3"), QStringLiteral("u"), money);
    b.budgetId = 9000 + cateId;
    b.cateid = cateId;
    b.category = category(cateId, parent);
    b.used = used;
    return b;
}

// The numbers carry no hierarchy. A parent exists only where a test passes it to forCategory.
constexpr qint64 kFood = 10, kLunch = 11, kDinner = 12, kTransport = 20, kTaxi = 21;

// Reduces the list to category ids, with 0 for the total and -1 for a category budget without an
// id, so that one comparison checks both content and order.
QList<qint64> order(const BudgetSetV2& set) {
    QList<qint64> out;
    for (const UserBudget& b : set.budgets)
        out << (b.flag == UserBudget::Total ? 0 : b.cateid.value_or(-1));
    return out;
}

} // namespace stat_budget_set_test_impl

using namespace stat_budget_set_test_impl;

TEST(BudgetSet, OrdersGroupsAndRaisesLimits) {
    struct Case {
        double totalLimit;
        bool withTaxi;
        double expectedTotal, expectedCateLimit;
    };
    // The subs need 400 + 200 = 600, which lifts the food limit from 500 to 600. A total of 800
    // stays, while 300 is raised to 600. Taxi adds 100 to the category limit, so the low total
    // then ends at 700.
    const Case cases[] = {{800, false, 800, 600}, {300, false, 600, 600}, {800, true, 800, 700}, {300, true, 700, 700}};
    for (const Case& c : cases) {
        // The input is shuffled on purpose: a sub comes before its parent and the total sits in
        // the middle. Taxi is even put first, yet has to end up last.
        QList<UserBudget> input = {forCategory(kDinner, 400, kFood, 30), forCategory(kFood, 500, -1, 50),
                                   total(c.totalLimit), forCategory(kLunch, 200, kFood, 20)};
        if (c.withTaxi) input.prepend(forCategory(kTaxi, 100, kTransport, 5));
        BudgetSetV2 set(DateFilter::create(2024, {.month = 3}));
        set.refresh(input);
        QList<qint64> expected = {0, kFood, kDinner, kLunch};
        if (c.withTaxi) expected << kTaxi;
        EXPECT_EQ(order(set), expected);
        EXPECT_DOUBLE_EQ(set.budgets[1].money, 600);
        EXPECT_DOUBLE_EQ(set.getFullBudget()->money, c.expectedTotal);
        EXPECT_DOUBLE_EQ(set.getTotalCateLimit(), c.expectedCateLimit);
        // The food group enters once with 50, not with 50 + 30 + 20 = 100. Taxi adds its 5.
        EXPECT_DOUBLE_EQ(set.getFullBudget()->totalCateUsed, c.withTaxi ? 55 : 50);
        EXPECT_TRUE(set.hasSubBudgets(1));
        // Positions count from the total at 0, so dinner is at 2 and lunch, which closes the
        // group, at 3.
        EXPECT_FALSE(set.isLastSubBudget(2));
        EXPECT_TRUE(set.isLastSubBudget(3));
        EXPECT_EQ(set.parentCateIds, QSet<qint64>{kFood});
        // Taxi names kTransport as its parent, but no budget for kTransport is in the input.
        EXPECT_EQ(set.orphanCateIds, c.withTaxi ? QSet<qint64>{kTaxi} : QSet<qint64>{});
    }
}

TEST(BudgetSet, TotalBudgetIsMadeOnlyWhenNeeded) {
    BudgetSetV2 set(DateFilter::create(2024, {.month = 3}));
    set.refresh(std::nullopt);
    EXPECT_TRUE(set.budgets.isEmpty());
    EXPECT_EQ(set.getFullBudget(), nullptr);
    EXPECT_EQ(set.getTotalCateLimit(), 0);

    // No total is given, so one is made from the categories: 250 + 150 = 400.
    set.refresh(QList<UserBudget>{forCategory(kFood, 250), forCategory(kTransport, 150)});
    ASSERT_NE(set.getFullBudget(), nullptr);
    EXPECT_EQ(order(set), QList<qint64>({0, kFood, kTransport}));
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 400);
    EXPECT_EQ(set.getFullBudget()->typeinfo, QStringLiteral("2024,3"));

    // With two totals in the input the first one is kept, so the limit is 500 and not 1000.
    UserBudget second = total(1000);
    second.budgetId = 2;
    set.refresh(QList<UserBudget>{total(500), second, forCategory(kFood, 100)});
    EXPECT_EQ(order(set), QList<qint64>({0, kFood}));
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 500);

    // A category budget without its category object is dropped. Nothing is left after that, so no
    // total is made either.
    UserBudget noCategory = forCategory(kFood, 100);
    noCategory.category = nullptr;
    set.refresh(QList<UserBudget>{noCategory});
    EXPECT_TRUE(set.budgets.isEmpty());
}

TEST(BudgetSet, AddCategoryAndFull) {
    BudgetSetV2 set(DateFilter::create(2024, {.month = 3}));
    // The total already starts at 500 here, because refresh raises the 300 to cover food.
    set.refresh(QList<UserBudget>{total(300), forCategory(kFood, 500)});
    EXPECT_TRUE(set.addCategory(forCategory(kTransport, 0), 0)); // new with 0: nothing but a regroup
    EXPECT_EQ(order(set), QList<qint64>({0, kFood}));
    // The limit is taken from the second argument, not from the budget's own money of 0. The total
    // follows: 500 + 120 = 620.
    EXPECT_TRUE(set.addCategory(forCategory(kTransport, 0), 120));
    EXPECT_EQ(order(set), QList<qint64>({0, kFood, kTransport}));
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 620);
    EXPECT_TRUE(set.addCategory(forCategory(kFood, 0, -1, 44), 80)); // an existing one takes limit and use
    EXPECT_DOUBLE_EQ(set.budgets[1].money, 80);
    EXPECT_DOUBLE_EQ(set.budgets[1].used, 44);
    EXPECT_TRUE(set.addCategory(forCategory(kFood, 0), 0)); // limit 0 removes it
    EXPECT_EQ(order(set), QList<qint64>({0, kTransport}));
    // addCategory refuses a total budget and a budget without a category, just as addFull below
    // refuses a category budget.
    EXPECT_FALSE(set.addCategory(total(10), 10));
    UserBudget bare = forCategory(kTaxi, 10, kTransport);
    bare.category = nullptr;
    EXPECT_FALSE(set.addCategory(bare, 10));

    EXPECT_FALSE(set.addFull(forCategory(kFood, 1), 1));
    EXPECT_TRUE(set.addFull(total(0), 50));
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 120); // never below the category total
    EXPECT_TRUE(set.addFull(total(0), 900));
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 900);

    // On a set that was never refreshed, addFull creates the total as the only entry.
    BudgetSetV2 empty(DateFilter::create(2024));
    EXPECT_TRUE(empty.addFull(total(0), 70));
    EXPECT_EQ(empty.budgets.size(), 1);
    EXPECT_DOUBLE_EQ(empty.getFullBudget()->money, 70);
}

// A budget is taken only if its parent is the group's category, so kTransport is refused. The
// second lunch budget equals the first apart from limit and use, and replaces it instead of adding
// a second row.
TEST(BudgetGroupSubs, AddSubReplacesAnEqualBudget) {
    BudgetGroup g(forCategory(kFood, 500));
    EXPECT_FALSE(g.addSub(forCategory(kTransport, 10)));
    EXPECT_TRUE(g.addSub(forCategory(kLunch, 200, kFood)));
    EXPECT_TRUE(g.addSub(forCategory(kLunch, 250, kFood, 9)));
    ASSERT_TRUE(g.subs);
    ASSERT_EQ(g.subs->size(), 1);
    EXPECT_DOUBLE_EQ(g.subs->first().money, 250);
    EXPECT_DOUBLE_EQ(g.subs->first().used, 9);
}
