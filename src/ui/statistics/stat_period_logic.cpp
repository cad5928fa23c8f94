/*
 * Decides whether a period change comes too soon after the last one and builds the entries of the
 * currency menu, keeping no state of its own.
 */
#include "ui/statistics/stat_period_logic.h"

#include "generated/s.h"
#include "utils/currency_helper.h"

namespace stat_period {

// After a change at 1000, one at 1299 is refused and one at 1300 is taken.
bool acceptChange(qint64 lastMs, qint64 nowMs) { return lastMs < 0 || nowMs - lastMs >= kChangeGuardMs; }

bool currencyActionShown(const QStringList& currencies) { return currencies.size() >= 2; }

QStringList currencyOptions(const QStringList& currencies) {
    QStringList out{S::of().all()};
    for (const QString& code : currencies)
        out << code + QStringLiteral("(") + CurrencyHelper::getCurrencySign(code) + QStringLiteral(")");
    out << S::of().common_cancel();
    return out;
}

} // namespace stat_period
