/*
 * Turns a flat list of accounts into the rows of a grouped list, headers included, and adds up the
 * totals beside it. setAssetList works on its own copy: it first works out shared credit limits,
 * then lists the custom groups, then lists the remaining accounts by type, with both listing
 * passes adding to the same totals. Sums stay separate per currency and are converted only when a
 * getter asks, using the price map of the last filled list. Fold states outlive a rebuild, through
 * the old rows for types and groupCollapsed for groups.
 */
#include "logic/asset/asset_stat_logic.h"

#include "bean/asset_type.h"
#include "bean/bean_env.h"
#include "database/installment_dao.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QSet>
#include <algorithm>

namespace asset_stat_logic_impl {

// A negative filter lets every status pass.
bool statusPasses(const Asset& a, int filter) { return filter < 0 || a.status == filter; }

// An account without a currency of its own counts in the base currency.
QString codeOf(const Asset& a) { return a.currency && !a.currency->isEmpty() ? *a.currency : BeanEnv::baseCurrency(); }

} // namespace asset_stat_logic_impl

using namespace asset_stat_logic_impl;

// ---- AssetCurrencySet

void AssetCurrencySet::record(const QString& code, Money amount) {
    // Codes keep the order in which they first appeared, and amounts of different currencies are
    // never mixed here.
    for (auto& e : _entries) {
        if (e.first == code) {
            e.second += amount;
            return;
        }
    }
    _entries.append({code, amount});
}

CurrencySums AssetCurrencySet::sums() const {
    CurrencySums out;
    for (const auto& e : _entries)
        out.append({e.first, e.second.value()});
    return out;
}

double AssetCurrencySet::getMoneyInBase(const CurrencyPriceMap* priceMap) const {
    // Without prices the result is 0, even for amounts that are already in the base currency.
    if (!priceMap || priceMap->isEmpty()) return 0.0;
    return CurrencyConvertor::convertMoneyToBase(priceMap, sums());
}

// ---- AssetItem

QString AssetItem::getName() const {
    if (group) return group->name;
    if (type) return AssetType::getTypeName(*type);
    return asset ? asset->name : QString();
}

// ---- AssetStat

QString AssetStat::visibleTypeKey(int type) { return QStringLiteral("asset_visible_type_%1").arg(type); }

Money AssetStat::cardBalance(const Asset& card) { return Money::of(card.getMoneyWithInstalment()); }

// Gives the balance of one account on its own, outside a built list. A card whose plans are not
// loaded has them read from the store into a copy, since the passed account is const; if the read
// fails, the balance is worked out without them.
Money AssetStat::shownBalance(const Asset& asset) {
    if (asset.type != Asset::Credit) return Money::of(asset.money);
    if (asset.installmentList) return cardBalance(asset);
    Asset withPlans = asset;
    try {
        withPlans.installmentList = InstallmentDao().listByAsset(asset.userid, asset.id);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "card plans not read:" << e.what();
    }
    return cardBalance(withPlans);
}

// Makes new sets instead of emptying the old ones, because headers and groupSets share ownership
// of such sets. groupCollapsed is left alone, so groups stay folded over a rebuild.
void AssetStat::reset() {
    assets.clear();
    items.clear();
    assetSet = std::make_shared<AssetCurrencySet>();
    creditSet = std::make_shared<AssetCurrencySet>();
    totalInstallment = totalDebt = totalLoan = totalDebtAmount = totalLoanAmount = Money();
    groupSets.clear();
}

void AssetStat::setAssetList(const QList<Asset>& list, int statusFilter, bool includeDebtLoan, bool withTypeHeaders,
                             const AssetListArgs& args) {
    // The folded types have to be taken from the old rows before reset clears them. No value at
    // all means there were no rows yet, and only then may the stored settings decide.
    std::optional<QHash<int, bool>> previous;
    if (!items.isEmpty()) {
        previous.emplace();
        for (const AssetItem& it : std::as_const(items)) {
            if (it.type) previous->insert(*it.type, it.visible);
        }
    }
    customGroups = args.customGroups;
    reset();
    if (list.isEmpty()) return;
    priceMap = args.priceMap;

    QList<Asset> own = list;
    for (Asset& a : own) {
        a.isLastInGroup = false;
        // The incoming accounts may carry results of an earlier run; clearing them keeps an old
        // share from staying on a card that no longer shares.
        if (a.creditInfo) {
            a.creditInfo->shareAsset.reset();
            a.creditInfo->shareMoney.reset();
        }
    }
    // Has to run before the listing passes, because the rows are copies of these accounts and
    // would otherwise miss the share data.
    processSharedLimit(own);
    processCustomGroupAssets(own, statusFilter);
    processTypeGroupAssets(own, statusFilter, includeDebtLoan, withTypeHeaders, args, previous);
    assetSet->record(BeanEnv::baseCurrency(), totalLoan);
    for (const AssetItem& it : std::as_const(items)) {
        if (it.asset) assets.append(*it.asset);
    }
    determineCreditInfoDisplay();
}

