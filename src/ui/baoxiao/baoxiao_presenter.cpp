/*
 * Splits a reimbursement over the selected bills, sends it or its cancellation to the server, and
 * writes the outcome to the local ledger. Both actions take the same path: sort the selection by
 * time, look up an operation id from the action and the bill ids, await the call, and touch the
 * ledger and send the refresh events only once the server has accepted. When the answer to a
 * reimbursement cannot be stored whole, a detached sync fetches the rest. The data upgrade is
 * separate and shares no state with the two actions.
 */
#include "ui/baoxiao/baoxiao_presenter.h"

#include "bean/api_results.h"
#include "bean/bean_env.h"
#include "core/api_configs.h"
#include "core/bills/ledger.h"
#include "core/network/api/baoxiao_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "generated/s.h"
#include "utils/crash/detach.h"
#include "utils/decimal.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/store_seam.h"
#include "utils/ui_hooks.h"

#include <QCoroTask>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <algorithm>

namespace baoxiao_presenter_impl {

// Clamped at 0 because the splits subtract each share from what remains: a bill at -5 would
// otherwise raise the rest for the bills after it.
double openOf(const Bill& b) { return std::max(0.0, b.getRealMoney()); }

void announce() {
    send(events::assetRefreshLocal);
    send(events::billMainRefreshLocal);
    send(events::billBaoxiaoChange);
}

// The same after a commit of the ledger, which announced the accounts it wrote.
void announceAfter(const ledger::Result& written) {
    // Sent here only when the commit wrote no account, so that watchers of the accounts are not
    // told twice.
    if (written.assets.isEmpty()) send(events::assetRefreshLocal);
    send(events::billMainRefreshLocal);
    send(events::billBaoxiaoChange);
}

// Wraps the sync in a void task that detach() can own, so the reimbursement returns without
// waiting for it.
QCoro::Task<void> syncAfterUnreadable() { co_await dataSyncerV2().startSync(); }

} // namespace baoxiao_presenter_impl

using namespace baoxiao_presenter_impl;

// With open amounts 30, 50 and 20, an amount of 60 gives 30, 30 and 0, while 120 gives 30, 50 and
// 40: the newest bill is not capped at its own open amount. Bills with a share of 0 stay in the
// result.
QList<BaoxiaoShare> baoxiao_split::byAmount(const QList<Bill>& bills, double amount) {
    QList<BaoxiaoShare> out;
    Money rest = Money::of(amount);
    for (int i = 0; i < bills.size(); ++i) {
        const bool last = i == bills.size() - 1;
        Money share;
        if (last) {
            share = rest < Money() ? Money() : rest;
        } else {
            share = std::min(rest, Money::of(openOf(bills[i])));
            if (share < Money()) share = Money();
            rest -= share;
        }
        out.append({.billId = bills[i].id, .money = share.value()});
    }
    return out;
}

// The source total is handed out by open amounts, and target and base follow in proportion. With
// source 100, target 200, base 50 and open amounts 30 and 80, the first bill gets 30, 60 and 15
// and the last gets 70, 140 and 35.
QList<BaoxiaoShare> baoxiao_split::byCurrency(const QList<Bill>& bills, const CurrencyExtra& v) {
    QList<BaoxiaoShare> out;
    const double a = v.srcValue, b = v.targetValue, d = v.baseValue;
    double f = a, e = b, rest = d;
    for (int i = 0; i < bills.size(); ++i) {
        const bool last = i == bills.size() - 1;
        double l = 0, g = 0, h = 0;
        if (last) {
            // The last bill takes the remainders instead of a computed ratio, so the rounding
            // differences of the earlier bills end up here and the parts still add up to the
            // totals.
            l = f < 0 ? 0.0 : f;
            g = e;
            h = rest;
        } else {
            l = std::max(0.0, std::min(f, openOf(bills[i])));
            // A source total of 0 has no ratio to divide by; the earlier bills then get 0 and the
            // last one receives the whole target and base values.
            h = a != 0 ? Decimal::round2(d / a * l) : 0.0;
            g = a != 0 ? Decimal::round2(b / a * l) : 0.0;
            f = Decimal::sub(f, l);
            rest = Decimal::sub(rest, h);
            e = Decimal::sub(e, g);
        }
        // Written as a negated test so that NaN, which fails every comparison, is left out as well
        // as negative values.
        if (!(l >= 0 && g >= 0 && h >= 0)) continue;
        CurrencyExtra c;
        c.srcSymbol = v.srcSymbol;
        c.srcValue = l;
        c.targetSymbol = v.targetSymbol;
        c.targetValue = g;
        c.baseSymbol = v.baseSymbol;
        c.baseValue = h;
        out.append({.billId = bills[i].id, .money = l, .curr = c});
    }
    return out;
}

