/*
 * Builds a balance sheet from a list of assets and derives its key figures. newSheetFromAssets
 * makes a snapshot for each asset that counts, _addItem files it under a subtype, and reGroup then
 * flattens those lists into display rows and computes the totals. The balance and ratio getters
 * read these totals, so they are meaningful only after reGroup has run. DebtRatio maps a ratio to
 * one of five levels with its colour and texts.
 */
#include "assetrecord/data/balance_sheet_logic.h"

#include "bean/asset.h"
#include "bean/filter/date_filter.h"
#include "generated/s.h"
#include "logic/asset/asset_stat_logic.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "utils/money.h"

#include <cmath>

// Two group headers are equal by type and two subgroup headers by subtype, which lets reGroup look
// for an existing header with a fresh one. Other rows equal only themselves, even when they hold
// the same snapshot.
bool BalanceSheetItemWrapper::operator==(const BalanceSheetItemWrapper& o) const {
    if (isGroupHeader() && o.isGroupHeader()) return type == o.type;
    if (isSubGroupHeader() && o.isSubGroupHeader()) return subType == o.subType;
    return this == &o;
}

QString BalanceSheetItemWrapper::toString() const {
    return QStringLiteral("type=%1;subType=%2;snap=%3")
        .arg(type)
        .arg(subType)
        .arg(snap ? snap->toString() : QStringLiteral("null"));
}

QString BalanceSheetItemWrapper::getSubTypeName(int code) {
    const S& s = S::of();
    switch (code) {
    case BalanceSheet::Cash: return s.balance_sheet_asset_cash();
    case BalanceSheet::Receivable: return s.balance_sheet_asset_receivable();
    case BalanceSheet::Baoxiao: return s.balance_sheet_asset_baoxiao();
    case BalanceSheet::Fixed: return s.balance_sheet_asset_fixed();
    case BalanceSheet::Short: return s.balance_sheet_liability_short();
    case BalanceSheet::Long: return s.balance_sheet_liability_long();
    default: return {};
    }
}

bool BalanceSheet::shouldAddInSheet(const Asset& asset) { return asset.incount == 1; }

// A credit account with a positive value counts as cash, since the user holds money there. A
// snapshot without an asset is not cash.
bool BalanceSheet::isAssetCash(const AssetSnapshot& snap) {
    if (!snap.asset) return false;
    const int t = snap.asset->type;
    return (t == Asset::Credit && snap.value > 0) || t == Asset::Cash || t == Asset::Recharge || t == Asset::Invest;
}

bool BalanceSheet::isAssetReceivable(const AssetSnapshot& snap) {
    return snap.asset && snap.asset->stype == Asset::Loan;
}

bool BalanceSheet::isLiabilityCredit(const AssetSnapshot& snap) {
    return snap.asset && snap.asset->type == Asset::Credit;
}

bool BalanceSheet::isLiabilityDebt(const AssetSnapshot& snap) { return snap.asset && snap.asset->stype == Asset::Debt; }

// The order of the tests matters: isLiabilityCredit ignores the value, so cash must be tested
// first. A credit account at 200 becomes Cash, one at -200 becomes Short. What fits nowhere is
// None, for which reGroup makes no rows.
int BalanceSheet::getSnapSubType(const AssetSnapshot& snap) {
    if (isAssetCash(snap)) return Cash;
    if (isAssetReceivable(snap)) return Receivable;
    if (isLiabilityCredit(snap) || isLiabilityDebt(snap)) return Short;
    return None;
}

// Returns a pointer into snapsBySubType, or null when the subtype has no list yet. Appending to
// snapsBySubType can invalidate the pointer.
QList<SnapshotPtr>* BalanceSheet::listOf(int code) {
    for (auto& entry : snapsBySubType) {
        if (entry.first == code) return &entry.second;
    }
    return nullptr;
}

// Files the snapshot under its subtype. A null snapshot or a value of 0 is refused with false; one
// that is already listed isn't added twice but still gives true.
bool BalanceSheet::_addItem(const SnapshotPtr& snap) {
    if (!snap || snap->value == 0) return false;
    const int code = getSnapSubType(*snap);
    QList<SnapshotPtr>* list = listOf(code);
    if (!list) {
        snapsBySubType.append(QPair<int, QList<SnapshotPtr>>(code, {}));
        // Fetched after the append, as the new list lives inside the container.
        list = &snapsBySubType.last().second;
    }
    if (!list->contains(snap)) list->append(snap);
    return true;
}