// Adds up, for each card that holds a shared limit, its own balance and those of the cards that
// name it in shareid. If card 1 stands at -300 and card 2 names card 1 with -200, both end with a
// shareMoney of -500.
void AssetStat::processSharedLimit(QList<Asset>& list) const {
    // Every card of the list, whatever its status or group; a later duplicate id wins.
    QHash<qint64, int> cardAt;
    QList<qint64> order;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].type != Asset::Credit) continue;
        // order lists each id once, while cardAt moves on to the last duplicate, so no id is added
        // up twice.
        if (!cardAt.contains(list[i].id)) order.append(list[i].id);
        cardAt.insert(list[i].id, i);
    }
    QHash<qint64, Money> sum;
    QSet<qint64> shared;
    for (qint64 id : std::as_const(order)) {
        const Asset& card = list[cardAt[id]];
        Money b = cardBalance(card);
        if (!card.creditInfo || !card.creditInfo->shareid) {
            sum[id] = sum.value(id) + b;
            continue;
        }
        const qint64 holderId = *card.creditInfo->shareid;
        if (cardAt.contains(holderId) && priceMap && !priceMap->isEmpty()) {
            const Asset& holder = list[cardAt[holderId]];
            const QString from = codeOf(card), to = codeOf(holder);
            // Conversion needs prices for both currencies. With 7 for the card's currency and 3.5
            // for the holder's, the factor is 2 and a balance of -100 is added as -200.
            if (from != to && priceMap->contains(from) && priceMap->contains(to)) {
                const double pFrom = CurrencyConvertor::getCurrencyPrice(&*priceMap, from);
                const double pTo = CurrencyConvertor::getCurrencyPrice(&*priceMap, to);
                // Without a price of the holder's currency the balance stays as it is.
                if (pTo > 0) b = b.times(Decimal::div(pFrom, pTo));
            }
        }
        sum[holderId] = sum.value(holderId) + b;
        shared.insert(holderId);
    }
    // A second loop is needed because a sum is complete only once all cards have been seen.
    for (qint64 id : std::as_const(order)) {
        Asset& card = list[cardAt[id]];
        if (!card.creditInfo || !card.creditInfo->shareid) continue;
        const qint64 holderId = *card.creditInfo->shareid;
        // shareAsset is a copy made at this moment, so what the next loop writes to the holder
        // does not show in it. A holder that is not in the list gives null, and shareMoney then
        // covers only the cards that name it.
        card.creditInfo->shareAsset =
            cardAt.contains(holderId) ? std::make_shared<const Asset>(list[cardAt[holderId]]) : nullptr;
        card.creditInfo->shareMoney = sum.value(holderId).value();
    }
    for (qint64 id : std::as_const(shared)) {
        if (!cardAt.contains(id)) continue;
        Asset& holder = list[cardAt[id]];
        // A holder may have no credit data of its own and gets an empty one to carry the sum.
        if (!holder.creditInfo) holder.creditInfo = CreditInfo();
        holder.creditInfo->shareMoney = sum.value(id).value();
    }
}

// Adds one debt or loan to the totals, unless it is finished or excluded by incount. A debt of
// -800 with a principal of 1000 adds -800 to totalDebt and 1000 to totalDebtAmount; a debt that is
// not negative adds only its principal. running, which may be null, receives the money in either
// case.
void AssetStat::countDebtLoan(const Asset& a, AssetCurrencySet* running) {
    if (a.incount != 1 || a.isFinished()) return;
    const Money money = Money::of(a.money);
    const Money principal = Money::of(a.loanInfo && a.loanInfo->money ? *a.loanInfo->money : 0.0);
    if (a.stype == Asset::Debt) {
        if (money.isNegative()) totalDebt += money;
        totalDebtAmount += principal;
    } else if (a.stype == Asset::Loan) {
        totalLoan += money;
        totalLoanAmount += principal;
    }
    if (running) running->record(codeOf(a), money);
}

