/*
 * Applies a queue of bill operations to the database as one transaction and announces the result
 * afterwards. Write's methods fill the queue; commit() replays it in order on two in-memory
 * caches, Rows for bills and Accounts for balances, so a later operation sees what an earlier one
 * did. movesOf gives a bill's effect on its accounts: entering a bill adds it, undoing the stored
 * row subtracts it, and an edit thus moves the difference. Changed bills are written first, then
 * the queued extra work runs, then changed accounts are saved. Events and the push come after the
 * transaction has closed, so an exception inside it skips them.
 */
#include "core/bills/ledger.h"

#include "bean/bean_env.h"
#include "bean/currency_extra.h"
#include "bean/json_amounts.h"
#include "core/asset/asset_store.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "utils/crash/detach.h"
#include "utils/database/sqlite_db.h"
#include "utils/decimal.h"
#include "utils/events.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <cmath>

namespace ledger_impl {

// Returned by reference so that setPushStarter can replace the stored function; the replacement
// then serves later commits of any Write.
std::function<void()>& pushStarter() {
    static std::function<void()> start = [] {
        detach(dataSyncerV2().startPush(), QStringLiteral("push after a bill write"));
    };
    return start;
}

// Empty until setBeforeCommit fills it, so commit() tests it before the call.
std::function<void()>& beforeCommit() {
    static std::function<void()> step;
    return step;
}

// NaN and infinities fail the first test; the limit itself still passes, with either sign.
bool readable(double v) { return std::isfinite(v) && std::fabs(v) <= json_utils::kMaxAmount; }

// Drops a move whose id is 0 or below, so movesOf can name both accounts of a bill without testing
// them: a transfer with no target account yields just the source's move.
void add(QList<ledger::Move>& out, qint64 assetId, Money balance, Money principal = {}, Money paid = {}) {
    if (assetId <= 0) return;
    out.append({assetId, balance, principal, paid});
}

// The accounts of one write: read once, moved in memory, written at the end.
class Accounts {
public:
    // Returns null for an account that isn't there. A miss is cached too, as an empty slot, so the
    // store is asked once per id. The pointer leads into _rows, and finding another new id can
    // move that vector's storage, so don't keep it across a further find.
    Asset* find(qint64 id) {
        if (id <= 0) return nullptr;
        if (auto it = _index.constFind(id); it != _index.constEnd()) return _rows[*it] ? &*_rows[*it] : nullptr;
        std::optional<Asset> row = AssetDao().findById(std::optional<qint64>(id));
        if (!row) qCDebug(lcDb) << "ledger: the bill's account is gone:" << id;
        // Taken before the two appends, so the size is the slot the row is about to get. _loaded
        // and _rows must grow together, as one index serves both.
        _index.insert(id, int(_rows.size()));
        _loaded.push_back(row);
        _rows.push_back(std::move(row));
        return _rows.back() ? &*_rows.back() : nullptr;
    }
    // A missing account gives an empty string, which subBillAmount counts as a currency that
    // differs.
    QString currencyOf(qint64 id) {
        const Asset* a = find(id);
        return a ? a->currencyOrBase() : QString();
    }
    // The find makes sure a slot exists, even for an account not yet stored; it makes none for an
    // id of 0 or below, so the id must be above 0. Moves applied later add to the figures given
    // here.
    void replace(const Asset& asset) {
        find(asset.id);
        _rows[_index.value(asset.id)] = asset;
        _replaced.insert(asset.id);
        _touched.insert(asset.id);
    }
    // Adds the move for sign +1 and takes it back for -1. A missing account is skipped, so a bill
    // can still be changed or removed after its account is gone.
    void apply(const ledger::Move& m, int sign) {
        Asset* a = find(m.assetId);
        if (!a) return;
        auto signedOf = [sign](Money v) { return sign > 0 ? v : -v; };
        // The loan part first: one read without it starts from the balance before this move.
        if (!m.principal.isZero() || !m.paid.isZero()) {
            LoanInfo& loan = ensureLoan(*a);
            loan.money = (Money::of(loan.money.value_or(0)) + signedOf(m.principal)).value();
            loan.totalpay = (Money::of(loan.totalpay.value_or(0)) + signedOf(m.paid)).value();
        }
        a->money = (Money::of(a->money) + signedOf(m.balance)).value();
        // Tested after each move, so an intermediate balance past the limit fails the whole write
        // even if a later move would bring it back.
        if (!readable(a->money)) throw ledger::TooLarge();
        _touched.insert(a->id);
    }
    // For changes made directly on the account instead of through apply: without the mark,
    // writeTouched would pass it over.
    Asset* touch(qint64 id) {
        Asset* a = find(id);
        if (a) _touched.insert(id);
        return a;
    }
    // Writes the accounts this write changed (an account moved back to where it was is left alone).
    QList<Asset> writeTouched() {
        // Follows _rows, so the order is that of the first lookup of each account, a currency
        // lookup included.
        QList<Asset> out;
        for (size_t i = 0; i < _rows.size(); ++i) {
            const std::optional<Asset>& a = _rows[i];
            if (!a || !_touched.contains(a->id)) continue;
            // A replaced account is written even when its figures match, because sameFigures
            // compares a few fields and the new row may differ in others.
            if (_replaced.contains(a->id) || !sameFigures(*a, _loaded[i])) out.append(*a);
        }
        if (!out.isEmpty()) AssetDao().saveAll(out);
        return out;
    }

private:
    // Compares the balance, the loan part and the last payment time, the fields that moves and
    // commit() change. Anything else changed on an account needs its own comparison here or it
    // won't be saved. A loan part created by ensureLoan counts as a change, even if the amounts
    // were moved back.
    static bool sameFigures(const Asset& a, const std::optional<Asset>& before) {
        if (!before) return false;
        auto loanOf = [](const Asset& x) {
            return x.loanInfo ? std::pair{x.loanInfo->money, x.loanInfo->totalpay}
                              : std::pair<std::optional<double>, std::optional<double>>{};
        };
        return a.money == before->money && loanOf(a) == loanOf(*before) && a.lastPayTime == before->lastPayTime;
    }

