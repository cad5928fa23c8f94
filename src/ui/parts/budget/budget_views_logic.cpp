/*
 * Turns budget data into the numbers and texts that the budget cards show, without touching a
 * widget. Amounts go through one money formatter, and the line functions choose their wording by
 * what is set and what has been spent. No state is kept between calls.
 */
#include "ui/parts/budget/budget_views_logic.h"

#include "bean/book.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/decimal.h"
#include "utils/zv_money_formatter.h"

#include <cmath>

namespace budget_views {

namespace budget_views_logic_impl {
QString money(double v) { return date_utils::formatMoney(v); }
} // namespace budget_views_logic_impl

using budget_views_logic_impl::money;

Ring ringOf(double used, double limit) {
    Ring r;
    r.left = Decimal::sub(limit, used);
    // Within the limit the share is what is left, so the ring shrinks as money is spent: 30 of 500
    // gives 470 / 500 = 0.94. Beyond it the share is used / limit, so 600 of 500 gives 1.2 and
    // sets over. Without a positive limit nothing is divided and the share stays 0.
    if (limit > 0) r.fraction = r.left >= 0 ? r.left / limit : used / limit;
    r.over = r.fraction > 1;
    r.colourBillType = r.over ? 0 : 1;
    r.label = r.over ? S::of().budget_money_overflow() : S::of().common_money_left();
    const double size = std::fabs(r.left);
    r.amount = date_utils::formatMoney(size, {.keepInt = size != 0});
    return r;
}

FullCard fullCardOf(const BudgetSetV2& set) {
    FullCard c;
    const UserBudget* full = set.getFullBudget();
    // Without a total budget the numbers keep their zeros, so the card's ring draws no arc.
    if (!full) {
        c.line = S::of().budget_not_set();
        return c;
    }
    c.hasTotal = true;
    c.limit = full->money;
    c.used = full->getHasUsed();
    c.excluded = full->totalFlagBudget;
    c.line = c.used > 0 ? ComposedTexts::totalBudgetSpendLine(money(c.limit), money(c.used))
                        : ComposedTexts::budgetTotal(money(c.limit));
    if (c.excluded > 0) c.excludedLine = S::of().budget_total_flag(money(c.excluded));
    return c;
}

QString customMonthLine(const DateFilter& filter, const Book& book) {
    if (!filter.isMonthFilter() || !book.config || !book.config->isCustomMonth()) return {};
    const auto span = BookConfig::getRangDisplay(&*book.config, filter.year, filter.month, {});
    // An empty result makes the card leave the whole line out.
    if (!span) return {};
    return S::of().date() + QLatin1Char(':') + *span;
}

QString categoryLine(const UserBudget& b) {
    if (b.count <= 0) return ComposedTexts::budgetTotal(money(b.money));
    return ComposedTexts::categoryBudgetLine(money(b.money), QString::number(b.count), money(b.used));
}

QString categoryTitleLine(const BudgetSetV2& set) {
    // One category budget is enough to show the sum; the hint appears only when there is none.
    for (const UserBudget& b : set.budgets) {
        if (b.flag == UserBudget::ForCategory)
            return ComposedTexts::budgetCategoryTotal(money(set.getTotalCateLimit()));
    }
    return S::of().budget_category_empty_tips();
}

double swipeRatio(bool desktop, bool mobile) {
    // Desktop wins when both flags are set.
    if (desktop) return 0.2;
    if (mobile) return 0.5;
    return 0.3;
}

} // namespace budget_views
