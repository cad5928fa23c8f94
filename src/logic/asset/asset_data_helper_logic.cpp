#include "logic/asset/asset_data_helper_logic.h"

#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/bill.h"
#include "bean/currency_extra.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "utils/database/sqlite_db.h"
#include "utils/decimal.h"
#include "utils/events.h"
#include "utils/money.h"

#include <cmath>

double AssetDataHelper::getTransferFromAssetMoney(double money, double fee) {
    return fee > 0 ? Decimal::add(money, fee) : money;
}

double AssetDataHelper::get_transfer_target_asset_money(const CurrencyExtra* curr, double money, double fee) {
    if (curr) return curr->targetValue;
    return fee < 0 ? Decimal::add(money, std::fabs(fee)) : money;
}

double AssetDataHelper::getTransferTargetAssetMoney(const CurrencyExtra* curr, double money, double fee) {
    if (curr && curr->targetSymbol && curr->targetValue > 0) return curr->targetValue;
    return fee < 0 ? Decimal::add(money, std::fabs(fee)) : money;
}

namespace asset_data_helper_impl {

std::optional<Asset> readAsset(qint64 id) {
    if (id <= 0) return std::nullopt;
    return AssetDao().findById(std::optional<qint64>(id));
}

void writeAsset(const Asset& a) {
    AssetDao().update(a);
    send(events::assetDetailChangeSingle, a);
}

void move(Asset& a, double amount) { a.money = Decimal::add(a.money, amount); }

// Types 0, 10, 1, 11, 5, 20, 21: the bill's own account.
void deleteBillAsset(const Bill& bill) {
    std::optional<Asset> asset = readAsset(bill.assetid);
    if (!asset) return;
    switch (bill.type) {
    case Bill::Spend:
    case Bill::InterestSpend: move(*asset, bill.money); break;
    case Bill::Income:
    case Bill::InterestIncome: move(*asset, -bill.money); break;
    case Bill::Baoxiao:
        if (!bill.hasBaoxiaoedOld()) {
            move(*asset, bill.money);
        } else if (bill.targetid != bill.assetid) {
            move(*asset, bill.money);
            if (std::optional<Asset> into = readAsset(bill.targetid)) {
                move(*into, -bill.money);
                writeAsset(*into);
            }
        }
        break;
    case Bill::Refund:
    case Bill::BaoxiaoRecord:
        move(*asset,
             -AssetDataHelper::getAssetMoneyFromSubBill(asset->currencyOrBase(), bill.getCurrencyExtra(), bill.money));
        break;
    default: break;
    }
    writeAsset(*asset);
}

void deleteBillTransfer(const Bill& bill) {
    const double fee = bill.extra ? bill.extra->transfee : 0.0;
    std::optional<Asset> from = readAsset(bill.fromid);
    if (!from) return;
    move(*from, AssetDataHelper::getTransferFromAssetMoney(bill.money, fee));
    writeAsset(*from);
    if (std::optional<Asset> target = readAsset(bill.targetid)) {
        move(*target, -AssetDataHelper::getTransferTargetAssetMoney(bill.getCurrencyExtra(), bill.money, fee));
        if (AssetDao().update(*target)) send(events::assetDetailChangeSingle, *target);
    }
}

// Types 4 (payment received) and 9 (repayment).
void deleteBillDebtPayment(const Bill& bill) {
    if (std::optional<Asset> debt = readAsset(bill.getDebtCurrentAssetId())) {
        if (debt->stype == Asset::Debt)
            move(*debt, -bill.money);
        else if (debt->stype == Asset::Loan)
            move(*debt, bill.money);
        if (debt->loanInfo && debt->loanInfo->totalpay && *debt->loanInfo->totalpay > 0)
            debt->loanInfo->totalpay = Decimal::sub(*debt->loanInfo->totalpay, bill.money);
        writeAsset(*debt);
    }
    if (std::optional<Asset> other = readAsset(bill.getDebtAboutAssetId())) {
        move(*other, bill.type == Bill::DebtReceive ? -bill.money : bill.money);
        writeAsset(*other);
    }
}

// Types 6 (borrow) and 7 (lend).
void deleteBillDebtLoan(const Bill& bill) {
    const bool borrow = bill.type == Bill::DebtBorrow;
    if (std::optional<Asset> debt = readAsset(bill.getDebtCurrentAssetId())) {
        move(*debt, borrow ? bill.money : -bill.money);
        if (debt->loanInfo && debt->loanInfo->money)
            debt->loanInfo->money = Decimal::add(*debt->loanInfo->money, borrow ? bill.money : -bill.money);
        writeAsset(*debt);
    }
    if (std::optional<Asset> other = readAsset(bill.getDebtAboutAssetId())) {
        move(*other, borrow ? -bill.money : bill.money);
        writeAsset(*other);
    }
}

void removeId(std::optional<IdAmountMap>& map, qint64 id) {
    if (!map) return;
    map->removeIf([id](const QPair<qint64, double>& e) { return e.first == id; });
    if (map->isEmpty()) map.reset();
}

// A deleted refund or reimbursement record leaves its source bill.
void deleteSourceLink(const Bill& sub) {
    const qint64 sourceId = AssetDataHelper::getSourceBillIdFromSubBill(sub);
    if (sourceId <= 0) return;
    const BillDao dao;
    std::optional<Bill> source = dao.findById(sourceId);
    if (!source || !source->extra) return;
    BillExtra& extra = source->ensureExtra();
    if (extra.rfds && !extra.rfds->isEmpty()) {
        removeId(extra.rfds, sub.id);
    } else if (extra.refundid > 0 && extra.refundv.value_or(0) > 0) {
        extra.refundid = -1;
        extra.refundv = 0.0;
    }
    if (extra.bxs && !extra.bxs->isEmpty()) removeId(extra.bxs, sub.id);
    dao.update(*source);
}

// A deleted source bill takes its refunds and reimbursement records with it.
void deleteSubBills(const Bill& source) {
    if (!source.extra) return;
    QHash<qint64, Asset> cache;
    auto one = [&cache](qint64 id, double amount) {
        AssetDataHelper::handleDeleteSingleSubBillByDeleteSource(cache, id, amount);
    };
    const BillExtra& extra = *source.extra;
    if (!extra.rfds || extra.rfds->isEmpty()) {
        if (extra.refundid > 0 && extra.refundv.value_or(0) > 0) one(extra.refundid, *extra.refundv);
    } else {
        for (const auto& e : *extra.rfds)
            one(e.first, e.second);
    }
    if (extra.bxs)
        for (const auto& e : *extra.bxs)
            one(e.first, e.second);
    for (const Asset& a : std::as_const(cache))
        writeAsset(a);
}

} // namespace asset_data_helper_impl

