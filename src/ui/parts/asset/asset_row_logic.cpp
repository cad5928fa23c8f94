/*
 * Works out the figures and the due-date wording of a credit-card row from the card, without
 * touching a widget. The caller passes in the balance and the day, so nothing here reads the
 * clock.
 */
#include "ui/parts/asset/asset_row_logic.h"

#include "generated/s.h"

#include <algorithm>

namespace asset_row {

CreditFigures creditFigures(const Asset& card) {
    CreditFigures f;
    double limit = -1.0;
    if (card.creditInfo) {
        limit = card.creditInfo->limit.value_or(-1.0);
        if (card.creditInfo->shareAsset) {
            const auto& holder = card.creditInfo->shareAsset->creditInfo;
            // A sharing card never falls back to its own limit, even when the holder has none set.
            limit = holder ? holder->limit.value_or(-1.0) : -1.0;
        }
        f.sharedLimit = card.creditInfo->shareid.has_value() || card.creditInfo->shareMoney.has_value();
    }
    // A limit of 0 passes and counts as set; only a negative one means none.
    if (limit < 0) return f;
    f.hasLimit = true;
    f.limit = Money::of(limit);
    const Money available = Money::of(card.getAvailable());
    if (!(available > Money())) {
        f.barFull = true;
        f.barRatio = 1.0;
        f.available = Money();
        return f;
    }
    f.available = available;
    // 300 left of 1200 gives 0.25; a limit of 0 would otherwise be divided by.
    f.barRatio = f.limit.isZero() ? 0.0 : std::clamp(available.dividedBy(f.limit), 0.0, 1.0);
    return f;
}

PayText payDateText(const Asset& card, Money balance, const QDate& today) {
    const S& s = S::of();
    const std::optional<QDate> due = card.creditInfo ? card.creditInfo->getNextPayDate() : std::nullopt;
    if (!due) return {s.common_not_set()};
    if (Asset::isHasPay(*due, card.lastPayTime.value_or(0), today)) return {s.asset_credit_has_pay()};
    // Without a debt there is nothing to remind of.
    if (!balance.isNegative()) return {};
    const qint64 n = today.daysTo(*due);
    if (n < 0) return {s.common_not_set()};
    if (n == 0) return {s.asset_pay_today()};
    // Three days ahead is still Spend, four is Normal.
    const PayTone tone = n <= 3 ? PayTone::Spend : PayTone::Normal;
    if (n == 1) return {s.asset_pay_tomorrow(), tone};
    if (n == 2) return {s.asset_pay_day2(), tone};
    return {s.asset_pay_day_x_prefix() + QString::number(n) + s.asset_pay_day_x_suffix(), tone};
}

} // namespace asset_row
