/*
 * Keeps two replaceable callbacks that open a budget card's bill sheets. Setters store them, the
 * open functions call them, and the walk reports which are set.
 */
#include "logic/doors/budget_openers.h"

namespace budget_openers {

namespace budget_openers_impl {

CategoryBills& categoryBills() {
    // Built on first use, so an opener can be installed during static initialisation too.
    static CategoryBills f;
    return f;
}
FlaggedBills& flaggedBills() {
    static FlaggedBills f;
    return f;
}

} // namespace budget_openers_impl

using budget_openers_impl::categoryBills;
using budget_openers_impl::flaggedBills;

void setOpenCategoryBills(CategoryBills opener) { categoryBills() = std::move(opener); }
void setOpenFlaggedBills(FlaggedBills opener) { flaggedBills() = std::move(opener); }
bool openCategoryBills(QWidget* context, const UserBudget& budget, const DateFilter& period) {
    // Calling an empty std::function would throw; false tells the caller that nothing was opened.
    if (!categoryBills()) return false;
    categoryBills()(context, budget, period);
    return true;
}
bool openFlaggedBills(QWidget* context, const DateFilter& period, double notInBudget) {
    if (!flaggedBills()) return false;
    flaggedBills()(context, period, notInBudget);
    return true;
}
void forEachSlot(const std::function<void(const QString& name, bool filled)>& fn) {
    fn(QStringLiteral("categoryBills"), bool(categoryBills()));
    fn(QStringLiteral("flaggedBills"), bool(flaggedBills()));
}

} // namespace budget_openers
