/*
 * Turns raw amounts into the texts, bar length and colour types of a statistics row. The functions
 * keep no state, and balanceText builds on reportValue so that both shorten large figures alike.
 */
#include "ui/statistics/stat_rows_logic.h"

#include "utils/decimal.h"
#include "utils/zv_money_formatter.h"

#include <cmath>

namespace stat_rows {

double share(double value, double total) { return total > 0 ? value / total : 0; }

QString shareText(double s) {
    if (s < 0.02) return QStringLiteral(" <2%");
    // The 'g' format drops trailing zeros, so a share of 0.25 gives "25" and needs ".0" added to
    // read " 25.0%".
    QString n = QString::number(date_utils::formatDouble(s * 100), 'g', 15);
    if (!n.contains(QLatin1Char('.'))) n += QStringLiteral(".0");
    return QStringLiteral(" ") + n + QStringLiteral("%");
}

double barFraction(double s) { return s < 0.005 ? 0.01 : s; }

std::optional<CompareBadge> compareBadge(int side, double value, double previous, const QString& sign) {
    const double diff = Decimal::sub(value, previous);
    if (std::fabs(diff) < 0.01) return std::nullopt;
    const bool rose = diff > 0;
    const int own = side == 1 ? 1 : 0;
    // For an expense row (own 0) a rise gives colour type 0 and a fall 1; an income row has these
    // reversed.
    return CompareBadge{rose, date_utils::formatMoney(std::fabs(diff), {.currencySign = sign}), rose ? own : 1 - own};
}

QString reportValue(double amount, const QString& sign) {
    // The size is tested without its sign, so large negative amounts are shortened too; exactly
    // 1,000,000 is still written in full.
    if (std::fabs(amount) > 1'000'000)
        return date_utils::formatMoney(amount / 1e6, {.currencySign = sign}) + QStringLiteral("M");
    return date_utils::formatMoney(amount, {.currencySign = sign});
}

QString balanceText(double balance, const QString& sign) {
    const QString text = reportValue(balance, sign);
    return balance > 0 ? QStringLiteral("+") + text : text;
}

int balanceColourType(double balance) { return balance > 0 ? 1 : 0; }

} // namespace stat_rows
