#pragma once

#include "bean/filter/date_filter.h"
#include "bean/user_budget.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>

#include <optional>

// The budgets of a first-level category: its own and those of its sub-categories.
class BudgetGroup {
public:
    UserBudget budget;
    std::optional<QList<UserBudget>> subs;

    explicit BudgetGroup(UserBudget b) : budget(std::move(b)) {}
    // False unless a sub-category budget; an equal one already present takes the new limit and use.
    bool addSub(const UserBudget& sub);
};

// Display markers of one budget row of a set.
struct BudgetMarks {
    bool hasSubBudgets = false;   // a first-level budget followed by its sub-budgets
    bool isLastSubBudget = false; // the last sub-budget of its group
};

// The budgets of one period in display order: the total budget, each first-level category
// budget followed by its sub-category budgets, then sub-category budgets whose parent has none.
// A first-level budget is at least the sum of its sub-budgets, the total at least the sum of all
// category budgets.
class BudgetSetV2 {
public:
    DateFilter dateFilter;
    QList<UserBudget> budgets;
    QList<BudgetMarks> marks; // parallel to budgets
    QSet<qint64> parentCateIds;
    QSet<qint64> orphanCateIds;

    explicit BudgetSetV2(const DateFilter& filter) : dateFilter(filter) {}

    BudgetSetV2& refresh(const std::optional<QList<UserBudget>>& list);
    UserBudget* getFullBudget();
    const UserBudget* getFullBudget() const;
    double getTotalCateLimit() const;
    bool addFull(const UserBudget& budget, double limit);
    bool addCategory(UserBudget budget, double limit);

    bool hasSubBudgets(int index) const { return marks.value(index).hasSubBudgets; }
    bool isLastSubBudget(int index) const { return marks.value(index).isLastSubBudget; }

    // (summed limit, summed use) of the first-level budgets and of sub-budgets without a parent
    // budget, summed in cents.
    static QPair<double, double> getLimitAndUsedOfCategory(const QList<UserBudget>& list);

    static bool isFirstLevelBudget(const UserBudget& b);
    static bool isSubBudget(const UserBudget& b);

private:
    void setup();
};
