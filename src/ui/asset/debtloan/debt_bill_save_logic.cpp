#include "ui/asset/debtloan/debt_bill_save_logic.h"

#include "core/account_manager.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "logic/asset/asset_data_helper_logic.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/money.h"

#include <qcoro/qcorotask.h>

#include <map>

namespace debt_bill_save_logic {

// The account rows one save touches, each read once (std::map: its objects never move).
class Accounts {
public:
    Asset* get(qint64 id) {
        if (id < 1) return nullptr;
        auto it = _rows.find(id);
        if (it == _rows.end()) {
            std::optional<Asset> row = AssetDao().findById(id);
            if (!row) return nullptr;
            it = _rows.emplace(id, *row).first;
        }
        return &it->second;
    }
    void writeAll() const {
        const AssetDao dao;
        for (const auto& [id, a] : _rows)
            dao.update(a);
    }
    QList<Asset> rows() const {
        QList<Asset> out;
        for (const auto& [id, a] : _rows)
            out << a;
        return out;
    }

private:
    std::map<qint64, Asset> _rows;
};

void fillBook(Bill& bill, const DebtBillBook& book) {
    bill.bookId = book.id;
    if (book.id != -1) bill.setBookName(book.name);
}

std::optional<QString> remarkOf(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QStringList> imagesOf(const QStringList& keys) {
    return keys.isEmpty() ? std::nullopt : std::optional<QStringList>(keys);
}

// Gives back what a stored repayment or interest bill of this form did.
void undoPayBill(const Bill& bill, Accounts& accounts) {
    const Money m = Money::of(bill.money);
    if (bill.type == Bill::DebtRepay || bill.type == Bill::DebtReceive) {
        if (Asset* debt = accounts.get(bill.getDebtCurrentAssetId())) {
            const bool loan = debt->stype == Asset::Loan;
            debt->money = (loan ? Money::of(debt->money) + m : Money::of(debt->money) - m).value();
            if (debt->loanInfo)
                debt->loanInfo->totalpay = (Money::of(debt->loanInfo->totalpay.value_or(0)) - m).value();
        }
        if (Asset* a = accounts.get(bill.getDebtAboutAssetId()))
            a->money = (bill.type == Bill::DebtRepay ? Money::of(a->money) + m : Money::of(a->money) - m).value();
    } else if (bill.type == Bill::InterestSpend || bill.type == Bill::InterestIncome) {
        if (Asset* a = accounts.get(bill.getDebtAboutAssetId()))
            a->money = (bill.type == Bill::InterestSpend ? Money::of(a->money) + m : Money::of(a->money) - m).value();
    }
}

// A bill of an earlier save that this one no longer makes: deleted, the push takes it away.
void markDeleted(const BillDao& bills, qint64 id) {
    std::optional<Bill> row = bills.findById(id);
    if (!row) return;
    row->status = Bill::Deleted;
    row->updatetime = Clock::nowSeconds();
    bills.insertOrReplace(*row);
}

} // namespace debt_bill_save_logic

using namespace debt_bill_save_logic;

namespace debt_bills {

DebtSaveResult saveAppend(const AppendInput& in) {
    const QString uid = AccountManager::instance().getLoginUserId();
    const BillDao bills;
    DebtSaveResult out;
    zdb::Transaction tx(DBProvider::db().database());
    Accounts accounts;
    Bill bill;
    double oldAmount = 0;
    qint64 oldAccountId = 0;
    std::optional<Bill> stored = in.editedBillId ? bills.findById(*in.editedBillId) : std::nullopt;
    if (stored) {
        bill = *stored;
        oldAmount = stored->money;
        oldAccountId = stored->getDebtAboutAssetId();
    } else {
        bill = Bill::newInstance(uid, in.type, std::nullopt, in.time, in.amount);
        if (in.editedBillId) bill.id = *in.editedBillId;
    }
    Asset* debt = accounts.get(in.debtId);
    // A bill whose debt is gone keeps no debt; its old account still gets its amount back.
    bill.setDebtCurrentAsset(debt);
    Asset* account = accounts.get(in.accountId);
    bill.setDebtAboutAsset(account);
    AssetDataHelper::handleDebtCurrentAssetData(bill.type, debt, in.amount, oldAmount);
    AssetDataHelper::handleDebtBillDesc(bill, debt, account);
    Asset* oldAccount = oldAccountId >= 1 ? accounts.get(oldAccountId) : nullptr;
    AssetDataHelper::handleDebtAboutAssetData(bill.type, account, oldAccount, in.amount, 0, oldAmount);
    fillBook(bill, in.book);
    bill.time = in.time;
    bill.remark = remarkOf(in.remark);
    bill.status = Bill::Changed;
    bill.money = Money::of(in.amount).value();
    bill.updatetime = Clock::nowSeconds();
    bill.images = imagesOf(in.images);
    accounts.writeAll();
    bills.insertOrReplace(bill);
    tx.commit();
    out.debt = debt ? std::optional<Asset>(*debt) : std::nullopt;
    out.changedAccounts = accounts.rows();
    out.bills << bill;
    return out;
}

Bill buildInterestBill(const DebtBillBook& book, const Asset& debt, const Asset* account, qint64 time,
                       const std::optional<QStringList>& images, double interest, const QString& remark) {
    const int type = debt.stype == Asset::Debt ? Bill::InterestSpend : Bill::InterestIncome;
    Bill bill = Bill::newInstance(AccountManager::instance().getLoginUserId(), type, remarkOf(remark), time,
                                  Money::of(interest).value(), images);
    fillBook(bill, book);
    bill.setDebtCurrentAsset(&debt);
    bill.setDebtAboutAsset(account);
    AssetDataHelper::handleDebtBillDesc(bill, &debt, account);
    return bill;
}

DebtSaveResult savePay(const PayInput& in) {
    const QString uid = AccountManager::instance().getLoginUserId();
    const BillDao bills;
    DebtSaveResult out;
    zdb::Transaction tx(DBProvider::db().database());
    Accounts accounts;
    // An earlier save of this form: its bills give their effect back and keep their ids.
    std::optional<qint64> payId, interestId;
    for (const Bill& p : in.prior) {
        const std::optional<Bill> row = bills.findById(p.id);
        if (p.type == Bill::DebtRepay || p.type == Bill::DebtReceive)
            payId = p.id;
        else
            interestId = p.id;
        if (row && row->status != Bill::Deleted) undoPayBill(*row, accounts);
    }
    Asset* debt = accounts.get(in.debtId);
    Asset* account = accounts.get(in.accountId);
    const QString remark = in.remark;
    if (!debt) return out; // rolled back: the debt is no longer stored
    if (in.principal > 0) {
        Bill bill = Bill::newInstance(uid, in.type, remarkOf(remark), in.time, Money::of(in.principal).value(),
                                      imagesOf(in.images));
        if (payId) bill.id = *payId;
        fillBook(bill, in.book);
        bill.setDebtCurrentAsset(debt);
        bill.setDebtAboutAsset(account);
        AssetDataHelper::handleDebtBillDesc(bill, debt, account);
        bills.insertOrReplace(bill);
        AssetDataHelper::handleDebtCurrentAssetData(in.type, debt, in.principal, 0);
        out.bills << bill;
    } else if (payId) {
        markDeleted(bills, *payId);
    }
    AssetDataHelper::handleDebtAboutAssetData(in.type, account, nullptr, in.principal, in.interest, 0);
    if (in.interest > 0) {
        const std::optional<QStringList> images = in.principal > 0 ? std::nullopt : imagesOf(in.images);
        Bill lixi = buildInterestBill(in.book, *debt, account, in.time + 1, images, in.interest, remark);
        if (interestId) lixi.id = *interestId;
        bills.insertOrReplace(lixi);
        out.bills << lixi;
    } else if (interestId) {
        markDeleted(bills, *interestId);
    }
    accounts.writeAll();
    tx.commit();
    out.debt = *debt;
    out.changedAccounts = accounts.rows();
    return out;
}

} // namespace debt_bills

namespace debt_bills {

QCoro::Task<std::optional<Asset>> finish(qint64 assetId, std::optional<QDate> date) {
    const APIResult r = co_await AssetAPI().finish(AccountManager::instance().getLoginUserId(), assetId, date);
    if (!r.isSuccess()) co_return std::nullopt;
    std::optional<Asset> row;
    try {
        row = AssetDao().findById(assetId);
        if (row) {
            if (date) {
                row->status = Asset::Finished;
                if (!row->extra) row->extra = AssetExtra();
                row->extra->ftime = date->startOfDay().toSecsSinceEpoch();
            } else {
                row->status = Asset::Shown;
            }
            AssetDao().update(*row);
        }
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "finished debt not stored:" << e.what();
    }
    send(events::assetRefreshLocal);
    if (row) send(events::assetRefreshDebtLocal, row->stype);
    co_return row;
}

} // namespace debt_bills
