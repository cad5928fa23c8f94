/*
 * Turns a saving plan into the texts of its card, a progress percent into whole-number bar shares,
 * and a mode into its chip text. Nothing here keeps state, so a changed plan needs a new call.
 */
#include "ui/savingplan/widget/saving_plan_card_logic.h"

#include "generated/s.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <cmath>

SavingPlanCardTexts SavingPlanCardTexts::of(const SavingPlan& plan, const QString& currencySign) {
    const S& s = S::of();
    SavingPlanCardTexts t;
    const double total = plan.getTotalAmount();
    const double progress = plan.getProgress();
    const Money remaining = Money::of(total) - Money::of(plan.savedAmount);
    const date_utils::FormatMoneyOptions money{.currencySign = currencySign};
    // Percent and status are set together or not at all. The status depends on the money left, not
    // on the rounded percent: a progress of 99.996 reads "100.00%" and still shows an amount left.
    if (progress > 0) {
        t.percent = QString::number(progress, 'f', 2) + QLatin1Char('%');
        t.status = remaining.value() > 0 ? s.common_money_left() + QStringLiteral(": ") +
                                               date_utils::formatMoney(remaining.value(), money)
                                         : s.status_done();
    }
    const auto range = plan.getDateRange();
    // An empty remark counts as none, so no trailing space is left after the date range.
    const std::optional<QString> remark =
        plan.remark && !plan.remark->isEmpty() ? plan.remark : std::optional<QString>();
    if (range && remark)
        t.subtitle = *range + QLatin1Char(' ') + *remark;
    else if (range)
        t.subtitle = range;
    else
        t.subtitle = remark;
    t.saved = date_utils::formatMoney(plan.savedAmount, money);
    t.total = s.total() + QStringLiteral(": ") + date_utils::formatMoney(total, money);
    return t;
}

SavingPlanBarShares SavingPlanBarShares::of(double progressPercent) {
    SavingPlanBarShares b;
    // Rounding down keeps the bar from looking full too early: 99.9 gives 99 filled, 1 rest and a
    // gap. 0.5 gives 0 filled and no gap, and 140 is held at 100.
    b.filled = std::clamp(int(std::floor(progressPercent)), 0, 100);
    b.rest = 100 - b.filled;
    b.gap = b.filled > 0 && b.filled < 100;
    return b;
}

QString savingPlanModeChipText(SavingsMode mode) {
    const S& s = S::of();
    switch (mode) {
    case SavingsMode::fixedAmount: return s.saving_plan_fixed_amount_simple();
    case SavingsMode::fixedAmount36: return s.saving_plan_36m_simple();
    case SavingsMode::fixedAmount12: return s.saving_plan_12m_simple();
    case SavingsMode::daily365: return s.saving_plan_365_simple();
    case SavingsMode::weekly52: return s.saving_plan_52_simple();
    case SavingsMode::reverseWeekly52: return s.saving_plan_52_reverse_simple();
    case SavingsMode::custom: return s.saving_plan_custom_simple();
    // Leaves the switch for the fallback text; naming it instead of using a default lets compilers
    // warn about an unhandled mode.
    case SavingsMode::random: break;
    }
    return QStringLiteral("None");
}