QList<Bill> BxPresenterImpl::refresh(BXFilterType type, qint64 bookId, const std::optional<QString>& keyword,
                                     bool includeSubCategories) {
    return BillDao().loadBaoxiao(BeanEnv::loginUserId(), bookId, type, keyword, includeSubCategories,
                                 UserApiConfigs::isTagEnabled());
}

// The ids are sorted because the order of a selection's hash is arbitrary: bills 7 and 3 give
// "finish:3:7" whichever comes first.
QString BxPresenterImpl::operationKey(const char* action, const QList<Bill>& bills) {
    QList<qint64> ids;
    for (const Bill& b : bills)
        ids << b.id;
    std::sort(ids.begin(), ids.end());
    QString key = QString::fromLatin1(action);
    for (qint64 id : ids)
        key += QLatin1Char(':') + QString::number(id);
    return key;
}

QString BxPresenterImpl::operationFor(const QString& key) {
    // The reference points into the hash, where operator[] has inserted an empty entry for a new
    // key, so assigning to it also stores the id.
    QString& id = _operations[key];
    if (id.isEmpty()) id = QUuid::createUuid().toString(QUuid::Id128);
    return id;
}

QCoro::Task<bool> BxPresenterImpl::doBaoxiao(QHash<qint64, Bill> selected, BaoxiaoFinishInput in) {
    QList<Bill> bills = selected.values();
    // Hash values come in no fixed order, while both splits expect the oldest bill first and treat
    // the last one specially.
    std::stable_sort(bills.begin(), bills.end(), &Bill::_sortByTimAsc);
    const QList<BaoxiaoShare> shares =
        in.values ? baoxiao_split::byCurrency(bills, *in.values) : baoxiao_split::byAmount(bills, in.amount);
    QList<BaoxiaoAPI::Share> parts;
    // The parts hold pointers into shares, which therefore has to stay alive and unchanged until
    // buildAmounts() has read them.
    for (const BaoxiaoShare& s : shares)
        parts.append({.billId = s.billId, .money = s.money, .currency = s.curr ? &*s.curr : nullptr});
    const QString uid = BeanEnv::loginUserId();
    std::optional<QStringList> images;
    if (!in.imageKeys.isEmpty()) images = in.imageKeys;
    const QString operation = operationKey("finish", bills);
    const QString operationId = operationFor(operation);
    const APIResult r =
        co_await BaoxiaoAPI().baoxiao(uid, in.account ? in.account->id : -1, in.time, images,
                                      BaoxiaoAPI::buildAmounts(parts), in.remark.trimmed(), in.tagIds, operationId);
    if (r.isSuccess()) _operations.remove(operation);
    if (!r.isSuccess() || store_seam::dropsAnswer()) co_return false;
    const std::optional<BaoxiaoResult> result = r.dataAs<BaoxiaoResult>();
    // An empty array still counts as bills having come; the account row is then not written
    // either.
    const bool withBills = r.json && r.json->contains("bills") && (*r.json)["bills"].is_array();
    bool stored = false;
    ledger::Result written;
    if (result) {
        try {
            // The answer's bills are the server's copies: synced, as a pull would store them (the
            // lists of reimbursable spends show synced bills only). Their records move the account
            // by the ledger's rule; the server's account row stands only when no bill came.
            QList<Bill> synced = result->bills;
            for (Bill& b : synced)
                b.status = 1;
            ledger::Write write;
            if (withBills)
                write.putAll(synced, ledger::Notice::None);
            else if (result->asset)
                write.putAsset(*result->asset);
            // The commit comes before the flag, so a throw anywhere in the block leaves stored
            // false and leads to the sync below.
            written = write.push(false).commit();
            stored = true;
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "reimbursement not stored:" << e.what();
        }
    }
    // An answer without bills needs the sync even if its account row was stored, but the toast is
    // kept for the case where nothing was.
    if (!stored || !withBills) {
        // The server made the reimbursement; the sync brings what was not stored from its answer.
        qCWarning(lcUi) << "reimbursement answer not stored whole; syncing";
        if (!stored) functions::toast(S::of().baoxiao_done_stored_later());
        detach(syncAfterUnreadable(), "sync after reimbursement");
    }
    if (stored)
        announceAfter(written);
    else
        announce();
    // The server has accepted by now, so a local storing failure still reports success to the
    // caller.
    co_return true;
}

