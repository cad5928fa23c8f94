#pragma once

#include "logic/billlist/range_bill_list_presenter.h"
#include "utils/event_bus.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <memory>

class Bill;

// What the home list's widget does when its data changes.
class IMainBillListView {
public:
    virtual ~IMainBillListView() = default;
    // A load replaced the list.
    virtual void onListReset() = 0;
    // The shown list was changed in place (a bill added, edited or removed) or wants a repaint.
    virtual void onListChanged() = 0;
};

// The state of the home bill list of the phone and tablet forms: the shown data, its loads and
// its events. The widget shows monthData() and headerCodes().
class MainBillListNotifier : public RangeBillListView {
public:
    explicit MainBillListNotifier(IMainBillListView* sink = nullptr);
    ~MainBillListNotifier() override;
    MainBillListNotifier(const MainBillListNotifier&) = delete;
    MainBillListNotifier& operator=(const MainBillListNotifier&) = delete;

    // Registers the events and the period listener. Later calls do nothing.
    void start();
    // Removes them; results that arrive later are dropped.
    void stop();

    // Reloads the list for the present home period; a failed read is reported and the list kept.
    QCoro::Task<void> refreshData();
    QCoro::Task<void> refreshDataAndStartSync(bool forceSync = false);
    // A sync when forced, or when the last one is older than the auto-refresh time.
    QCoro::Task<void> startSync(bool forceSync = false);

    bool isEmpty() const;
    bool loaded() const { return _loaded; }
    const std::shared_ptr<HomePageDataList>& monthData() const { return _monthData; }
    QList<int> headerCodes() const;

    void onGetData(std::shared_ptr<HomePageDataList> data) override;

private:
    bool inThisMonth(const Bill& bill) const;
    void refreshWidget(bool force = false);
    void changed();
    void onBillAdd(const Bill& bill);
    void onBillEdit(const Bill& bill);
    void onBillDelete(const Bill& bill);
    void refreshLater(const QString& what);

    IMainBillListView* _sink;
    RangeBillListPresenterImpl _presenter;
    std::shared_ptr<HomePageDataList> _monthData;
    bool _loaded = false;
    bool _started = false;
    QList<std::pair<QString, EventBus::Token>> _tokens;
    QMetaObject::Connection _periodConnection;
};

// The weekly card's reload and the budget cards' counter, as the list's events call them.
namespace main_bill_list_logic {
void refreshWeeklyData();
void refreshBudget();
} // namespace main_bill_list_logic
