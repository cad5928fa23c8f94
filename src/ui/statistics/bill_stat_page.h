#pragma once

#include "bean/filter/date_filter.h"
#include "bean/stat/time_range_statistics.h"
#include "ui/base/base_state.h"
#include "ui/statistics/bill_stat_presenter.h"

#include <memory>
#include <optional>

class AsyncView;
class BaseChartWrapper;
class BillStatCurrencyActionButton;
class BillStatFilterList;
class StatFilterActionButtonForMobile;
struct StatPickedFilters;
class BookFilter;
class QVBoxLayout;
class RefreshListView;
class StatDateFilterPickWidget;
class StatRowDelegate;
class StatRowsModel;
class StatTitleWidget2;
class StatTopItemsWidget;

// The statistics page: a period (this month unless one is handed in) of the chosen books, as the
// overview grid, the chart of its days, months or years, the member and category pies, the
// category rows against the period before and the report table. It reloads on the filters'
// counter, on edits, deletions and finished syncs; a new bill counts once it is synced.
class BillStatPage : public BasePage, public StatView {
    Q_OBJECT
public:
    explicit BillStatPage(std::optional<DateFilter> period = std::nullopt, QWidget* parent = nullptr);
    ~BillStatPage() override;

    // Fills the doors that open this page and its bill lists.
    static void install();

    void onGetData(const TimeRangeStatistics& result) override;
    void onStatFailed(const QString& message) override;

    // Loads the applied filters again.
    void refresh();

    const TimeRangeStatistics& result() const { return _result; }
    int side() const { return _side; }
    int reloads() const { return _reloads; }
    // How many results have arrived.
    int results() const { return _results; }
    AsyncView* loadView() const { return _load; }
    RefreshListView* list() const { return _list; }
    StatRowsModel* rows() const { return _rows; }
    StatTopItemsWidget* grid() const { return _grid; }
    StatDateFilterPickWidget* periodBar() const { return _periodBar; }
    BillStatCurrencyActionButton* currencyAction() const { return _currency; }
    BaseChartWrapper* chart() const { return _chart; }
    // What a tap on a model row does.
    void openRow(int row);
    // The category pie's side switch.
    void onSide(int side);
    // The phone filter page's result: the given period, books and members, then a reload.
    void onGetFilter(const StatPickedFilters& picked);
    // The side pane (made on the first wide layout, then kept) and the narrow page's button.
    BillStatFilterList* filterPane() const { return _pane; }
    StatFilterActionButtonForMobile* filterAction() const { return _filterAction; }
    // A phone in portrait or a small tablet: no side pane, the filter button instead.
    bool isNarrow() const;

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeFilters();
    void rebuild();
    void setHost(int position, QWidget* content);
    void rebuildChart();
    void onCategoryTap(const CategoryStat& row, int index);
    void showBillListByCategory(const CategoryStat& row);
    void onMember(const MemberStat& member, int side);

    std::optional<DateFilter> _start;
    std::unique_ptr<StatPresenterImpl> _presenter;
    TimeRangeStatistics _result;
    int _side = 0;
    int _reloads = 0;
    int _results = 0;
    std::shared_ptr<BookFilter> _books;

    StatTitleWidget2* _title = nullptr;
    BillStatCurrencyActionButton* _currency = nullptr;
    StatDateFilterPickWidget* _periodBar = nullptr;
    AsyncView* _load = nullptr;
    RefreshListView* _list = nullptr;
    StatRowsModel* _rows = nullptr;
    StatRowDelegate* _delegate = nullptr;
    QList<QWidget*> _hosts;
    StatTopItemsWidget* _grid = nullptr;
    BaseChartWrapper* _chart = nullptr;
    QWidget* _paneBox = nullptr;
    BillStatFilterList* _pane = nullptr;
    StatFilterActionButtonForMobile* _filterAction = nullptr;
};
