#pragma once

#include "logic/billlist/range_bill_list_presenter.h"
#include "logic/state/home_state_provider.h"
#include "utils/event_bus.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QSet>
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

// The state of the home bill list of the phone and tablet forms: the home data it shows (the
// holder the desktop shares, home_providers::homeDataProvider(), which applies the bill notices),
// its loads and the events that read it again. The widget shows monthData() and headerCodes().
class MainBillListNotifier : public RangeBillListView {
public:
    explicit MainBillListNotifier(IMainBillListView* sink = nullptr);
    ~MainBillListNotifier() override;
    MainBillListNotifier(const MainBillListNotifier&) = delete;
    MainBillListNotifier& operator=(const MainBillListNotifier&) = delete;

    // Watches the home data and registers the events and the period listener. Later calls do
    // nothing.
    void start();
    // Removes them and lets the holder go; results that arrive later are dropped, and the list
    // shown last stays.
    void stop();

    // Reloads the list for the present home period; a failed read is reported and the list kept.
    QCoro::Task<void> refreshData();
    QCoro::Task<void> refreshDataAndStartSync(bool forceSync = false);
    // A sync when forced, or when the last one is older than the auto-refresh time.
    QCoro::Task<void> startSync(bool forceSync = false);

    bool isEmpty() const;
    bool loaded() const { return _loaded; }
    const std::shared_ptr<const HomePageDataList>& monthData() const { return _shown; }
    QList<int> headerCodes() const;

    void onGetData(std::shared_ptr<HomePageDataList> data) override;

private:
    void refreshWidget(bool force = false);
    // The holder changed: a list made from the shown one changed in place, any other was loaded.
    void onHolderChanged();
    void refreshLater(const QString& what);

    IMainBillListView* _sink;
    RangeBillListPresenterImpl _presenter;
    std::shared_ptr<home_providers::HomeData> _holder; // while started
    std::shared_ptr<const HomePageDataList> _shown;
    QMetaObject::Connection _holderConnection;
    bool _loaded = false;
    QSet<qint64> _categoriesAsked; // books whose trees a list without their categories asked for
    bool _started = false;
    QList<std::pair<QString, EventBus::Token>> _tokens;
    QMetaObject::Connection _periodConnection;
};

// The weekly card's reload, as the list's events call it.
namespace main_bill_list_logic {
void refreshWeeklyData();
} // namespace main_bill_list_logic
