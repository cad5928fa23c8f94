/*
 * Connects a bill list's clicks and its delegate to the selection state shared through
 * billBatchProvider. Clicks change that state, and its change notice comes back here to refresh
 * the delegate and emit selectionChanged, so edits made elsewhere to the same selection show up
 * too.
 */
#include "ui/parts/bill/batch/bill_batch_list_binding.h"

#include "bean/billlist/bill_list_model.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/parts/bill/bill_item.h"

BillBatchListBinding::BillBatchListBinding(BillItemDelegate* delegate, const BillListModel* model, Options o,
                                           QObject* parent)
    : QObject(parent), _delegate(delegate), _model(model), _o(std::move(o)) {
    _selection = watchState(this, billBatchProvider(), [this] {
        apply();
        emit selectionChanged();
    });
    apply();
}

bool BillBatchListBinding::isSelecting() const { return _selection->state().isSelectionMode(); }

const Bill* BillBatchListBinding::billAt(int row) const {
    const BillListRow* r = _model ? _model->rowAt(row) : nullptr;
    return r && r->bill ? r->bill : nullptr;
}

bool BillBatchListBinding::onItemClick(int row) {
    if (!isSelecting()) return false;
    if (const Bill* b = billAt(row)) {
        // A refused bill, or a row without one, still counts as handled, so the list's own tap
        // does not open anything while selecting.
        if (!_o.preCheck || _o.preCheck(*b)) _selection->toggleSelection(*b);
    }
    return true;
}

void BillBatchListBinding::onItemLongPress(int row) {
    if (isSelecting()) return;
    if (const Bill* b = billAt(row)) _selection->enterSelectionMode(*b);
}

void BillBatchListBinding::apply() {
    if (!_delegate) return;
    // The delegate's callback holds its own shared pointer, so the check lookup does not depend on
    // this binding being alive.
    const auto selection = _selection;
    _delegate->setSelection({.on = selection->state().isSelectionMode(),
                             .isChecked = [selection](const Bill& b) { return selection->state().isChecked(b); },
                             .mainListBatch = _o.isMainListBatch});
}
