/*
 * Arranges a period's budgets into rows and keeps parent and total limits at least as large as the
 * limits beneath them. refresh and addCategory change the flat list and then run setup, which
 * regroups it, raises limits and rebuilds the marks and the category id sets. addFull edits the
 * total in place without regrouping. getLimitAndUsedOfCategory supplies the sums for both paths.
 */
#include "bean/stat/budget_set_v2.h"

#include "utils/decimal.h"

#include <algorithm>
#include <vector>

namespace budget_set_v2_impl {

// Ids decide only when both budgets have one; otherwise flag, category, book and typeinfo must all
// agree.
bool sameBudget(const UserBudget& a, const UserBudget& b) {
    if (a.budgetId && b.budgetId) return *a.budgetId == *b.budgetId;
    return a.flag == b.flag && a.cateid == b.cateid && a.bookid == b.bookid && a.typeinfo == b.typeinfo;
}

} // namespace budget_set_v2_impl

using namespace budget_set_v2_impl;

bool BudgetSetV2::isFirstLevelBudget(const UserBudget& b) {
    return b.flag == UserBudget::ForCategory && b.category && b.category->level == 1 && b.category->parentId == -1;
}

// A true result proves that the category and a positive parentId are set, and callers dereference
// them on that basis.
bool BudgetSetV2::isSubBudget(const UserBudget& b) {
    return b.flag == UserBudget::ForCategory && b.category && b.category->level == 2 && b.category->parentId &&
           *b.category->parentId > 0;
}

bool BudgetGroup::addSub(const UserBudget& sub) {
    if (!BudgetSetV2::isSubBudget(sub)) return false;
    if (!subs) subs = QList<UserBudget>{};
    for (UserBudget& s : *subs) {
        if (sameBudget(s, sub)) {
            s.copyData(sub);
            return true;
        }
    }
    subs->append(sub);
    return true;
}

BudgetSetV2& BudgetSetV2::refresh(const std::optional<QList<UserBudget>>& list) {
    budgets = list.value_or(QList<UserBudget>{});
    setup();
    return *this;
}

// The pointer leads into budgets and must not be kept across setup or another change to the list.
UserBudget* BudgetSetV2::getFullBudget() {
    for (UserBudget& b : budgets)
        if (b.flag == UserBudget::Total) return &b;
    return nullptr;
}

const UserBudget* BudgetSetV2::getFullBudget() const { return const_cast<BudgetSetV2*>(this)->getFullBudget(); }

double BudgetSetV2::getTotalCateLimit() const {
    const UserBudget* full = getFullBudget();
    return full ? full->totalCateLimit : 0.0;
}

QPair<double, double> BudgetSetV2::getLimitAndUsedOfCategory(const QList<UserBudget>& list) {
    double limit = 0, used = 0;
    // Parents are gathered in a pass of their own, so a sub-budget may come before its parent in
    // the list. A parent's limit already covers its subs: 500 with a sub of 200, plus a parentless
    // sub of 100, gives 600.
    QSet<qint64> parents;
    for (const UserBudget& b : list) {
        if (!isFirstLevelBudget(b)) continue;
        if (b.cateid) parents.insert(*b.cateid);
        limit = Decimal::add(limit, b.money);
        used = Decimal::add(used, b.used);
    }
    for (const UserBudget& b : list) {
        if (!isSubBudget(b) || parents.contains(*b.category->parentId)) continue;
        limit = Decimal::add(limit, b.money);
        used = Decimal::add(used, b.used);
    }
    return {limit, used};
}

bool BudgetSetV2::addFull(const UserBudget& budget, double limit) {
    if (budget.flag != UserBudget::Total) return false;
    const auto [l, u] = getLimitAndUsedOfCategory(budgets);
    UserBudget* full = getFullBudget();
    if (!full) {
        budgets.prepend(budget);
        // Keeps marks parallel to budgets, since setup is not run here.
        marks.prepend(BudgetMarks{});
        full = &budgets.first();
    }
    full->money = std::max(l, limit);
    full->setTotalCateLimitAndUsed({l, u});
    return true;
}

