#pragma once

#include "ui/home_page/budget/budget_category_compare_logic.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;
namespace chart {
class BarChartView;
}

// The desktop dashboard's chart of spent against budget, budget by budget, of the set the home
// budget cards hold; no room while there is none.
class BudgetCategoryCompareChart : public QWidget {
    Q_OBJECT
public:
    explicit BudgetCategoryCompareChart(QWidget* parent = nullptr);
    chart::BarChartView* chart() const { return _chart; }
    const budget_compare::ChartModel& model() const { return _model; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    budget_compare::ChartModel _model;
    chart::BarChartView* _chart = nullptr;
};

// One row of the budget table, painted cell by cell; a category budget's row opens its bills.
class BudgetTableRowWidget : public PressableWidget {
    Q_OBJECT
public:
    enum class Kind { Header, Row, Total };
    BudgetTableRowWidget(Kind kind, budget_compare::TableRow row, bool last, QWidget* parent = nullptr);
    Kind kind() const { return _kind; }
    const budget_compare::TableRow& row() const { return _row; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    Kind _kind;
    budget_compare::TableRow _row;
    bool _last;
};

// The table of the category budgets with their total, under the chart; no room without budgets.
class BudgetCategoryListTableWidget : public QWidget {
    Q_OBJECT
public:
    explicit BudgetCategoryListTableWidget(QWidget* parent = nullptr);
    QList<BudgetTableRowWidget*> rows() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    QVBoxLayout* _col = nullptr;
    bool _shown = false;
};
