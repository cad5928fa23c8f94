#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "utils/money.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

struct CurrencyExtra;

// The one owner of bill writes. A write names the bills it stores, changes or deletes; commit()
// writes them and moves their accounts in one transaction, by the one rule of movesOf, and only
// then sends the notices. A write that fails sends nothing and leaves every row as it was.
namespace ledger {

// What a bill does to one account.
struct Move {
    qint64 assetId = -1;
    Money balance;
    Money principal; // the loan part's principal (debts and loans)
    Money paid;      // the loan part's amount paid back
};

// What the source account of a transfer pays: money plus a fee (fee above 0), else money.
double transferOut(double money, double fee);
// What the target account of a transfer receives: the converted value when the bill names a target
// currency with a value above 0; else money plus a coupon (fee below 0); else money.
double transferIn(const CurrencyExtra* curr, double money, double fee);
// A refund's or reimbursement record's amount in its account's currency.
double subBillAmount(const QString& assetCurrency, const CurrencyExtra* curr, double amount);

using CurrencyOf = std::function<QString(qint64 assetId)>;
// The moves entering the bill makes on its accounts. None for a deleted row, a reimbursement pack
// or a type without accounts. currencyOf gives an account's currency (refunds, reimbursement
// records); without it the sub-bill's own amount counts.
QList<Move> movesOf(const Bill& bill, const CurrencyOf& currencyOf = {});

// A balance beyond what the records read back.
struct TooLarge : std::runtime_error {
    TooLarge() : std::runtime_error("an amount beyond what the records read") {}
};

enum class Notice {
    Auto,   // billAdd for a new row, billEdit for a changed one
    Add,    // billAdd
    Edit,   // billEdit
    Delete, // billDelete
    None,   // none for this bill (a batch sends its own)
};

struct Result {
    QList<Asset> assets; // the accounts written, in the order first moved
    QList<Bill> bills;   // the bills stored, as written
};

class Write {
public:
    // Stores the bill in place of the row of its id; its accounts move by what the bill does now
    // less what the stored row did.
    Write& put(const Bill& bill, Notice notice = Notice::Auto);
    Write& putAll(const QList<Bill>& bills, Notice notice = Notice::Auto);
    // Rows the server made whose account moves came with the server's accounts (a pull, an
    // adoption): stored as they are, no account moves.
    Write& storeAsIs(const QList<Bill>& bills);
    // Marks the bill deleted (to be pushed) and undoes its moves. A source bill takes its refunds
    // and reimbursement records with it; a refund or record leaves its source bill's lists.
    Write& remove(const Bill& bill, Notice notice = Notice::Delete);
    // Deletes the rows of these ids outright (the server has them gone), undoing their moves.
    Write& erase(const QList<qint64>& ids);
    // Server-made rows deleted with no account moves (the server's accounts carry them).
    Write& eraseAsIs(const QList<qint64>& ids);
    // An account row as the server answered it, stored before this write's moves apply. It takes
    // the place of the moves named before it (a server row that holds a bill's move already).
    Write& putAsset(const Asset& asset);
    // An account moved by hand (a balance set by its editor), announced with the others.
    Write& moveAsset(qint64 assetId, Money delta);
    // Bulk changes of bills the server made already, run as one statement each, with no account
    // moves (the server's accounts carry them). count, when given, gets the rows changed.
    Write& replaceCategory(const QString& userId, qint64 cateId, qint64 newCateId, std::optional<qint64> newBookId);
    Write& clearBook(const QString& userId, qint64 bookId, qint64 start, qint64 end, qint64* count = nullptr);
    Write& dropSyncedOfBook(const QString& userId, qint64 bookId, qint64* count = nullptr);
    Write& dropSyncedChunk(const QString& userId, int limit, qint64* count = nullptr);
    Write& dropImport(const QString& userId, qint64 packId, qint64* count = nullptr);
    // An account the server deleted (its bills go with eraseAsIs / storeAsIs in the same write).
    Write& removeAsset(qint64 assetId);
    // The account's new name in the descriptions of its bills.
    Write& renameAccountInBills(const QString& userId, qint64 assetId, const QString& oldName, const QString& newName);
    // Other rows of the same change (a plan, a category), written inside the transaction.
    Write& also(std::function<void()> work);
    // Run after the commit, before the bill notices (events of the caller's own).
    Write& afterCommit(std::function<void()> notice);
    // Asks lists showing many bills to reload (billMainRefreshLocal) after the commit.
    Write& refreshLists();
    // Sends billDelete without a bill after the commit (a batch).
    Write& batchDeleted();
    // Sends billEdit without a bill after the commit (a batch).
    Write& batchEdited();
    // Starts a push of the waiting bills after the commit (the default for put and remove).
    Write& push(bool start);
    // The same, through this starter (a caller's own, faked in tests).
    Write& pushWith(std::function<void()> start);

    // Writes everything in one transaction, then sends the notices: afterCommit work,
    // assetDetailChangeSingle per account written, assetRefreshLocal, the bill notices, the list
    // refresh, the batch notices, then the push. Throws TooLarge or the store's error; nothing is sent then.
    Result commit();

private:
    struct Op {
        enum class Kind { Put, StoreAsIs, Remove, Erase, EraseAsIs, PutAsset, MoveAsset, Also };
        Kind kind;
        Bill bill;
        QList<Bill> bills;
        QList<qint64> ids;
        Asset asset;
        Money delta;
        Notice notice = Notice::Auto;
        std::function<void()> work;
    };
    std::vector<Op> _ops;
    std::vector<std::function<void()>> _after;
    bool _refreshLists = false;
    bool _batchDeleted = false;
    bool _batchEdited = false;
    std::optional<bool> _push;
    std::function<void()> _pushWith;
};

// Tests and benchmarks: who starts the push (default: the data syncer's push, detached), and a
// step that runs just before the commit (throw from it to fail a write midway).
void setPushStarter(std::function<void()> start);
void setBeforeCommit(std::function<void()> step);

} // namespace ledger