void AssetStat::processCustomGroupAssets(const QList<Asset>& list, int statusFilter) {
    for (const AssetGroup& g : std::as_const(customGroups)) {
        auto set = std::make_shared<AssetCurrencySet>();
        QList<Asset> taken;
        for (const Asset& a : list) {
            if (!a.groupId || *a.groupId != g.id || !statusPasses(a, statusFilter)) continue;
            taken.append(a);
            // An excluded account still gets its row; only the sums pass it by.
            if (a.incount != 1) continue;
            if (a.type == Asset::Credit) {
                totalInstallment += Money::of(a.getInstallMoney());
                // A card with a negative balance counts as credit, and one at zero or above counts
                // among the assets. The group's own set receives both.
                const Money b = cardBalance(a);
                (b.isNegative() ? creditSet : assetSet)->record(codeOf(a), b);
                set->record(codeOf(a), b);
            } else if (a.type == Asset::DebtLoan) {
                countDebtLoan(a, set.get());
            } else {
                assetSet->record(codeOf(a), Money::of(a.money));
                set->record(codeOf(a), Money::of(a.money));
            }
        }
        // A group without a matching account gets no header, and so no entry in groupSets either.
        if (taken.isEmpty()) continue;
        const bool visible = !groupCollapsed.value(g.id, false);
        AssetItem header;
        header.group = g;
        header.visible = visible;
        header.currencySet = set;
        items.append(header);
        for (Asset& a : taken) {
            AssetItem row;
            row.asset = std::move(a);
            row.visible = visible;
            items.append(std::move(row));
        }
        // taken is not empty here, so the last item is a row with an asset and not the header.
        items.last().asset->isLastInGroup = true;
        groupSets.insert(g.id, set);
    }
}

// Lists what the custom groups did not take, with a new run each time the type changes. The list
// is taken by value because it is filtered and sorted here.
void AssetStat::processTypeGroupAssets(QList<Asset> list, int statusFilter, bool includeDebtLoan, bool withTypeHeaders,
                                       const AssetListArgs& args, const std::optional<QHash<int, bool>>& previous) {
    QSet<QString> known;
    for (const AssetGroup& g : std::as_const(customGroups))
        known.insert(g.id);
    // An account naming a group the list does not have is listed by its type, so its money
    // still counts.
    list.removeIf(
        [&known](const Asset& a) { return a.groupId && !a.groupId->isEmpty() && known.contains(*a.groupId); });
    if (list.isEmpty()) return;
    // A negative callback result puts a before b, and the stable sort keeps equal accounts in
    // their given order. Without a callback or sortByType the given order stays, so a type whose
    // accounts are not adjacent gets more than one run.
    if (args.sortCallback) {
        std::stable_sort(list.begin(), list.end(),
                         [&args](const Asset& a, const Asset& b) { return args.sortCallback(a, b) < 0; });
    } else if (args.sortByType) {
        std::stable_sort(list.begin(), list.end(),
                         [](const Asset& a, const Asset& b) { return Asset::sortAssetByType(a, b) < 0; });
    }
    bool visible = true;
    std::optional<int> currentType;
    // Header and last row are kept as indexes because appending to items may move its elements.
    int headerAt = -1;
    int lastRowAt = -1;
    std::shared_ptr<AssetCurrencySet> running;
    // Ends the current run: the header receives the sums collected since it was added, and the
    // last row is marked. It has to run both at a change of type and after the loop, or the final
    // run would stay open.
    auto closeRun = [&] {
        if (headerAt >= 0) items[headerAt].currencySet = running;
        if (lastRowAt >= 0) items[lastRowAt].asset->isLastInGroup = true;
    };
    for (const Asset& a : std::as_const(list)) {
        if (!statusPasses(a, statusFilter)) continue;
        if (!currentType || *currentType != a.type) {
            // The rows of the previous build win over the stored setting; when neither applies,
            // visible keeps its initial true.
            if (previous)
                visible = previous->value(a.type, true);
            else if (args.restoreToggle)
                visible = KV::getUserBool(visibleTypeKey(a.type), {.def = true});
            if (withTypeHeaders) {
                closeRun();
                running = std::make_shared<AssetCurrencySet>();
                // Debt and loan accounts may come without a header; clearing the index keeps their
                // sums from being attached to the header of the run before.
                headerAt = -1;
                if (a.type != Asset::DebtLoan || includeDebtLoan) {
                    AssetItem header;
                    header.type = a.type;
                    header.visible = a.type == Asset::DebtLoan ? true : visible;
                    items.append(header);
                    headerAt = int(items.size()) - 1;
                }
            } else if (lastRowAt >= 0) {
                items[lastRowAt].asset->isLastInGroup = true;
            }
            // Until the new run adds a row there is nothing to mark, and a run without rows has to
            // leave the previous one alone.
            lastRowAt = -1;
            currentType = a.type;
        }
        auto addRow = [&](bool rowVisible) {
            AssetItem row;
            row.asset = a;
            row.visible = rowVisible;
            items.append(std::move(row));
            lastRowAt = int(items.size()) - 1;
        };
        const QString code = codeOf(a);
        if (a.type == Asset::Credit) {
            if (a.incount == 1) {
                totalInstallment += Money::of(a.getInstallMoney());
                const Money b = cardBalance(a);
                (b.isNegative() ? creditSet : assetSet)->record(code, b);
                if (running) running->record(code, b);
            }
            addRow(visible);
        } else if (a.type == Asset::DebtLoan) {
            // Debts and loans count in the totals even when they are not listed, and their rows
            // ignore the fold state.
            if (includeDebtLoan) addRow(true);
            countDebtLoan(a, running.get());
        } else if (a.type == 6) {
            continue;
        } else {
            addRow(visible);
            if (a.incount == 1) {
                assetSet->record(code, Money::of(a.money));
                if (running) running->record(code, Money::of(a.money));
            }
        }
    }
    if (withTypeHeaders)
        closeRun();
    else if (lastRowAt >= 0)
        items[lastRowAt].asset->isLastInGroup = true;
}

