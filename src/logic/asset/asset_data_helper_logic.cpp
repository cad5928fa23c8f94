/*
 * Small rules about how bills refer to accounts: which bill a sub-bill came from, how a debt bill
 * is described, and what becomes of an account's bills when it is deleted. For a deletion the
 * bills are first sorted into two lists, and the ledger then applies both together with the
 * removal of the account.
 */
#include "logic/asset/asset_data_helper_logic.h"

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/currency_extra.h"
#include "core/bills/ledger.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"

double AssetDataHelper::getAssetMoneyFromSubBill(const QString& assetCurrency, const CurrencyExtra* curr,
                                                 double amount) {
    return ledger::subBillAmount(assetCurrency, curr, amount);
}

// Returns -1 for a bill of another type as well as for a sub-bill without its extra data, so a
// caller cannot tell the two apart.
qint64 AssetDataHelper::getSourceBillIdFromSubBill(const Bill& bill) {
    if (bill.type == Bill::BaoxiaoRecord) return bill.extra ? bill.extra->bxsid : -1;
    if (bill.type == Bill::Refund) return bill.extra ? bill.extra->refundsid : -1;
    return -1;
}

void AssetDataHelper::handleDebtBillDesc(Bill& bill, const Asset* debt, const Asset* account) {
    // The description stays as it was unless both accounts are given, even for interest, which
    // uses only the account's name.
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
    // The server has deleted the account and these bills: no balance moves with them.
    QList<qint64> doomed;
    QList<Bill> detached;
    _deleteBillsWhenDeleteAsset(userId, assetId, doomed, detached);
    ledger::Write().eraseAsIs(doomed).storeAsIs(detached).removeAsset(assetId).push(false).commit();
}

void AssetDataHelper::_deleteBillsWhenDeleteAsset(const QString& userId, qint64 assetId, QList<qint64>& doomed,
                                                  QList<Bill>& detached) {
    for (Bill& b : BillDao().listByAsset(userId, assetId, {.startTimeInSec = -1})) {
        // A debt bill goes only with the debt account in assetid. If debt 7 has a bill with
        // account 3 in targetid, deleting 7 removes the bill, while deleting 3 keeps it with
        // targetid -1.
        const bool debtBill = b.assetid == assetId && (b.type == Bill::DebtReceive || b.type == Bill::DebtBorrow ||
                                                       b.type == Bill::DebtLend || b.type == Bill::DebtRepay);
        const bool interest = b.fromid == assetId && (b.type == Bill::InterestSpend || b.type == Bill::InterestIncome);
        const bool transfer =
            (b.type == Bill::Transfer || b.type == Bill::Repayment) && (b.fromid == assetId || b.targetid == assetId);
        if (debtBill || interest || transfer) {
            doomed << b.id;
            continue;
        }
        // Three separate tests, because one bill may name the account in more than one place.
        if (b.assetid == assetId) b.assetid = -1;
        if (b.fromid == assetId) b.fromid = -1;
        if (b.targetid == assetId) b.targetid = -1;
        detached << b;
    }
}
