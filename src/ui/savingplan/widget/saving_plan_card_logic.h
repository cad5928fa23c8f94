#pragma once

#include "bean/saving_plan.h"

#include <QtCore/QString>
#include <optional>

// What a saving plan's card says and how its bar is split.
struct SavingPlanCardTexts {
    std::optional<QString> percent; // "37.50%", only once something is saved
    std::optional<QString> status;  // "Left: …" or "Completed", with the percent
    std::optional<QString> subtitle;
    QString saved;
    QString total; // "Total: …"

    // currencySign: the plan currency's sign, empty while multi-currency is off.
    static SavingPlanCardTexts of(const SavingPlan& plan, const QString& currencySign);
};

// The bar: a filled share of the whole percent, a gap between two parts, and the grey rest.
struct SavingPlanBarShares {
    int filled = 0;
    int rest = 100;
    bool gap = false;
    static SavingPlanBarShares of(double progressPercent);
};

// The mode chip's text ("None" for a mode without a chip of its own).
QString savingPlanModeChipText(SavingsMode mode);