// Rebuilds the rows in a fixed order and adds up both sides. Assets and liabilities each start
// with a group header, and a subtype whose list is missing or empty is passed over.
void BalanceSheet::reGroup() {
    items.clear();
    Money assets, liabilities;
    // Pairs of group and subtype, where group 1 is assets and 2 liabilities. Their order here is
    // the order of the rows.
    static constexpr std::pair<int, int> kOrder[] = {{1, Cash},  {1, Receivable}, {1, Baoxiao},
                                                     {1, Fixed}, {2, Short},      {2, Long}};
    auto hasHeader = [this](const BalanceSheetItemWrapper& header) {
        for (const BalanceSheetItemWrapper& row : std::as_const(items)) {
            if (row == header) return true;
        }
        return false;
    };
    for (const auto& [group, code] : kOrder) {
        const QList<SnapshotPtr>* list = listOf(code);
        if (!list || list->isEmpty()) continue;
        int assetSideCount = 0, liabilitySideCount = 0;
        Money assetSide, liabilitySide;
        const BalanceSheetItemWrapper groupHeader{group, None, nullptr, false};
        if (!hasHeader(groupHeader)) items.append(groupHeader);
        // Asset subtypes get a header of their own; liability rows follow straight after the group
        // header.
        if (group == 1) {
            const BalanceSheetItemWrapper subHeader{1, code, nullptr, false};
            if (!hasHeader(subHeader)) {
                // The row above is no longer the last of its group once another subtype follows,
                // for example the last cash row when receivables come next.
                if (!items.isEmpty()) items.last().isLastInGroup = false;
                items.append(subHeader);
            }
        }
        qsizetype previousRow = -1;
        for (const SnapshotPtr& snap : *list) {
            // Classified again, because a value changed after filing can move the snapshot to
            // another subtype; it then gets no row here and isn't summed.
            if (getSnapSubType(*snap) != code) continue;
            if (previousRow >= 0) items[previousRow].isLastInGroup = false;
            // Added as the last row of its group; the next snapshot in the list takes that mark
            // away again.
            items.append({0, None, snap, true});
            previousRow = items.size() - 1;
            // The converted value is preferred, so that accounts in other currencies are summed in
            // the base currency.
            const double v = snap->valueInBase ? *snap->valueInBase : snap->getDisplayValue();
            const int stype = snap->asset ? snap->asset->stype : 0;
            // Debt is a liability and a loan an asset whatever the value; credit depends on the
            // sign. Everything else stays on the asset side, so a cash account at -50 lowers the
            // assets by 50 instead of raising the liabilities.
            bool liability = false;
            if (stype == Asset::Debt)
                liability = true;
            else if (stype == Asset::Loan)
                liability = false;
            else if (snap->asset && snap->asset->type == Asset::Credit)
                liability = !(v > 0);
            if (liability) {
                ++liabilitySideCount;
                liabilitySide += Money::of(v);
            } else {
                ++assetSideCount;
                assetSide += Money::of(v);
            }
        }
        // A side that sums to zero adds neither amount nor count: cash accounts of 100 and -100
        // leave assetCount as it was, though both have a row.
        if (!assetSide.isZero()) {
            assetCount += assetSideCount;
            assets += assetSide;
        }
        if (!liabilitySide.isZero()) {
            liabilityCount += liabilitySideCount;
            liabilities += liabilitySide;
        }
    }
    totalAsset = assets.value();
    totalLiability = liabilities.value();
}

// The liabilities' sign doesn't matter: assets of 1000 with -300 or 300 give 700.
double BalanceSheet::getTotalBalance() const {
    return (Money::of(totalAsset) - Money::of(totalLiability).abs()).value();
}

// The assets' share of assets plus liabilities: 1000 and -250 give 1000 / 1250 = 0.8. Without
// positive assets it is 0, which also avoids dividing by zero.
double BalanceSheet::getPercent() const {
    if (totalAsset <= 0) return 0;
    return totalAsset / (totalAsset + std::fabs(totalLiability));
}

// Returns the change and its ratio to the previous balance. Dividing by the absolute value keeps
// the sign of the change: from -200 to 100 is 300 and 1.5. A previous balance of 0 gives ratio 0
// but keeps the change.
std::pair<double, double> BalanceSheet::getDiffValue() const {
    if (!previousSheet) return {0, 0};
    const double previous = previousSheet->getTotalBalance();
    const double change = getTotalBalance() - previous;
    return {change, previous == 0 ? 0 : change / std::fabs(previous)};
}

// Not capped at 1: assets of 1000 and liabilities of -1500 give 1.5. Without positive assets, any
// liability counts as 1.
double BalanceSheet::getDebtRatio() const {
    if (totalAsset <= 0) return totalLiability != 0 ? 1 : 0;
    return std::fabs(totalLiability) / totalAsset;
}

