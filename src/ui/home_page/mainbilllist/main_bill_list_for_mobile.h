#pragma once

#include "logic/billlist/main_bill_list_notifier.h"
#include "logic/doors/home_routes.h"

#include <QtWidgets/QWidget>
#include <memory>

class BillBatchListBinding;
class BillListModel;
class BillItemDelegate;
class MainHeaderWidget;
class RefreshListView;

// The home bill list of the phone and tablet forms: the header cards, the period's bills by day
// (by month in a year period) painted from one model, and the list footer.
class MainBillListForMobile : public QWidget, public home_routes::HomeBillList, public IMainBillListView {
    Q_OBJECT
public:
    explicit MainBillListForMobile(QWidget* parent = nullptr);
    ~MainBillListForMobile() override;

    bool isEmpty() const override { return _notifier.isEmpty(); }
    QCoro::Task<void> refreshDataAndStartSync(bool forceSync) override;
    void scrollToTop() override;

    MainBillListNotifier& notifier() { return _notifier; }
    RefreshListView* list() const { return _list; }
    BillListModel* model() const { return _model.get(); }
    const QList<int>& shownCodes() const { return _codes; }

    void onListReset() override;
    void onListChanged() override;

private:
    void rebuild();
    QWidget* buildHeader(int code);
    void onItemClick(int row);

    MainBillListNotifier _notifier;
    std::unique_ptr<BillListModel> _model;
    BillItemDelegate* _delegate = nullptr;
    RefreshListView* _list = nullptr;
    BillBatchListBinding* _batch = nullptr;
    QList<int> _codes;
};

namespace main_bill_list {
// Registers the list in the home frames' slot.
void registerSlot();
} // namespace main_bill_list
