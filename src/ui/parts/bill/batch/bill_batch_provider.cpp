/*
 * Keeps the selection as a state that is replaced as a whole on a change. The notifier edits a
 * copy of the bill list and sets a new state from it; the state's constructor derives keys, key
 * set and count, so these match the bills. Pack rows (type 22) bring their member bills in and
 * take them out again.
 */
#include "ui/parts/bill/batch/bill_batch_provider.h"

#include <QtCore/QHashFunctions>

// A missing source and a source of 0 are hashed differently through has_value, as operator== also
// tells them apart.
size_t qHash(const BillBatchKey& k, size_t seed) noexcept {
    return qHashMulti(seed, k.billId, k.packId, k.refundSourceId.has_value(), k.refundSourceId.value_or(0), k.type);
}

namespace bill_batch_provider {

BillBatchKey getBillBatchKey(const Bill& bill) {
    BillBatchKey k{.billId = bill.id, .packId = bill.packId, .refundSourceId = std::nullopt, .type = bill.type};
    if (bill.extra) k.refundSourceId = bill.extra->refundsid;
    return k;
}

} // namespace bill_batch_provider

BillBatchState::BillBatchState(bool isSelectionMode, QList<Bill> bills)
    : _selectionMode(isSelectionMode), _bills(std::move(bills)) {
    _keys.reserve(_bills.size());
    _keySet.reserve(_bills.size());
    for (const Bill& b : _bills) {
        const BillBatchKey k = bill_batch_provider::getBillBatchKey(b);
        _keys.append(k);
        _keySet.insert(k);
        // A pack row with three members makes four entries but counts 3.
        if (k.type != 22) ++_count;
    }
}

BillBatchState BillBatchState::copyWith(QList<Bill> bills, std::optional<bool> isSelectionMode) const {
    return BillBatchState(isSelectionMode.value_or(_selectionMode), std::move(bills));
}

void BillBatchNotifier::enterSelectionMode(const Bill& bill) {
    // Starts from a fresh list, so an earlier selection is dropped.
    QList<Bill> list{bill};
    if (bill.type == 22 && bill.packBills()) list.append(*bill.packBills());
    set(value().copyWith(std::move(list), true));
}

void BillBatchNotifier::toggleSelection(const Bill& bill) {
    QList<Bill> list = value().bills();
    const BillBatchKey key = bill_batch_provider::getBillBatchKey(bill);
    const bool selected = value().contains(key);
    const QList<Bill> members = bill.type == 22 && bill.packBills() ? *bill.packBills() : QList<Bill>{};
    if (selected) {
        _removeBillByBatchKey(list, key);
        for (const Bill& m : members)
            _removeBillByBatchKey(list, bill_batch_provider::getBillBatchKey(m));
    } else {
        list.append(bill);
        list.append(members);
    }
    // Read now because the list is moved away in the next step.
    const bool empty = list.isEmpty();
    set(value().copyWith(std::move(list)));
    if (empty) exitSelectionMode();
}

void BillBatchNotifier::exitSelectionMode() { set(BillBatchState()); }

QList<Bill>& BillBatchNotifier::_removeBillByBatchKey(QList<Bill>& list, const BillBatchKey& key) {
    // Takes out all entries with the key, not just the first.
    list.removeIf([&key](const Bill& b) { return bill_batch_provider::getBillBatchKey(b) == key; });
    return list;
}

std::shared_ptr<BillBatchNotifier> billBatchProvider() {
    static const std::shared_ptr<BillBatchNotifier> one = std::make_shared<BillBatchNotifier>();
    return one;
}
