#pragma once

#include "bean/user_budget.h"
#include "database/base_dao.h"

class Book;
class DateFilter;
struct BillStats;

// Budgets of one book and period as the server sent them, with their use computed from the
// local bills of the period.
class UserBudgetDao : public BaseDao<UserBudget> {
public:
    UserBudgetDao() : BaseDao<UserBudget>(QStringLiteral("user_budget")) {}
    std::optional<UserBudget> parseFromDB(const zdb::Row& row) const override { return UserBudget::fromJson(row); }

    // The book's budgets of the period, total first, each with its use. Category budgets whose
    // category is unknown are left out. With billStats (the period's bills summed for budgets, as
    // statByTime sums them), the use comes from them and no bill is read.
    QList<UserBudget> listByDateFilter(const QString& userId, const Book& book, const DateFilter& filter,
                                       const BillStats* billStats = nullptr) const;
    // Fills used and count of one category budget (sub-categories included) from the bills of
    // the current book in the period.
    void loadCateBudgetStat(const QString& userId, const Book& book, const DateFilter& filter,
                            UserBudget& budget) const;
    // Fills used, count and the amount kept out of budgets of a total budget from the bills of
    // the book in the period, as listByDateFilter does for a stored one.
    void loadFullBudgetStat(const QString& userId, const Book& book, const DateFilter& filter, UserBudget& total) const;
    // Replaces the stored budgets of the book and period in one transaction, keeping one budget
    // per category (the total under -1; the later created wins). Also stores the categories the
    // budgets carry.
    bool saveBudgetList(qint64 bookId, const DateFilter& filter, const QList<UserBudget>& list) const;
};
