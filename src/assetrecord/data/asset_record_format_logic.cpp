/*
 * Formats amounts, ratios, months and counts as text for display, without keeping state; the month
 * texts use the local calendar date of a time in seconds.
 */
#include "assetrecord/data/asset_record_format_logic.h"

#include "assetrecord/data/balance_sheet_logic.h"
#include "generated/s.h"
#include "utils/currency_helper.h"
#include "utils/decimal.h"
#include "utils/local_time.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <cmath>

namespace asset_record_format {

QString commonMoney(double value) {
    return date_utils::formatMoney(value, {.currencySign = CurrencyHelper::getCommonCurrencySign()});
}

QString percent(double ratio) { return date_utils::formatMoney(ratio * 100) + QLatin1Char('%'); }

// The sign is dropped: 0.1234 and -0.1234 both give "12.3%", so the caller has to show the
// direction itself.
QString changePercent(double ratio) {
    return QString::fromStdString(Decimal::toFixed(std::fabs(ratio) * 100, 1)) + QLatin1Char('%');
}

QString monthDash(qint64 timeInSec) { return local_time::dateOf(timeInSec).toString(QStringLiteral("yyyy-MM")); }

QString monthSlash(qint64 timeInSec) { return local_time::dateOf(timeInSec).toString(QStringLiteral("yyyy/MM")); }

QString monthNumber(qint64 timeInSec) { return local_time::dateOf(timeInSec).toString(QStringLiteral("MM")); }

QString counts(const BalanceSheet& sheet, bool visible) {
    const S& s = S::of();
    // Stars replace just the numbers; the unit texts and the divider stay, and the sheet isn't
    // read at all.
    if (!visible)
        return QStringLiteral("**") + s.asset_summary_count_1() + QStringLiteral(" | **") + s.asset_summary_count_2();
    return QString::number(sheet.assetCount) + s.asset_summary_count_1() + QStringLiteral(" | ") +
           QString::number(sheet.liabilityCount) + s.asset_summary_count_2();
}

} // namespace asset_record_format