// Chooses the one header that shows the credit details. A header of the credit type wins wherever
// it stands; only without one does the first header with a card below it get the mark, which may
// be a custom group.
void AssetStat::determineCreditInfoDisplay() {
    for (AssetItem& it : items) {
        if (it.type && *it.type == Asset::Credit) {
            it.showCreditInfo = true;
            return;
        }
    }
    int header = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].isHeader()) {
            header = i;
        } else if (header >= 0 && items[i].asset->type == Asset::Credit) {
            items[header].showCreditInfo = true;
            return;
        }
    }
}

void AssetStat::toggleGroupVisible(int index, bool saveSetting) {
    if (index < 0 || index >= items.size() || !items[index].isHeader()) return;
    AssetItem& header = items[index];
    header.visible = !header.visible;
    const bool visible = header.visible;
    // Stored inverted, as collapsed, so a group that was never toggled reads as open.
    if (header.group) groupCollapsed.insert(header.group->id, !visible);
    // The rows of a header reach up to the next header or the end of the list.
    for (int i = index + 1; i < items.size() && !items[i].isHeader(); ++i)
        items[i].visible = visible;
    // Only type headers are written to the store; a group's state lives in groupCollapsed alone.
    if (header.type && saveSetting) KV::saveUserBool(visibleTypeKey(*header.type), visible);
}

double AssetStat::getTotalMoney() const { return assetSet->getMoneyInBase(priceMap ? &*priceMap : nullptr); }

double AssetStat::getTotalCredit() const { return creditSet->getMoneyInBase(priceMap ? &*priceMap : nullptr); }

// Credit and debt are both negative, so the liability is too, and getLeft adds it instead of
// subtracting. Assets of 5000, credit of -1200 and debt of -800 give a liability of -2000 and 3000
// left.
double AssetStat::getTotalLiability() const { return (Money::of(getTotalCredit()) + totalDebt).value(); }

double AssetStat::getLeft() const { return (Money::of(getTotalMoney()) + Money::of(getTotalLiability())).value(); }

bool AssetStat::needConvertCurrency() const { return priceMap && CurrencyConvertor::needConvert(&*priceMap); }

// Looks at the price map and not at the accounts, so one price for another currency is enough for
// true.
bool AssetStat::hasMultipleCurrency() const {
    if (!priceMap) return false;
    const QString base = BeanEnv::baseCurrency();
    for (const QString& code : priceMap->keys()) {
        if (code != base) return true;
    }
    return false;
}
