#pragma once

#include "bean/stat/budget_set_v2.h"
#include "utils/money.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

class Book;
class HomePageDataList;

// What the home budget cards show of a set's total budget.
namespace home_budget_card {

inline constexpr int kSpendColour = 0;  // bill colour type of an exceeded bar
inline constexpr int kIncomeColour = 1; // bill colour type of a bar within the budget

struct Figures {
    bool hasTotal = false;
    Money limit;
    Money used;
    Money left;       // limit - used
    double ratio = 0; // left / limit, or used / limit once exceeded; 0 without a limit
    double fill = 0;  // the bar's filled share, at most 1
    int colour = kIncomeColour;
    std::optional<Money> average; // left per remaining day, today included; only within the period
};

// The figures of the set's total budget at now, for the book's period rule.
Figures figuresOf(const BudgetSetV2& set, const Book& book, const QDateTime& now);

// The phone card's texts.
struct PhoneTexts {
    QString title;      // "Annual Budget", "Monthly Budget" or "Budgets" by the set's period
    QString left;       // "Left:…" or "Exceeded:…", with " | Avg. Daily Left:…"
    QString right;      // "Total:…"
    QString accessible; // what a screen reader says of the card
};
PhoneTexts phoneTexts(const BudgetSetV2& set, const Figures& f);

// The desktop panel's today part: what is left of today's average after today's spending.
struct Today {
    Money leftToday; // never below 0
    Money average;
    double ratio = 0; // leftToday / average when both are above 0
};
// Today's spending from the day group of today's date in the home data; 0 without one.
Money todaySpend(const HomePageDataList* data, const QDate& today);
Today todayOf(const Money& average, const Money& spentToday);
// "first day ~ last day" of the set's period for a book with custom months; empty otherwise.
QString customRangeLine(const BudgetSetV2& set, const Book& book);

} // namespace home_budget_card
