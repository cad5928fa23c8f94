#pragma once

#include "bean/filter/date_filter.h"
#include "bean/user_budget.h"

#include <QtCore/QDate>
#include <QtCore/QList>

#include <functional>
#include <optional>

// Which period's budgets the home cards show for a home period and the user's data type.
namespace home_budget_rules {

inline constexpr int kDefault = 0;    // the home period, else the year or month around it
inline constexpr int kMonthFirst = 1; // a month's budgets wherever a month can be named
inline constexpr int kYearFirst = 2;  // the year's budgets

// The budgets of a book for one period, as stored.
using Query = std::function<QList<UserBudget>(const DateFilter&)>;

struct Pick {
    DateFilter period;      // the period the shown set is made for
    QList<UserBudget> rows; // its budgets; empty for an empty set
};

// Applies the rules of type (none: the given period as it is) for the local date today, asking
// query for as few periods as the rule needs. A custom range under Month-First or Year-First,
// and an unknown type, give an empty set of the home period without a query.
Pick pick(const DateFilter& period, std::optional<int> type, const QDate& today, const Query& query);

} // namespace home_budget_rules
