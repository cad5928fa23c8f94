#pragma once

#include "bean/asset.h"
#include "bean/bill.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The book a debt bill is booked into.
struct DebtBillBook {
    qint64 id = -1;
    QString name;
};

// What one save of a debt form wrote, read back after the commit.
struct DebtSaveResult {
    std::optional<Asset> debt;    // none when the debt is no longer stored
    QList<Asset> changedAccounts; // every account row written, the debt included
    QList<Bill> bills;            // the bills written, in the order they were made
};

// The local saves of the debt forms: the bills go through the ledger, which moves the debt and
// the accounts by its one rule in the same commit and tells the lists; the push is the caller's.
// Throw (the store's error, ledger::TooLarge) when a write fails; then nothing is stored. A save
// whose debt is no longer stored writes nothing and returns no bills.
namespace debt_bills {

// A further borrowing (type 6) on a debt or lending (type 7) on a loan. With `editedBillId` the
// stored bill of that id is saved again: its old amount and account are given back first.
struct AppendInput {
    DebtBillBook book;
    qint64 debtId = -1;
    qint64 accountId = -1; // -1: no account
    int type = Bill::DebtBorrow;
    QString remark;
    double amount = 0;
    qint64 time = 0; // seconds
    QStringList images;
    std::optional<qint64> editedBillId;
};
DebtSaveResult saveAppend(const AppendInput& in);

// A repayment (type 9) of a debt or a receipt (type 4) on a loan, each with an optional interest
// bill (type 10 or 11) one second later. `prior` holds the bills of an earlier save of this form
// whose push failed: they are saved again under their ids, their effect given back first.
struct PayInput {
    DebtBillBook book;
    qint64 debtId = -1;
    qint64 accountId = -1;
    int type = Bill::DebtRepay;
    QString remark;
    double principal = 0;
    double interest = 0;
    qint64 time = 0;
    QStringList images;
    QList<Bill> prior;
};
DebtSaveResult savePay(const PayInput& in);

// The interest bill of a repayment or receipt, not stored.
Bill buildInterestBill(const DebtBillBook& book, const Asset& debt, const Asset* account, qint64 time,
                       const std::optional<QStringList>& images, double interest, const QString& remark);

// Finishes the debt or loan on the given day, or opens it again without one. On success the
// stored row takes the status (and, when finishing, extra.ftime: the day's local midnight;
// a reopen keeps the old one), then "asset.refresh_local" and "asset.refresh_debt_local" go out.
// The row as written, or none after a refusal.
QCoro::Task<std::optional<Asset>> finish(qint64 assetId, std::optional<QDate> date);

} // namespace debt_bills
