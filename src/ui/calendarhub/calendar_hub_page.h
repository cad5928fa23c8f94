#pragma once

#include "bean/bill.h"
#include "ui/base/base_state.h"
#include "ui/calendarhub/calendar_hub_presenter.h"
#include "ui/calendarhub/calendar_month_view.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <memory>

class BillListModel;
class DateFilter;
class DateFilterPickWidget;
class QLabel;
class QVBoxLayout;
class ZVFloatingButton;

namespace calendar_hub_page_impl {
class DayBillsView;
}

// The calendar view: one month with each day's spend and income (or its lunar day), the month's
// totals and the selected day's bills; pages by month, adds a bill on the selected day and sets
// the first day of the week.
class CalendarHubPage : public BasePage, public CalenderHubView {
    Q_OBJECT
public:
    // A year and month of 0 or less open on today.
    CalendarHubPage(int year, int month, QWidget* parent = nullptr);
    ~CalendarHubPage() override;

    static constexpr int kLazyMs = 250;
    static constexpr int kFadeMs = 250;
    static constexpr const char* kGuideKey = "calendar_slide_guide";

    bool loaded() const { return _loaded; }
    const QDateTime& selected() const { return _selected; }
    int weekStart() const { return _weekStart; }
    bool guideShown() const { return !_guideDismissed; }
    int dayLoads() const { return _dayLoads; }
    const QList<Bill>& dayBills() const { return _dayBills; }
    QString summaryText() const;
    QString lunarName(int day) const { return _lunar.value(day); }
    CalendarMonthView* monthView() const { return _view; }
    ZVFloatingButton* jumpButton() const { return _jump; }
    ZVFloatingButton* addButton() const { return _add; }
    QWidget* dayHeader() const { return _dayHeader; }

    void onGetData(int year, int month, std::shared_ptr<RangeBillListDay> monthList,
                   std::optional<QList<Bill>> dayBills) override;
    void onGetBillsOfDay(int year, int month, int day, QList<Bill> bills) override;

    void onDaySelected(const QDate& day);
    void onPageChanged(const QDate& focused);
    void onMonthChosen(const DateFilter& f);
    void _jumpToToday();
    void _showWeekStartPicker();
    void _setStartOfWeek(int number);
    void openAdd();

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildContent();
    void _autoRefresh();
    void _refreshStartOfWeek();
    void _hideSlideGuide();
    void processBillList(const std::optional<QList<Bill>>& bills);
    void resetMonth();
    void refreshUi();
    void placeButtons();

    CalendarHubPresenterImpl _presenter;
    QVBoxLayout* _layout = nullptr;
    QWidget* _lazy = nullptr;
    bool _loaded = false;
    QDateTime _selected;
    std::shared_ptr<RangeBillListDay> _monthList;
    QMap<int, CalendarMonthView::DayValues> _dayMap;
    QMap<int, QString> _lunar;
    QList<Bill> _dayBills;
    bool _guideDismissed = false;
    int _weekStart = 1;
    int _dayLoads = 0;
    std::unique_ptr<BillListModel> _dayModel;

    QPointer<CalendarMonthView> _view;
    QPointer<QWidget> _guide;
    DateFilterPickWidget* _title = nullptr;
    QPointer<QLabel> _summary;
    QPointer<QWidget> _dayHeader;
    QPointer<QLabel> _dayHeaderLabel;
    calendar_hub_page_impl::DayBillsView* _dayList = nullptr;
    ZVFloatingButton* _jump = nullptr;
    ZVFloatingButton* _add = nullptr;
};

namespace calendar_hub {
// The calendar action of the phone and tablet homes and the "open_calendar" link.
void registerRoutes();
} // namespace calendar_hub
