/*
 * Holds the money and account rules of a bill: which asset field a debt type uses, what the bill
 * is worth in a currency, and what remains after refunds and reimbursements. Amounts come from the
 * currency values in extra when there are some and fall back to the plain money field. The real
 * amount is built from getMoneyInBase and the sums over linked bills, asked for in one currency.
 * Setters that need an extra create it through ensureExtra, while those that clear a value leave a
 * missing extra missing.
 */
#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/bill.h"
#include "utils/decimal.h"

#include <cmath>

bool Bill::isSubBill(qint64 subId) const {
    if (!extra) return false;
    // Each pointer leads to an optional, so one star tests whether the map exists and two stars
    // reach its entries.
    for (const auto* map : {&extra->rfds, &extra->bxs}) {
        if (!*map) continue;
        for (const auto& e : **map) {
            if (e.first == subId) return true;
        }
    }
    return false;
}

bool Bill::isOtherUserBill(const Bill* bill) {
    if (!bill) return false;
    const QString login = BeanEnv::loginUserId();
    // With nobody logged in, no bill counts as another user's.
    return !login.isEmpty() && bill->userid != login;
}

// Gives the other side of a debt, and getDebtCurrentAssetId the account whose money moves. The
// field depends on the type: for 10 and 11 the debt sits in assetid and the account in fromid,
// while for 4, 6, 7 and 9 the account is in assetid. The two setters must keep the same cases as
// the getters. -1 means none.
qint64 Bill::getDebtAboutAssetId() const {
    switch (type) {
    case 4:
    case 6: return targetid;
    case 7:
    case 9: return fromid;
    case 10:
    case 11: return assetid;
    default: return -1;
    }
}

void Bill::setDebtAboutAsset(const Asset* asset) {
    const qint64 v = asset ? asset->id : -1;
    switch (type) {
    case 4:
    case 6: targetid = v; break;
    case 7:
    case 9: fromid = v; break;
    case 10:
    case 11: assetid = v; break;
    default: break;
    }
}

qint64 Bill::getDebtCurrentAssetId() const {
    switch (type) {
    case 4:
    case 6:
    case 7:
    case 9: return assetid;
    case 10:
    case 11: return fromid;
    default: return -1;
    }
}

void Bill::setDebtCurrentAsset(const Asset* asset) {
    const qint64 v = asset ? asset->id : -1;
    switch (type) {
    case 4:
    case 6:
    case 7:
    case 9: assetid = v; break;
    case 10:
    case 11: fromid = v; break;
    default: break;
    }
}

std::optional<double> Bill::getValueFromCurrency(const std::optional<QString>& currency,
                                                 const CowOptional<BillExtra>& extra, bool excludeCoupon) {
    if (!extra || !extra->curr) return std::nullopt;
    const CurrencyExtra& c = *extra->curr;
    const QString code = currency ? *currency : BeanEnv::baseCurrency();
    // The source currency is tried first, then target, then base, so the first match wins when two
    // symbols are equal. A negative transfee is a coupon: srcValue 100 with transfee -5 gives 95
    // when coupons are excluded.
    if (c.srcSymbol == code) {
        if (excludeCoupon && extra->transfee < 0) return Decimal::add(c.srcValue, extra->transfee);
        return c.srcValue;
    }
    if (c.targetSymbol == code) return c.targetValue;
    if (c.baseSymbol == code) return c.baseValue;
    return std::nullopt;
}

double Bill::getMoneyInBase(const MoneyOpts& opts) const {
    if (!extra || !extra->curr) return money; // no currency values: worth `money` in every currency
    return getValueFromCurrency(opts.currency, extra, opts.excludeCoupon).value_or(money);
}

double Bill::getBillTotalMoney() const {
    if (const CurrencyExtra* c = getCurrencyExtra()) return c->srcValue;
    const double fee = extra ? extra->transfee : 0.0;
    // A fee and a coupon both raise the total, as the sign is dropped: money 95 with a coupon of
    // -5 gives 100, and money 100 with a fee of 2 gives 102.
    return fee == 0.0 ? money : money + std::fabs(fee);
}

double Bill::getTotalRefundMoneyStat(const std::optional<QString>& currency) const {
    if (!extra || !extra->rfds || extra->rfds->isEmpty()) return 0.0;
    // Sums the linked bills themselves, not the amounts in rfds, because they can be converted to
    // the wanted currency.
    return getSubBillsMoneyStat(refundBills(), currency);
}