    // A debt or loan read without its loan part counts its balance as the principal, nothing paid.
    static LoanInfo& ensureLoan(Asset& debt) {
        // Rebuilds the principal from what is left. A debt at -300 with 100 paid back began at
        // -300 - 100 = -400; a loan at 300 with 100 paid back began at 300 + 100 = 400. It has to
        // run before the balance moves, or the current move would be counted twice.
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

    // Current state, one slot per account looked up; an empty slot is an account the store doesn't
    // have.
    std::vector<std::optional<Asset>> _rows;
    // The same slots as first read, left unchanged as the baseline for sameFigures.
    std::vector<std::optional<Asset>> _loaded;
    QHash<qint64, int> _index;
    QSet<qint64> _touched;
    QSet<qint64> _replaced;
};

// The bill rows as this write leaves them, read once from the store.
class Rows {
public:
    // Reads many rows with one query. Ids already cached are left out, so a change waiting in this
    // write isn't overwritten by the stored row, and ids without a row are remembered as empty.
    void preload(const QList<qint64>& ids) {
        QList<qint64> missing;
        for (qint64 id : ids)
            if (id > 0 && !_now.contains(id)) missing << id;
        if (missing.isEmpty()) return;
        const QHash<qint64, zdb::Row> rows = BillDao().rawRowsOf(missing);
        for (qint64 id : missing) {
            auto it = rows.constFind(id);
            _now.insert(id, it == rows.constEnd() ? std::nullopt : Bill::fromJson(*it));
        }
    }
    // Hands out a copy: a change to it counts once it is given back through set.
    std::optional<Bill> get(qint64 id) {
        preload({id});
        return _now.value(id);
    }
    // The id joins _order at its first change; later changes replace the value, so each row is
    // written once, in its last state.
    void set(const Bill& bill) {
        if (!_dirty.contains(bill.id)) _order << bill.id;
        _now.insert(bill.id, bill);
        _dirty.insert(bill.id);
    }
    // Leaves an empty value, which write() turns into a delete. A set after a drop keeps the row,
    // as the last call wins.
    void drop(qint64 id) {
        preload({id});
        if (!_dirty.contains(id)) _order << id;
        _now.insert(id, std::nullopt);
        _dirty.insert(id);
    }
    // Writes the changed rows: the kept ones replace, the dropped ones are deleted.
    QList<Bill> write() {
        QList<Bill> kept;
        QList<qint64> gone;
        for (qint64 id : std::as_const(_order)) {
            if (const std::optional<Bill>& b = _now.value(id))
                kept << *b;
            else
                gone << id;
        }
        if (!gone.isEmpty()) {
            // One statement; a row left behind (a trigger that ignores the delete) fails the write.
            BillDao().deleteRows(gone);
            if (!BillDao().rawRowsOf(gone).isEmpty()) throw std::runtime_error("the bills could not be deleted");
        }
        if (!kept.isEmpty()) BillDao().saveAll(kept);
        return kept;
    }

private:
    QHash<qint64, std::optional<Bill>> _now;
    QSet<qint64> _dirty;
    QList<qint64> _order;
};

// Resets the map when its last entry goes, so a source without sub-bills holds no map instead of
// an empty one.
void removeId(std::optional<IdAmountMap>& map, qint64 id) {
    if (!map) return;
    map->removeIf([id](const QPair<qint64, double>& e) { return e.first == id; });
    if (map->isEmpty()) map.reset();
}

// Gives -1 when the bill is no sub-bill or carries no extra; the caller acts on ids above 0.
qint64 sourceIdOf(const Bill& sub) {
    if (sub.type == Bill::BaoxiaoRecord) return sub.extra ? sub.extra->bxsid : -1;
    if (sub.type == Bill::Refund) return sub.extra ? sub.extra->refundsid : -1;
    return -1;
}

// The refunds and reimbursement records a source bill lists.
QList<qint64> subBillIdsOf(const Bill& source) {
    // The older single refund counts when the refund map is missing or empty, so a bill carrying
    // both forms doesn't list its refund twice. Reimbursement records are added in either case.
    QList<qint64> out;
    if (!source.canRefund() || !source.extra) return out;
    const BillExtra& extra = *source.extra;
    if (!extra.rfds || extra.rfds->isEmpty()) {
        if (extra.refundid > 0 && extra.refundv.value_or(0) > 0) out << extra.refundid;
    } else {
        for (const auto& e : *extra.rfds)
            out << e.first;
    }
    if (extra.bxs)
        for (const auto& e : *extra.bxs)
            out << e.first;
    return out;
}

// Keeps a notice together with the bill handed to the write until the transaction has closed.
struct PendingNotice {
    ledger::Notice notice;
    Bill bill;
};

} // namespace ledger_impl

namespace ledger {

using namespace ledger_impl;

// With money 100, a fee of 2 makes the source pay 102; a fee of -5 leaves it at 100, since a
// negative fee is credited to the target by transferIn.
double transferOut(double money, double fee) { return fee > 0 ? Decimal::add(money, fee) : money; }

// A usable converted value wins and the fee is then ignored. Otherwise money 100 with a fee of -5
// brings 105, and with a fee of 2 brings 100.
double transferIn(const CurrencyExtra* curr, double money, double fee) {
    if (curr && curr->targetSymbol && curr->targetValue > 0) return curr->targetValue;
    return fee < 0 ? Decimal::add(money, std::fabs(fee)) : money;
}

// Say a bill of 100 has source currency CNY and a target value of 14: an account in CNY gets 100,
// an account in USD gets 14. An unknown account currency or a missing source symbol counts as
// different; without a target value above 0 the amount stays as it is.
double subBillAmount(const QString& assetCurrency, const CurrencyExtra* curr, double amount) {
    if (!curr) return amount;
    const bool differs = assetCurrency.isEmpty() || !curr->srcSymbol || *curr->srcSymbol != assetCurrency;
    if (differs && curr->targetSymbol && curr->targetValue > 0) return curr->targetValue;
    return amount;
}

// Entering and undoing both rely on this rule, so they cancel out as long as the same bill and
// account currency go in.
QList<Move> movesOf(const Bill& bill, const CurrencyOf& currencyOf) {
    QList<Move> out;
    // A deleted row has no effect, so removing a bill twice moves its accounts once, and storing a
    // deleted bill over a live one just undoes the live one.
    if (bill.status == Bill::Deleted) return out;
    const Money m = Money::of(bill.money);
    switch (bill.type) {
    case Bill::Spend:
    case Bill::InterestSpend: add(out, bill.assetid, -m); break;
    case Bill::Income:
    case Bill::InterestIncome: add(out, bill.assetid, m); break;
    case Bill::Baoxiao:
        add(out, bill.assetid, -m);
        // Reimbursed in the older form: the reimbursement went into the target account.
        if (bill.hasBaoxiaoedOld()) add(out, bill.targetid, m);
        break;
    case Bill::Refund:
    case Bill::BaoxiaoRecord: {
        const QString currency = currencyOf && bill.assetid > 0 ? currencyOf(bill.assetid) : QString();
        const double amount = currencyOf ? subBillAmount(currency, bill.getCurrencyExtra(), bill.money) : bill.money;
        add(out, bill.assetid, Money::of(amount));
        break;
    }
    case Bill::Transfer:
    case Bill::Repayment: {
        // The sign of the fee decides who it concerns: above 0 the source pays it on top, below 0
        // the target gets it as extra.
        const double fee = bill.extra ? bill.extra->transfee : 0.0;
        add(out, bill.fromid, -Money::of(transferOut(bill.money, fee)));
        add(out, bill.targetid, Money::of(transferIn(bill.getCurrencyExtra(), bill.money, fee)));
        break;
    }
    case Bill::DebtReceive: // a loan paid back: the loan shrinks, the receiving account grows
        add(out, bill.getDebtCurrentAssetId(), -m, {}, m.abs());
        add(out, bill.getDebtAboutAssetId(), m);
        break;
    case Bill::DebtRepay: // a debt paid back: the (negative) debt rises towards 0
        add(out, bill.getDebtCurrentAssetId(), m, {}, m);
        add(out, bill.getDebtAboutAssetId(), -m);
        break;
    // Borrowing 400 takes balance and principal of the debt from 0 to -400 and adds 400 to the
    // other account. Principal and paid part are kept apart, so a later repayment of 100 gives
    // balance -300, principal -400, paid 100.
    case Bill::DebtBorrow:
        add(out, bill.getDebtCurrentAssetId(), -m, -m);
        add(out, bill.getDebtAboutAssetId(), m);
        break;
    case Bill::DebtLend:
        add(out, bill.getDebtCurrentAssetId(), m, m);
        add(out, bill.getDebtAboutAssetId(), -m);
        break;
    default: break;
    }
    return out;
}

// Queues a copy; the store isn't touched until commit(), so later changes to the caller's bill
// have no effect on this write.
Write& Write::put(const Bill& bill, Notice notice) {
    _ops.push_back({.kind = Op::Kind::Put, .bill = bill, .notice = notice});
    return *this;
}

Write& Write::putAll(const QList<Bill>& bills, Notice notice) {
    for (const Bill& b : bills)
        put(b, notice);
    return *this;
}

// Unlike put, this neither queues a notice nor asks for a push.
Write& Write::storeAsIs(const QList<Bill>& bills) {
    if (!bills.isEmpty()) _ops.push_back({.kind = Op::Kind::StoreAsIs, .bills = bills, .notice = Notice::None});
    return *this;
}

Write& Write::remove(const Bill& bill, Notice notice) {
    _ops.push_back({.kind = Op::Kind::Remove, .bill = bill, .notice = notice});
    return *this;
}

// Queues no notice and no push; a caller that needs them asks with refreshLists, batchDeleted or
// push.
Write& Write::erase(const QList<qint64>& ids) {
    if (!ids.isEmpty()) _ops.push_back({.kind = Op::Kind::Erase, .ids = ids});
    return *this;
}

Write& Write::eraseAsIs(const QList<qint64>& ids) {
    if (!ids.isEmpty()) _ops.push_back({.kind = Op::Kind::EraseAsIs, .ids = ids});
    return *this;
}

Write& Write::putAsset(const Asset& asset) {
    _ops.push_back({.kind = Op::Kind::PutAsset, .asset = asset});
    return *this;
}

Write& Write::moveAsset(qint64 assetId, Money delta) {
    _ops.push_back({.kind = Op::Kind::MoveAsset, .ids = {assetId}, .delta = delta});
    return *this;
}

// The work runs after the bill rows are written and before the accounts are saved, wherever it
// stands in the queue; several pieces keep their order. An exception from it fails the write.
Write& Write::also(std::function<void()> work) {
    _ops.push_back({.kind = Op::Kind::Also, .work = std::move(work)});
    return *this;
}

Write& Write::replaceCategory(const QString& userId, qint64 cateId, qint64 newCateId, std::optional<qint64> newBookId) {
    return also([=] { BillDao().replaceCategory(userId, cateId, newCateId, newBookId); });
}

// count is kept as a plain pointer and filled during commit(), so it must stay valid until then.
// It is set before the transaction commits, so use it once commit() has returned.
Write& Write::clearBook(const QString& userId, qint64 bookId, qint64 start, qint64 end, qint64* count) {
    return also([=] {
        const qint64 n = BillDao().clearBook(userId, bookId, start, end);
        if (count) *count = n;
    });
}

Write& Write::dropSyncedOfBook(const QString& userId, qint64 bookId, qint64* count) {
    return also([=] {
        const qint64 n = BillDao().deleteSyncedOfBook(userId, bookId);
        if (count) *count = n;
    });
}

Write& Write::dropSyncedChunk(const QString& userId, int limit, qint64* count) {
    return also([=] {
        const qint64 n = BillDao().deleteSyncedChunkOfUser(userId, limit);
        if (count) *count = n;
    });
}

Write& Write::dropImport(const QString& userId, qint64 packId, qint64* count) {
    return also([=] {
        const qint64 n = BillDao().deleteImportList(userId, packId);
        if (count) *count = n;
    });
}

// Runs before the moved accounts are saved, so the same write must not also move this account.
Write& Write::removeAsset(qint64 assetId) {
    return also([assetId] { AssetDao().remove(assetId); });
}

Write& Write::renameAccountInBills(const QString& userId, qint64 assetId, const QString& oldName,
                                   const QString& newName) {
    return also([=] { BillDao().changeAssetName(userId, assetId, oldName, newName); });
}

Write& Write::afterCommit(std::function<void()> notice) {
    _after.push_back(std::move(notice));
    return *this;
}

Write& Write::refreshLists() {
    _refreshLists = true;
    return *this;
}

Write& Write::batchDeleted() {
    _batchDeleted = true;
    return *this;
}

Write& Write::batchEdited() {
    _batchEdited = true;
    return *this;
}

// Overrides the default both ways: false silences the push of a put or remove, true asks for one
// after a write that would start none.
Write& Write::push(bool start) {
    _push = start;
    return *this;
}

Write& Write::pushWith(std::function<void()> start) {
    // Read before the move below empties the parameter. An empty function therefore turns the push
    // off.
    _push = bool(start);
    _pushWith = std::move(start);
    return *this;
}

// The queue isn't emptied, so call this once per Write: a second call would replay it, and a
// moveAsset would move its account again.
Result Write::commit() {
    Result result;
    QList<PendingNotice> notices;
    bool pushByDefault = false;
    {
        // Lives for this block alone. An exception leaves the block before tx.commit() and skips
        // the notices below it.
        zdb::Transaction tx(DBProvider::db().database());
        // Accounts are the signed-in user's: signed out, bills are written and nothing moves.
        const bool signedIn = BeanEnv::isSignedIn();
        Accounts accounts;
        Rows rows;
        // Asks the cached accounts, so an account stored by putAsset earlier in this write already
        // answers with its new currency.
        const CurrencyOf currencyOf = [&accounts](qint64 id) { return accounts.currencyOf(id); };
        // Takes back what the row did as it stands in this write; a bill without a row has nothing
        // to undo.
        auto undo = [&](const std::optional<Bill>& old) {
            if (!old || !signedIn) return;
            for (const Move& m : movesOf(*old, currencyOf))
                accounts.apply(m, -1);
        };
        auto enter = [&](const Bill& b) {
            if (!signedIn) return;
            for (const Move& m : movesOf(b, currencyOf))
                accounts.apply(m, +1);
        };

        // Collected first so that one query reads the rows of the named bills. Bills stored as
        // they are need no old row, and sub-bills and sources are read once their ids are known.
        QList<qint64> ids;
        for (const Op& op : _ops) {
            if (op.kind == Op::Kind::Put || op.kind == Op::Kind::Remove) ids << op.bill.id;
            if (op.kind == Op::Kind::Erase || op.kind == Op::Kind::EraseAsIs) ids << op.ids;
        }
        rows.preload(ids);

        for (const Op& op : _ops) {
            switch (op.kind) {
            case Op::Kind::Put: {
                // Must be read before rows.set replaces it. For two puts of one id in a write,
                // this is the first put, so the last one alone counts in the end.
                const std::optional<Bill> old = rows.get(op.bill.id);
                const bool wasLive = old && old->status != Bill::Deleted;
                // Accounts are announced in the order first moved: a spend's or income's former
                // account before its new one, the new accounts first for every other bill.
                const bool newFirst =
                    op.bill.type != Bill::Spend && op.bill.type != Bill::Income && op.bill.type != Bill::Baoxiao;
                // The sums come out the same in either order. A spend edited from 30 to 50 on an
                // account at 100 goes to 130 with the undo, then to 80.
                if (newFirst) enter(op.bill);
                undo(old);
                if (!newFirst) enter(op.bill);
                // A repayment that newly becomes live moves the last payment time, and forward
                // only, so entering an older one changes nothing. Editing or removing a repayment
                // leaves the time alone.
                if (signedIn && op.bill.type == Bill::Repayment && !wasLive && op.bill.status != Bill::Deleted) {
                    if (Asset* target = accounts.touch(op.bill.targetid))
                        if (!target->lastPayTime || *target->lastPayTime < op.bill.time)
                            target->lastPayTime = op.bill.time;
                }
                rows.set(op.bill);
                // A stored row marked deleted counts as absent, so bringing the bill back is
                // announced as an addition.
                const Notice n = op.notice == Notice::Auto ? (wasLive ? Notice::Edit : Notice::Add) : op.notice;
                notices.append({n, op.bill});
                pushByDefault = true;
                break;
            }
            case Op::Kind::StoreAsIs:
                for (const Bill& b : op.bills)
                    rows.set(b);
                break;
            case Op::Kind::Remove: {
                // When there is no stored row, the caller's bill still serves to find sub-bills
                // and source, but no move of its own is undone.
                const std::optional<Bill> old = rows.get(op.bill.id);
                const Bill& gone = old ? *old : op.bill;
                undo(old);
                if (old) {
                    // The row stays, marked, because the deletion still has to be pushed; dropping
                    // it here would leave nothing to send.
                    Bill marked = *old;
                    marked.status = Bill::Deleted;
                    marked.updatetime = op.bill.updatetime > 0 ? op.bill.updatetime : marked.updatetime;
                    rows.set(marked);
                }
                // A source bill takes its refunds and reimbursement records with it.
                const QList<qint64> subs = subBillIdsOf(gone);
                rows.preload(subs);
                // With an account at 500, a source bill of 100 and its refund of 20 bring it to
                // 420. The removal adds 100 above and takes 20 here, which gives 500 again.
                for (qint64 id : subs) {
                    undo(rows.get(id));
                    rows.drop(id);
                }
                // A refund or record leaves its source's lists; the source keeps its sync status.
                const qint64 sourceId = sourceIdOf(gone);
                if (sourceId > 0) {
                    if (std::optional<Bill> source = rows.get(sourceId); source && source->extra) {
                        BillExtra& extra = source->ensureExtra();
                        if (extra.rfds && !extra.rfds->isEmpty()) {
                            removeId(extra.rfds, gone.id);
                        } else if (extra.refundid > 0 && extra.refundv.value_or(0) > 0) {
                            // Clears both fields that subBillIdsOf tests, so the older refund is
                            // no longer listed.
                            extra.refundid = -1;
                            extra.refundv = 0.0;
                        }
                        if (extra.bxs && !extra.bxs->isEmpty()) removeId(extra.bxs, gone.id);
                        // source is a copy, so the shortened lists must be handed back to be
                        // written.
                        rows.set(*source);
                    }
                }
                notices.append({op.notice, op.bill});
                pushByDefault = true;
                break;
            }
            case Op::Kind::Erase:
                // The undo needs the row, so it precedes the drop. An id named twice is undone
                // once, because the second lookup finds the row gone.
                for (qint64 id : op.ids) {
                    undo(rows.get(id));
                    rows.drop(id);
                }
                break;
            case Op::Kind::EraseAsIs:
                // No undo here: the balances already reflect the deletion, and undoing would count
                // it twice.
                for (qint64 id : op.ids)
                    rows.drop(id);
                break;
            case Op::Kind::PutAsset: accounts.replace(op.asset); break;
            case Op::Kind::MoveAsset: accounts.apply({op.ids.value(0), op.delta, {}, {}}, +1); break;
            // Held back until the bill rows are written, so that bulk statements work on the rows
            // as this write leaves them.
            case Op::Kind::Also: break;
            }
        }
        // Has to precede the queued work, which reads and changes the same tables directly.
        rows.write();
        for (const Op& op : _ops)
            if (op.kind == Op::Kind::Also && op.work) op.work();
        result.assets = accounts.writeTouched();
        // Last point at which an exception can still abandon the writes above.
        if (beforeCommit()) beforeCommit()();
        tx.commit();
    }

    if (!result.assets.isEmpty()) asset_store::noteLocalMoves();
    // The transaction has closed by now, so this work and the event handlers below read committed
    // rows.
    for (const std::function<void()>& f : _after)
        f();
    for (const Asset& a : std::as_const(result.assets))
        send(events::assetDetailChangeSingle, a);
    if (!result.assets.isEmpty()) send(events::assetRefreshLocal);
    // Goes in queue order. result.bills gets the bill of each put and remove, even one with
    // Notice::None; bills from storeAsIs and erased ids aren't in it.
    for (const PendingNotice& p : std::as_const(notices)) {
        result.bills << p.bill;
        switch (p.notice) {
        case Notice::Add: send(events::billAdd, p.bill); break;
        case Notice::Edit: send(events::billEdit, std::optional<Bill>(p.bill)); break;
        case Notice::Delete: send(events::billDelete, std::optional<Bill>(p.bill)); break;
        case Notice::Auto:
        case Notice::None: break;
        }
    }
    if (_refreshLists) send(events::billMainRefreshLocal);
    if (_batchDeleted) send(events::billDelete, std::optional<Bill>());
    if (_batchEdited) send(events::billEdit, std::optional<Bill>());
    // An explicit push() or pushWith() decides; without one, a put or remove in the queue starts
    // the push.
    if (_push.value_or(pushByDefault)) {
        if (_pushWith)
            _pushWith();
        else if (pushStarter())
            pushStarter()();
    }
    return result;
}

// An empty function restores the default push instead of turning it off.
void setPushStarter(std::function<void()> start) {
    pushStarter() = start ? std::move(start)
                          : [] { detach(dataSyncerV2().startPush(), QStringLiteral("push after a bill write")); };
}

// Stays in force for later writes until replaced; an empty function removes it.
void setBeforeCommit(std::function<void()> step) { beforeCommit() = std::move(step); }

} // namespace ledger
