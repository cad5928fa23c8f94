#pragma once

#include "bean/bill.h"
#include "utils/state/state.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <memory>
#include <optional>

// What identifies one selected row: rows of one list can share a bill id (a reimbursement pack
// row is a display-only bill with id -1), so the key holds four values.
struct BillBatchKey {
    qint64 billId = -1;
    qint64 packId = -1;
    std::optional<qint64> refundSourceId; // none when the bill has no extra part
    int type = 0;

    bool operator==(const BillBatchKey&) const = default;
};

size_t qHash(const BillBatchKey& k, size_t seed = 0) noexcept;

namespace bill_batch_provider {
BillBatchKey getBillBatchKey(const Bill& bill);
} // namespace bill_batch_provider

// The selection of bill lists; every change makes a new state.
class BillBatchState {
public:
    BillBatchState() = default;
    BillBatchState(bool isSelectionMode, QList<Bill> bills);

    bool isSelectionMode() const { return _selectionMode; }
    // The selected rows in the order of selection; a pack row is followed by its member bills.
    const QList<Bill>& bills() const { return _bills; }
    // The key of each entry of bills, in the same order.
    const QList<BillBatchKey>& billKeys() const { return _keys; }
    bool contains(const BillBatchKey& key) const { return _keySet.contains(key); }
    bool isChecked(const Bill& bill) const { return contains(bill_batch_provider::getBillBatchKey(bill)); }
    // Selected entries that are not pack rows (type 22).
    int selectedCount() const { return _count; }

    BillBatchState copyWith(QList<Bill> bills, std::optional<bool> isSelectionMode = std::nullopt) const;

    bool operator==(const BillBatchState& o) const { return _selectionMode == o._selectionMode && _keys == o._keys; }

private:
    bool _selectionMode = false;
    QList<Bill> _bills;
    QList<BillBatchKey> _keys;
    QSet<BillBatchKey> _keySet; // a row's checked test stays O(1) in long lists
    int _count = 0;
};

// Holds the state of the one selection; lists watch it (StateNode::changed) and repaint.
class BillBatchNotifier : public StateProvider<BillBatchState> {
public:
    BillBatchNotifier() = default;

    const BillBatchState& state() const { return value(); }
    // Selects the bill (and a pack row's members) alone and turns selection mode on.
    void enterSelectionMode(const Bill& bill);
    // Adds or removes the bill (a pack row with its members); nothing left ends selection mode.
    void toggleSelection(const Bill& bill);
    void exitSelectionMode();

    // Removes from list every bill whose key equals key; returns the list.
    static QList<Bill>& _removeBillByBatchKey(QList<Bill>& list, const BillBatchKey& key);
};

// The process-wide selection, made on first use and never disposed.
std::shared_ptr<BillBatchNotifier> billBatchProvider();
