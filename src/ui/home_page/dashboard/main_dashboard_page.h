#pragma once

#include "ui/home_page/dashboard/dashboard_logic.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class BudgetCategoryCompareChart;
class QBoxLayout;
class QResizeEvent;
class BudgetCategoryListTableWidget;
class DailyBarChartDashBoard;
class HomeBudgetWidgetPC;
class LocalStatTally;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SwitchButtonBase;

// One total tile of the dashboard: the picture on a square in the tile's colour, the label over
// the amount. A tap opens the statistics of the home period.
class SubWidget : public PressableWidget {
    Q_OBJECT
public:
    SubWidget(const dashboard_logic::Total& total, QWidget* parent = nullptr);
    void setTotal(const dashboard_logic::Total& total);
    QString amountText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    dashboard_logic::Total _total;
};

// The three totals of the home period: expense, income and balance.
class DashboardSummaryWidget : public QWidget {
    Q_OBJECT
public:
    explicit DashboardSummaryWidget(QWidget* parent = nullptr);
    void setData(const HomePageDataList* data);
    const QList<SubWidget*>& tiles() const { return _tiles; }

protected:
    // Too narrow for the three tiles side by side, they stand one under another.
    void resizeEvent(QResizeEvent* e) override;

private:
    QList<SubWidget*> _tiles;
    QBoxLayout* _row = nullptr;
};

// The category pie of the home period with its legend and the expense/income switch.
class CategoryPieChartDashBoard : public QWidget {
    Q_OBJECT
public:
    explicit CategoryPieChartDashBoard(QWidget* parent = nullptr);
    ~CategoryPieChartDashBoard() override;
    void setData(std::shared_ptr<const HomePageDataList> data);
    void setType(int type);
    bool loading() const { return _loading; }
    const TimeRangeStatistics* stats() const { return _stats.get(); }
    QLabel* emptyLabel() const;
    QWidget* legend() const { return _legend; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildArea();
    int _type = 0;
    bool _loading = true;
    std::shared_ptr<const TimeRangeStatistics> _stats;
    // The bills' statistics, kept so that a saved bill adds only its own part.
    std::unique_ptr<LocalStatTally> _tally;
    std::shared_ptr<const HomePageDataList> _shown;
    QHBoxLayout* _area = nullptr;
    QWidget* _areaBox = nullptr;
    QPointer<QLabel> _empty;
    QPointer<QWidget> _legend;
    QPointer<QWidget> _pieBox;
    SwitchButtonBase* _switch = nullptr;
};

// The wide column of the desktop home: the totals, the bar card, the pie card, the budget panel
// with its chart and table, and the footer, following the desktop home's data.
class MainDashBoardPage : public QWidget {
    Q_OBJECT
public:
    explicit MainDashBoardPage(QWidget* parent = nullptr);
    ~MainDashBoardPage() override;

    DashboardSummaryWidget* summary() const { return _summary; }
    DailyBarChartDashBoard* barCard() const { return _bar; }
    CategoryPieChartDashBoard* pieCard() const { return _pie; }
    HomeBudgetWidgetPC* budgetPanel() const { return _budget; }
    BudgetCategoryCompareChart* budgetChart() const { return _compareChart; }
    BudgetCategoryListTableWidget* budgetTable() const { return _compareTable; }

private:
    void rebuild();
    std::shared_ptr<QObject> _data;
    DashboardSummaryWidget* _summary = nullptr;
    DailyBarChartDashBoard* _bar = nullptr;
    CategoryPieChartDashBoard* _pie = nullptr;
    HomeBudgetWidgetPC* _budget = nullptr;
    BudgetCategoryCompareChart* _compareChart = nullptr;
    BudgetCategoryListTableWidget* _compareTable = nullptr;
};

namespace main_dashboard {
// Registers the dashboard in the desktop home's slot.
void registerSlot();
} // namespace main_dashboard