double Bill::getBaoXiaoedMoneyStat(const std::optional<QString>& currency) const {
    if (!hasBaoxiaoEdV2()) return 0.0;
    return getSubBillsMoneyStat(baoxiaoBills(), currency);
}

double Bill::getSubBillsMoneyStat(const std::optional<QList<Bill>>& bills, const std::optional<QString>& currency) {
    double sum = 0.0;
    if (bills) {
        for (const Bill& b : *bills)
            sum = Decimal::add(sum, b.getMoneyInBase({.currency = currency}));
    }
    return sum;
}

double Bill::getBaoXiaoedMoneyCompat() const {
    if (hasBaoxiaoEdV2()) {
        double sum = 0.0;
        for (const auto& e : *extra->bxs)
            sum = Decimal::add(sum, e.second);
        return sum;
    }
    // The older mark may come without an amount; a negative baoxiaov then stands for the whole
    // bill.
    if (hasBaoxiaoedOld()) return extra->baoxiaov >= 0 ? extra->baoxiaov : money;
    return 0.0;
}

double Bill::getRealMoney() const {
    const CurrencyExtra* c = getCurrencyExtra();
    // Every term is asked for in the source currency, so they can be subtracted: 100 less a refund
    // of 20 and a reimbursement of 30 leaves 50. Without currency values the linked bills are
    // taken in the base currency.
    const std::optional<QString> currency = c ? c->srcSymbol : std::nullopt;
    double m = getMoneyInBase({.currency = currency});
    if (hasRefunded()) m = Decimal::sub(m, getTotalRefundMoneyStat(currency));
    if (hasBaoxiaoEdV2()) m = Decimal::sub(m, getBaoXiaoedMoneyStat(currency));
    return m;
}

void Bill::addPackBill(const Bill& record) {
    std::optional<QList<Bill>>& packs = editSide().packBills;
    if (!packs) packs.emplace();
    packs->append(record);
    const CurrencyExtra* rc = record.getCurrencyExtra();
    if (rc) {
        if (!getCurrencyExtra()) {
            // The first record with currency values supplies the pack's symbols; later ones add to
            // srcValue.
            setCurrencyExtra(*rc);
        } else {
            extra->curr->srcValue = Decimal::add(extra->curr->srcValue, rc->srcValue);
        }
    }
    money = Decimal::add(money, record.getMoneyInBase());
}

BillExtra& Bill::ensureExtra() {
    if (!extra) extra.emplace();
    return *extra;
}

void Bill::markUnBaoxiao() {
    // The map is emptied but stays present; hasBaoxiaoEdV2 tests for entries, so it turns false.
    if (type == Baoxiao && extra && extra->bxs) extra->bxs->clear();
}

// Replaces the whole bit set. To set both flags pass NotCount | NotBudget, which is 3.
void Bill::setFlag(int f) { ensureExtra().flag = f; }

void Bill::setTagList(const std::optional<QList<Tag>>& tags) {
    if (!tags || tags->isEmpty()) {
        if (extra) extra->tagIDs = std::nullopt;
        // Tags live twice, as ids in extra and as full objects in the side data, and both must
        // change together. The hasSide test avoids creating side data just to clear it.
        if (hasSide()) editSide().tagList = std::nullopt;
        return;
    }
    QStringList ids;
    ids.reserve(tags->size());
    for (const Tag& t : *tags)
        ids.append(t.id);
    ensureExtra().tagIDs = std::move(ids);
    editSide().tagList = tags;
}

void Bill::setFeeOrCoupon(double value) { ensureExtra().transfee = value; }

void Bill::setTransfer(const Asset& source, const Asset& target) {
    fromid = source.id;
    targetid = target.id;
    descinfo = source.name + QStringLiteral("->") + target.name;
}

void Bill::setAsset(const Asset* asset) {
    assetid = asset ? asset->id : -1;
    descinfo = asset ? std::optional<QString>(asset->name) : std::nullopt;
}

void Bill::setCurrencyExtra(const std::optional<CurrencyExtra>& curr) {
    if (!curr) {
        if (extra) extra->curr = std::nullopt;
        return;
    }
    ensureExtra().curr = curr;
}
