#include "logic/asset/asset_data_helper_logic.h"

#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/bill.h"
#include "bean/currency_extra.h"
#include "core/bills/ledger.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "utils/database/sqlite_db.h"
#include "utils/decimal.h"
#include "utils/events.h"
#include "utils/money.h"

#include <cmath>

namespace asset_data_helper_impl {

std::optional<Asset> readAsset(qint64 id) {
    if (id <= 0) return std::nullopt;
    return AssetDao().findById(std::optional<qint64>(id));
}

void move(Asset& a, double amount) { a.money = Decimal::add(a.money, amount); }

} // namespace asset_data_helper_impl

using namespace asset_data_helper_impl;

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
    return ledger::subBillAmount(assetCurrency, curr, amount);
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