using namespace asset_data_helper_impl;

QCoro::Task<void> AssetDataHelper::deleteSingleBill(Bill bill) {
    deleteSingleBillNow(bill);
    co_return;
}

void AssetDataHelper::deleteSingleBillNow(const Bill& bill) {
    if (BeanEnv::loginUserId().isEmpty()) return;
    switch (bill.type) {
    case Bill::Spend:
    case Bill::InterestSpend:
    case Bill::Income:
    case Bill::InterestIncome:
    case Bill::Baoxiao:
    case Bill::Refund:
    case Bill::BaoxiaoRecord:
        deleteBillAsset(bill);
        if (bill.type == Bill::Refund || bill.type == Bill::BaoxiaoRecord) deleteSourceLink(bill);
        if (bill.canRefund()) deleteSubBills(bill);
        break;
    case Bill::Transfer:
    case Bill::Repayment: deleteBillTransfer(bill); break;
    case Bill::DebtReceive:
    case Bill::DebtRepay: deleteBillDebtPayment(bill); break;
    case Bill::DebtBorrow:
    case Bill::DebtLend: deleteBillDebtLoan(bill); break;
    default: break;
    }
    send(events::assetRefreshLocal);
}

bool AssetDataHelper::handleDeleteSingleSubBillByDeleteSource(QHash<qint64, Asset>& cache, qint64 subBillId, double) {
    const BillDao dao;
    const std::optional<Bill> sub = dao.findById(subBillId);
    if (!sub) return false;
    if (sub->assetid > 0) {
        if (!cache.contains(sub->assetid)) {
            if (std::optional<Asset> a = readAsset(sub->assetid)) cache.insert(a->id, *a);
        }
        if (cache.contains(sub->assetid)) {
            Asset& a = cache[sub->assetid];
            move(a, -getAssetMoneyFromSubBill(a.currencyOrBase(), sub->getCurrencyExtra(), sub->money));
        }
    }
    dao.remove(subBillId);
    return true;
}

double AssetDataHelper::getAssetMoneyFromSubBill(const QString& assetCurrency, const CurrencyExtra* curr,
                                                 double amount) {
    if (!curr) return amount;
    const bool differs = assetCurrency.isEmpty() || !curr->srcSymbol || *curr->srcSymbol != assetCurrency;
    if (differs && curr->targetSymbol && curr->targetValue > 0) return curr->targetValue;
    return amount;
}

qint64 AssetDataHelper::getSourceBillIdFromSubBill(const Bill& bill) {
    if (bill.type == Bill::BaoxiaoRecord) return bill.extra ? bill.extra->bxsid : -1;
    if (bill.type == Bill::Refund) return bill.extra ? bill.extra->refundsid : -1;
    return -1;
}

namespace asset_data_helper_impl {

// A debt or loan read without its loan part counts its balance as the principal, nothing paid.
LoanInfo& ensureLoan(Asset& debt) {
    if (!debt.loanInfo) debt.loanInfo = LoanInfo();
    LoanInfo& loan = *debt.loanInfo;
    const Money paid = Money::of(loan.totalpay.value_or(0));
    if (!loan.money) {
        const Money balance = Money::of(debt.money);
        loan.money = (debt.stype == Asset::Loan ? balance + paid : balance - paid).value();
    }
    if (!loan.totalpay) loan.totalpay = 0.0;
    return loan;
}

} // namespace asset_data_helper_impl

