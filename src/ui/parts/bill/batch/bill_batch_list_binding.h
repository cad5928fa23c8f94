#pragma once

#include <QtCore/QObject>
#include <functional>
#include <memory>

class Bill;
class BillBatchNotifier;
class BillItemDelegate;
class BillListModel;

// Ties one bill list to the shared selection: a long press on a bill row starts selection mode,
// a tap toggles the row while selecting, and the delegate paints check boxes by key. A new
// selection state only repaints the list.
class BillBatchListBinding : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool isMainListBatch = false;              // the home lists' narrower check box margins
        std::function<bool(const Bill&)> preCheck; // may refuse a toggle
    };
    BillBatchListBinding(BillItemDelegate* delegate, const BillListModel* model, Options o, QObject* parent = nullptr);
    BillBatchListBinding(BillItemDelegate* delegate, const BillListModel* model, QObject* parent = nullptr)
        : BillBatchListBinding(delegate, model, Options{}, parent) {}

    bool isSelecting() const;
    // A tap on an item row: toggles it and returns true while selecting; false otherwise, so the
    // list's own tap applies.
    bool onItemClick(int row);
    // A press held on an item row: starts selection with it; nothing while selecting.
    void onItemLongPress(int row);

signals:
    void selectionChanged();

private:
    void apply();
    const Bill* billAt(int row) const;

    BillItemDelegate* _delegate;
    const BillListModel* _model;
    Options _o;
    std::shared_ptr<BillBatchNotifier> _selection;
};
