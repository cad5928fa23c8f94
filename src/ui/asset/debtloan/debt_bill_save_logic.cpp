/*
 * Turns the input of the debt forms into bills and commits them locally through the ledger,
 * leaving the push to the caller. Both saves look up the debt and account rows, link them to the
 * bills, commit once and collect the outcome through takeResult. Repeated saves are tied together
 * by bill id, so a caller that hands back the earlier id or bills gets those rows rewritten and no
 * second set. Finishing works the other way round: the server is asked first, and the local row
 * changes only after it agrees. Store errors leave the saves as exceptions, while finish catches
 * and logs them.
 */
#include "ui/asset/debtloan/debt_bill_save_logic.h"

#include "core/account_manager.h"
#include "core/bills/ledger.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "logic/asset/asset_data_helper_logic.h"
#include "utils/clock.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/money.h"

#include <qcoro/qcorotask.h>

namespace debt_bill_save_logic {

// Ids below 1 mean "none chosen" (the inputs default to -1), so they give no row without a
// database lookup.
std::optional<Asset> readAsset(qint64 id) {
    if (id < 1) return std::nullopt;
    return AssetDao().findById(id);
}

// The id is always taken over, the name only for an id other than -1. With -1, a stored bill that
// is saved again keeps the name it had.
void fillBook(Bill& bill, const DebtBillBook& book) {
    bill.bookId = book.id;
    if (book.id != -1) bill.setBookName(book.name);
}

// Empty text becomes no value, so clearing the remark of a stored bill removes the old one.
std::optional<QString> remarkOf(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QStringList> imagesOf(const QStringList& keys) {
    return keys.isEmpty() ? std::nullopt : std::optional<QStringList>(keys);
}

// The debt as the commit left it, and every account the write moved.
void takeResult(DebtSaveResult& out, const ledger::Result& written, qint64 debtId) {
    out.changedAccounts = written.assets;
    out.debt = readAsset(debtId);
}

} // namespace debt_bill_save_logic

using namespace debt_bill_save_logic;

namespace debt_bills {

DebtSaveResult saveAppend(const AppendInput& in) {
    const QString uid = AccountManager::instance().getLoginUserId();
    DebtSaveResult out;
    // Stays empty both for a new bill and for an id that the store no longer has; the two cases
    // part again below.
    std::optional<Bill> stored = in.editedBillId ? BillDao().findById(*in.editedBillId) : std::nullopt;
    Bill bill;
    if (stored) {
        // Starting from the stored row keeps what the form does not set, such as the bill's id and
        // type.
        bill = *stored;
    } else {
        bill = Bill::newInstance(uid, in.type, std::nullopt, in.time, in.amount);
        // The row is gone but the caller still knows the bill by this id, so the new one is made
        // under it.
        if (in.editedBillId) bill.id = *in.editedBillId;
    }
    const std::optional<Asset> debt = readAsset(in.debtId);
    const std::optional<Asset> account = readAsset(in.accountId);
    // A bill whose debt is gone keeps no debt; its old account still gets its amount back.
    bill.setDebtCurrentAsset(debt ? &*debt : nullptr);
    bill.setDebtAboutAsset(account ? &*account : nullptr);
    AssetDataHelper::handleDebtBillDesc(bill, debt ? &*debt : nullptr, account ? &*account : nullptr);
    fillBook(bill, in.book);
    // For a new bill this repeats what newInstance was given; for a stored one it carries the
    // edit.
    bill.time = in.time;
    bill.remark = remarkOf(in.remark);
    bill.status = Bill::Changed;
    // Replaces the raw amount passed to newInstance with the value that has gone through Money.
    bill.money = Money::of(in.amount).value();
    bill.updatetime = Clock::nowSeconds();
    bill.images = imagesOf(in.images);
    const ledger::Result written = ledger::Write().put(bill).push(false).commit();
    takeResult(out, written, in.debtId);
    out.bills << bill;
    return out;
}

// The type follows the kind of asset, not the type of the repayment bill: interest on a debt is
// spending, on anything else income. The account may be null; the debt must exist.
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
    DebtSaveResult out;
    // An earlier save of this form: its bills are stored again under their ids.
    std::optional<Bill> priorPay, priorInterest;
    // Sorts the earlier bills by type: a repayment or receipt is the principal bill, whatever else
    // is there counts as interest. The form makes at most one of each.
    for (const Bill& p : in.prior) {
        if (p.type == Bill::DebtRepay || p.type == Bill::DebtReceive)
            priorPay = p;
        else
            priorInterest = p;
    }
    const std::optional<Asset> debt = readAsset(in.debtId);
    // The empty bill list is how the caller learns that nothing was written.
    if (!debt) return out; // the debt is no longer stored: nothing is written
    const std::optional<Asset> account = readAsset(in.accountId);
    const Asset* accountRow = account ? &*account : nullptr;
    // Principal and interest collect in one write, so a single commit stores both.
    ledger::Write write;
    if (in.principal > 0) {
        Bill bill = Bill::newInstance(uid, in.type, remarkOf(in.remark), in.time, Money::of(in.principal).value(),
                                      imagesOf(in.images));
        // Taking the earlier id makes this a rewrite of that bill; a fresh id would add a second
        // repayment.
        if (priorPay) bill.id = priorPay->id;
        fillBook(bill, in.book);
        bill.setDebtCurrentAsset(&*debt);
        bill.setDebtAboutAsset(accountRow);
        AssetDataHelper::handleDebtBillDesc(bill, &*debt, accountRow);
        write.put(bill);
        out.bills << bill;
    } else if (priorPay) {
        // A bill of the earlier save that this one no longer makes: deleted, the push takes it away.
        Bill gone = *priorPay;
        gone.updatetime = Clock::nowSeconds();
        write.remove(gone);
    }
    if (in.interest > 0) {
        // The images go to one bill only. With principal 500 and interest 20 the principal bill
        // has them; with principal 0 and interest 20 the interest bill does.
        const std::optional<QStringList> images = in.principal > 0 ? std::nullopt : imagesOf(in.images);
        Bill lixi = buildInterestBill(in.book, *debt, accountRow, in.time + 1, images, in.interest, in.remark);
        if (priorInterest) lixi.id = priorInterest->id;
        write.put(lixi);
        out.bills << lixi;
    } else if (priorInterest) {
        Bill gone = *priorInterest;
        gone.updatetime = Clock::nowSeconds();
        write.remove(gone);
    }
    takeResult(out, write.push(false).commit(), in.debtId);
    return out;
}

} // namespace debt_bills

namespace debt_bills {

// The arguments are taken by value because the coroutine outlives the call that started it once it
// waits for the server.
QCoro::Task<std::optional<Asset>> finish(qint64 assetId, std::optional<QDate> date) {
    const APIResult r = co_await AssetAPI().finish(AccountManager::instance().getLoginUserId(), assetId, date);
    if (!r.isSuccess()) co_return std::nullopt;
    std::optional<Asset> row;
    try {
        // Read after the wait, so the change goes onto the row as it is now and not onto a copy
        // from before the request.
        row = AssetDao().findById(assetId);
        if (row) {
            if (date) {
                row->status = Asset::Finished;
                if (!row->extra) row->extra = AssetExtra();
                row->extra->ftime = date->startOfDay().toSecsSinceEpoch();
            } else {
                row->status = Asset::Shown;
            }
            ledger::Write().putAsset(*row).push(false).commit();
        }
    } catch (const std::exception& e) {
        // The server has already accepted the change here, so a local store error is logged and
        // not thrown on.
        qCWarning(lcDb) << "finished debt not stored:" << e.what();
    }
    if (row) send(events::assetRefreshDebtLocal, row->stype);
    co_return row;
}

} // namespace debt_bills
