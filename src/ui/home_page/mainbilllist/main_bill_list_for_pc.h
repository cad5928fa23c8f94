#pragma once

#include "bean/filter/date_filter.h"
#include "logic/doors/home_routes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>

class BillBatchListBinding;
class BillItemDelegate;
class BillListModel;
class CalendarDashBoardDaily;
class QLabel;
class QVBoxLayout;
class RefreshListView;

// The bill list of the desktop home: the period card, then the home data's bills by day (by month
// in a year), read from the desktop home's data and never loaded here. A day tap on the card
// scrolls to that day's group, a double tap opens the entry at that day.
class MainBillListForPC : public QWidget, public home_routes::HomeBillList {
    Q_OBJECT
public:
    explicit MainBillListForPC(QWidget* parent = nullptr);
    ~MainBillListForPC() override;

    bool isEmpty() const override;
    QCoro::Task<void> refreshDataAndStartSync(bool forceSync) override;
    void scrollToTop() override;

    void scrollToDay(int year, int month, int day);
    void doubleTapDay(int year, int month, int day);

    RefreshListView* list() const { return _list; }
    BillListModel* model() const { return _model.get(); }
    QWidget* periodCard() const { return _card; }
    CalendarDashBoardDaily* dailyCard() const { return _daily; }
    QLabel* noDataLabel() const { return _noData; }
    // Bill rows show their full date outside month periods.
    bool showDate() const { return _showDate; }

private:
    void rebuild();
    void onItemClick(int row);

    std::shared_ptr<QObject> _data;
    std::unique_ptr<BillListModel> _model;
    // Rows of a month, and rows with their full date (a year, all time).
    BillItemDelegate* _monthRows = nullptr;
    BillItemDelegate* _datedRows = nullptr;
    BillBatchListBinding* _monthBatch = nullptr;
    BillBatchListBinding* _datedBatch = nullptr;
    QVBoxLayout* _cardBox = nullptr;
    QPointer<QWidget> _card;
    CalendarDashBoardDaily* _daily = nullptr;
    int _cardKind = -1;
    QLabel* _noData = nullptr;
    RefreshListView* _list = nullptr;
    bool _showDate = false;
    std::optional<DateFilter> _shownPeriod;
};

namespace main_bill_list_pc {
// Registers the list in the desktop home's slot.
void registerSlot();
} // namespace main_bill_list_pc
