#pragma once

#include <QtCore/QString>
#include <functional>

class DateFilter;
class QWidget;
class UserBudget;

// The sheets a budget card opens, installed by the areas that own them; until then a tap does
// nothing.
namespace budget_openers {
// The bills of one category budget's category in the period.
using CategoryBills = std::function<void(QWidget* context, const UserBudget& budget, const DateFilter& period)>;
// The bills of the period flagged not to count in budgets, with their amount.
using FlaggedBills = std::function<void(QWidget* context, const DateFilter& period, double notInBudget)>;
void setOpenCategoryBills(CategoryBills opener);
void setOpenFlaggedBills(FlaggedBills opener);
bool openCategoryBills(QWidget* context, const UserBudget& budget, const DateFilter& period);
bool openFlaggedBills(QWidget* context, const DateFilter& period, double notInBudget);
// Each opener by name, with whether it is set (the doors test walks them all).
void forEachSlot(const std::function<void(const QString& name, bool filled)>& fn);
} // namespace budget_openers