bool BudgetSetV2::addCategory(UserBudget budget, double limit) {
    if (budget.flag != UserBudget::ForCategory || !budget.category) return false;
    budget.money = limit;
    qsizetype found = -1;
    for (qsizetype i = 0; i < budgets.size(); ++i) {
        if (budgets[i].flag == UserBudget::ForCategory && budgets[i].cateid == budget.cateid) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        // A limit of 0 or less removes the budget, or adds nothing when there is none.
        if (limit > 0)
            budgets[found].copyData(budget);
        else
            budgets.removeAt(found);
    } else if (limit > 0) {
        budgets.append(budget);
    }
    setup();
    return true;
}

void BudgetSetV2::setup() {
    std::optional<UserBudget> full;
    std::vector<std::pair<qint64, BudgetGroup>> groups; // in insertion order
    QList<UserBudget> orphans;
    orphanCateIds.clear();

    auto findGroup = [&groups](qint64 cateId) -> BudgetGroup* {
        for (auto& g : groups)
            if (g.first == cateId) return &g.second;
        return nullptr;
    };

    // The first total budget wins, while a repeated first-level budget replaces the earlier one in
    // its place. Subs are not attached until the next loop, so the replacement drops none.
    for (const UserBudget& b : budgets) {
        if (b.flag == UserBudget::Total) {
            if (!full) full = b;
        } else if (isFirstLevelBudget(b)) {
            const qint64 id = b.cateid.value_or(b.category->id.value_or(-1));
            if (BudgetGroup* g = findGroup(id))
                *g = BudgetGroup(b);
            else
                groups.emplace_back(id, BudgetGroup(b));
        }
    }
    for (const UserBudget& b : budgets) {
        if (!isSubBudget(b)) continue;
        if (BudgetGroup* g = findGroup(*b.category->parentId)) {
            g->addSub(b);
        } else {
            orphans.append(b);
            if (b.cateid) orphanCateIds.insert(*b.cateid);
        }
    }
    // Category budgets need a total row above them, so one is made when the list has none.
    if ((!groups.empty() || !orphans.isEmpty()) && !full)
        full = UserBudget::newFullBudget(dateFilter, UserBudget::FullOpts{});

    QList<UserBudget> list;
    QList<BudgetMarks> newMarks;
    if (full) {
        list.append(*full);
        newMarks.append(BudgetMarks{});
    }
    parentCateIds.clear();
    for (auto& [id, g] : groups) {
        parentCateIds.insert(id);
        double subSum = 0;
        if (g.subs)
            for (const UserBudget& s : *g.subs)
                subSum = Decimal::add(subSum, s.money);
        // A limit of 300 over subs of 200 and 150 is raised to 350; this must come before the
        // total is summed.
        g.budget.money = std::max(g.budget.money, subSum);
        const bool hasSubs = g.subs && !g.subs->isEmpty();
        list.append(g.budget);
        newMarks.append(BudgetMarks{.hasSubBudgets = hasSubs});
        if (hasSubs) {
            for (const UserBudget& s : *g.subs) {
                list.append(s);
                newMarks.append(BudgetMarks{});
            }
            newMarks.last().isLastSubBudget = true;
        }
    }
    for (const UserBudget& o : orphans) {
        list.append(o);
        newMarks.append(BudgetMarks{});
    }
    budgets = std::move(list);
    marks = std::move(newMarks);

    // Works on the finished list, where the total is the first row. Its limit is raised but not
    // lowered: with categories at 600, 400 becomes 600 and 1000 stays.
    if (UserBudget* f = full ? &budgets.first() : nullptr) {
        const auto [l, u] = getLimitAndUsedOfCategory(budgets);
        f->money = std::max(l, f->money);
        f->setTotalCateLimitAndUsed({l, u});
    }
}