bool BxPresenterImpl::processUnBaoxiaoAssets(const QList<Bill>& bills) {
    const QString uid = BeanEnv::loginUserId();
    ledger::Result written;
    try {
        // The records go (their accounts give the amounts back), the spends lose their list.
        ledger::Write write;
        // sources holds every given bill, even one without a list, so that its loose records can
        // be found; named holds the records already erased through a list.
        QSet<qint64> sources, named;
        for (Bill bill : bills) {
            sources.insert(bill.id);
            if (!bill.extra || !bill.extra->bxs) continue;
            QList<qint64> records;
            // The record ids have to be collected before markUnBaoxiao() changes the bill they are
            // read from.
            for (const auto& e : *bill.extra->bxs)
                records << e.first;
            named.unite(QSet<qint64>(records.begin(), records.end()));
            write.erase(records);
            bill.markUnBaoxiao();
            write.put(bill, ledger::Notice::None);
        }
        // Records of these bills that their lists do not name go as they are, moving nothing.
        QList<qint64> loose;
        // If bill 5 lists record 9 while records 9 and 12 both point back to bill 5, record 9 is
        // erased above with its account effect and only 12 is loose.
        for (const Bill& r :
             BillDao().listAll({QStringLiteral("userid"), QStringLiteral("type")}, {uid, int(Bill::BaoxiaoRecord)})) {
            const qint64 source = r.extra ? r.extra->bxsid : -1;
            if (source >= 1 && sources.contains(source) && !named.contains(r.id)) loose << r.id;
        }
        // Everything gathered above is written by this one commit; a failure lands in the catch
        // and no event is sent.
        written = write.eraseAsIs(loose).push(false).commit();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "reimbursement cancellation not written:" << e.what();
        functions::toastError(S::of().common_error_failed());
        return false;
    }
    announceAfter(written);
    return true;
}

QCoro::Task<bool> BxPresenterImpl::cancelBaoXiao(QHash<qint64, Bill> selected) {
    QList<Bill> bills = selected.values();
    std::stable_sort(bills.begin(), bills.end(), &Bill::_sortByTimAsc);
    QList<qint64> ids;
    for (const Bill& b : bills)
        ids << b.id;
    const QString operation = operationKey("cancel", bills);
    const QString operationId = operationFor(operation);
    const APIResult r = co_await BaoxiaoAPI().cancelBaoXiao(BeanEnv::loginUserId(), ids, operationId);
    // The operation id is kept on this path, so trying again with the same bills sends the same
    // one.
    if (!r.isSuccess()) co_return false;
    _operations.remove(operation);
    if (!processUnBaoxiaoAssets(bills)) co_return false;
    co_return true;
}

bool BxPresenterImpl::isUpgraded() { return KV::getUserBool(QString::fromLatin1(kUpgradeKey)); }

QCoro::Task<bool> BxPresenterImpl::upgrade() {
    const APIResult r = co_await BaoxiaoAPI().upgradeV2(BeanEnv::loginUserId());
    // A successful call is not enough: a missing or different value leaves the flag unset, so the
    // upgrade can be run again.
    if (!r.isSuccess() || r.dataAs<qint64>().value_or(0) != 1) co_return false;
    KV::saveUserBool(QString::fromLatin1(kUpgradeKey), true);
    co_await dataSyncerV2().startSync();
    co_return true;
}