void AssetDataHelper::handleDebtCurrentAssetData(int billType, Asset* debt, double amount, double oldAmount) {
    if (!debt) return;
    const Money m = Money::of(amount);
    switch (billType) {
    case Bill::DebtRepay: {
        LoanInfo& loan = ensureLoan(*debt);
        debt->money = (Money::of(debt->money) + m).value();
        loan.totalpay = (Money::of(*loan.totalpay) + m).value();
        break;
    }
    case Bill::DebtReceive: {
        LoanInfo& loan = ensureLoan(*debt);
        debt->money = (Money::of(debt->money) - m).value();
        loan.totalpay = (Money::of(*loan.totalpay) + m.abs()).value();
        break;
    }
    case Bill::DebtBorrow:
    case Bill::DebtLend: {
        LoanInfo& loan = ensureLoan(*debt);
        const Money d = m - Money::of(oldAmount);
        const Money paid = Money::of(*loan.totalpay);
        if (billType == Bill::DebtBorrow) {
            const Money principal = Money::of(*loan.money) - d;
            loan.money = principal.value();
            debt->money = (principal + paid).value();
        } else {
            const Money principal = Money::of(*loan.money) + d;
            loan.money = principal.value();
            debt->money = (principal - paid).value();
        }
        break;
    }
    default: break;
    }
}

void AssetDataHelper::handleDebtAboutAssetData(int billType, Asset* account, Asset* oldAccount, double amount,
                                               double interest, double oldAmount) {
    const AssetDao dao;
    switch (billType) {
    case Bill::DebtReceive:
    case Bill::DebtRepay: {
        if (!account) return;
        const Money total = Money::of(amount) + Money::of(interest);
        account->money =
            (billType == Bill::DebtReceive ? Money::of(account->money) + total : Money::of(account->money) - total)
                .value();
        dao.update(*account);
        break;
    }
    case Bill::DebtBorrow:
    case Bill::DebtLend: {
        const Money n = billType == Bill::DebtBorrow ? Money::of(amount) : -Money::of(amount);
        const Money o = billType == Bill::DebtBorrow ? Money::of(oldAmount) : -Money::of(oldAmount);
        if (account && oldAccount && account->id == oldAccount->id) {
            account->money = (Money::of(account->money) + n - o).value();
            *oldAccount = *account;
            dao.update(*account);
            break;
        }
        if (account) {
            account->money = (Money::of(account->money) + n).value();
            dao.update(*account);
        }
        if (oldAccount) {
            oldAccount->money = (Money::of(oldAccount->money) - o).value();
            dao.update(*oldAccount);
        }
        break;
    }
    default: break;
    }
}

void AssetDataHelper::handleDebtBillDesc(Bill& bill, const Asset* debt, const Asset* account) {
    if (!debt || !account) return;
    const QString arrow = QStringLiteral("->");
    switch (bill.type) {
    case Bill::DebtReceive:
    case Bill::DebtBorrow: bill.descinfo = debt->name + arrow + account->name; break;
    case Bill::DebtLend:
    case Bill::DebtRepay: bill.descinfo = account->name + arrow + debt->name; break;
    case Bill::InterestSpend:
    case Bill::InterestIncome: bill.descinfo = account->name; break;
    default: break;
    }
}

void AssetDataHelper::deleteAsset(const QString& userId, qint64 assetId) const {
    zdb::Transaction tx(DBProvider::db().database());
    AssetDao().remove(assetId);
    _deleteBillsWhenDeleteAsset(userId, assetId);
    tx.commit();
}

void AssetDataHelper::_deleteBillsWhenDeleteAsset(const QString& userId, qint64 assetId) {
    const BillDao dao;
    QList<qint64> doomed;
    QList<Bill> detached;
    for (Bill& b : dao.listByAsset(userId, assetId, {.startTimeInSec = -1})) {
        const bool debtBill = b.assetid == assetId && (b.type == Bill::DebtReceive || b.type == Bill::DebtBorrow ||
                                                       b.type == Bill::DebtLend || b.type == Bill::DebtRepay);
        const bool interest = b.fromid == assetId && (b.type == Bill::InterestSpend || b.type == Bill::InterestIncome);
        const bool transfer =
            (b.type == Bill::Transfer || b.type == Bill::Repayment) && (b.fromid == assetId || b.targetid == assetId);
        if (debtBill || interest || transfer) {
            doomed << b.id;
            continue;
        }
        if (b.assetid == assetId) b.assetid = -1;
        if (b.fromid == assetId) b.fromid = -1;
        if (b.targetid == assetId) b.targetid = -1;
        detached << b;
    }
    for (qint64 id : doomed)
        dao.remove(id);
    for (const Bill& b : detached)
        dao.update(b);
}