// Unlike getDebtRatio, this treats a liability total of zero or above as no debt: 1000 and 300
// give 0 here, 0.3 there.
double BalanceSheet::getCardRatio() const {
    if (totalLiability >= 0) return 0;
    if (totalAsset > 0) return std::fabs(totalLiability) / totalAsset;
    return 1;
}

QString BalanceSheet::toString() const {
    QStringList rows;
    for (const BalanceSheetItemWrapper& row : items)
        rows << row.toString();
    return QStringLiteral("timeInSec=%1;items=[%2]").arg(timeInSec).arg(rows.join(QStringLiteral(", ")));
}

// Snapshots carry the time derived from the month filter. priceMap may be null and is passed on to
// the converter as it is.
BalanceSheet BalanceSheet::newSheetFromAssets(const QList<Asset>& assets, const CurrencyPriceMap* priceMap,
                                              const DateFilter& monthFilter) {
    const qint64 time = AssetSnapshot::getDataTimeInSec(monthFilter);
    BalanceSheet sheet(time);
    for (const Asset& a : assets) {
        if (a.incount != 1) continue;
        auto snap = std::make_shared<AssetSnapshot>();
        // Debts keep only amounts up to zero and loans only positive ones. A debt at 20 becomes 0
        // and is then dropped by _addItem.
        if (a.type == Asset::DebtLoan) {
            if (a.stype == Asset::Debt)
                snap->value = a.money <= 0 ? a.money : 0;
            else if (a.stype == Asset::Loan)
                snap->value = a.money > 0 ? a.money : 0;
        } else {
            const double v = a.getMoneyWithInstalment();
            // Amounts below a hundredth, such as a remainder of 0.004, become 0 so that _addItem
            // leaves them out.
            snap->value = std::fabs(v) < 0.01 ? 0 : v;
            if (!a.isBaseCurrency())
                snap->valueInBase =
                    CurrencyConvertor::convertMoneyToBase(priceMap, {{a.currencyOrBase(), a.getMoneyWithInstalment()}});
        }
        // The snapshot gets its own copy of the asset and doesn't depend on the caller's list. It
        // must be attached before _addItem, which reads it to find the subtype.
        auto shared = std::make_shared<const Asset>(a);
        snap->dataid = AssetSnapshot::newDataId(a, time);
        snap->assetid = a.id;
        snap->userid = a.userid;
        snap->time = time;
        snap->asset = shared;
        snap->isComputed = true;
        sheet._addItem(snap);
    }
    sheet.reGroup();
    return sheet;
}

BalanceSheet BalanceSheet::newSheetFromAssetStat(const AssetStat& stat, const DateFilter& monthFilter) {
    return newSheetFromAssets(stat.assets, stat.priceMap ? &*stat.priceMap : nullptr, monthFilter);
}

namespace balance_sheet_logic_impl {

DebtRatio level(const char* range, QRgb color, QString name, QString hint) {
    return {QString::fromLatin1(range), color, std::move(name), std::move(hint)};
}

} // namespace balance_sheet_logic_impl

using namespace balance_sheet_logic_impl;

DebtRatio DebtRatio::levelLow() {
    return level("< 30%", 0xFF12CC94, S::of().debt_ratio_low(), S::of().debt_ratio_low_hint());
}
DebtRatio DebtRatio::levelNormal() {
    return level("30% ~ 50%", 0xFF58EABE, S::of().debt_ratio_normal(), S::of().debt_ratio_normal_hint());
}
DebtRatio DebtRatio::levelAlert() {
    return level("50% ~ 70%", 0xFFFDAF75, S::of().debt_ratio_alert(), S::of().debt_ratio_alert_hint());
}
DebtRatio DebtRatio::levelSerious() {
    return level("70% ~ 100%", 0xFFFF8787, S::of().debt_ratio_serious(), S::of().debt_ratio_serious_hint());
}
DebtRatio DebtRatio::levelDanger() {
    return level(">= 100%", 0xFFFF6464, S::of().debt_ratio_danger(), S::of().debt_ratio_danger_hint());
}

// Ordered from the lowest ratio to the highest.
QList<DebtRatio> DebtRatio::getLevels() {
    return {levelLow(), levelNormal(), levelAlert(), levelSerious(), levelDanger()};
}

// Each upper bound is exclusive: 0.3 is already normal and 1.0 is danger. The tests must stay in
// rising order and agree with the range texts above. A negative ratio counts as low, and NaN as
// danger.
DebtRatio DebtRatio::getLevel(double ratio) {
    if (std::isnan(ratio)) return levelDanger();
    if (ratio < 0.3) return levelLow();
    if (ratio < 0.5) return levelNormal();
    if (ratio < 0.7) return levelAlert();
    if (ratio < 1.0) return levelSerious();
    return levelDanger();
}
