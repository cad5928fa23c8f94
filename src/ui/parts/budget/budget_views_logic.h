#pragma once

#include "bean/stat/budget_set_v2.h"

#include <QtCore/QString>

class Book;

// The rules of the budget cards, kept apart from their painting.
namespace budget_views {

// The ring of one budget.
struct Ring {
    double left = 0;        // limit - used
    double fraction = 0;    // of the ring drawn, before capping at 1
    bool over = false;      // more than the limit was spent
    int colourBillType = 1; // the money colour: 0 spend when over, else 1 income
    QString label;          // "Exceeded" or "Left"
    QString amount;         // |left|, whole amounts without decimals, 0 as 0.00
    double drawn() const { return fraction > 1 ? 1 : fraction; }
};
Ring ringOf(double used, double limit);

// The total card's numbers: the limit (0 without a total) and the use it shows.
struct FullCard {
    bool hasTotal = false;
    double limit = 0;
    double used = 0;
    double excluded = 0;  // spend flagged not to count in budgets
    QString line;         // "Not Set", "Total:500" or "Total:500 | Expenses:30"
    QString excludedLine; // empty without an excluded amount
};
FullCard fullCardOf(const BudgetSetV2& set);
// "Date:" + the span of the month for a book whose months start on a day of their own; empty
// otherwise.
QString customMonthLine(const DateFilter& filter, const Book& book);

// The line under a category budget's name.
QString categoryLine(const UserBudget& budget);
// The category title row's second line.
QString categoryTitleLine(const BudgetSetV2& set);

// The share of a row's width its swipe actions take on desktop, mobile and other layouts.
double swipeRatio(bool desktop, bool mobile);

} // namespace budget_views
