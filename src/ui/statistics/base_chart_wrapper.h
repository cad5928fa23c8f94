#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "logic/statistics/stat_chart_builder_logic.h"
#include "ui/statistics/chart_wrapper_logic.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QVBoxLayout;
class SwitchButtonBase;
namespace chart {
class ChartViewBase;
}

// The card's mode button: a bar-chart or stacked-line-chart icon in an outline, with a 12-unit
// margin that also takes taps; Enter and Space press it.
class ChartModeButton : public PressableWidget {
    Q_OBJECT
public:
    explicit ChartModeButton(int mode, QWidget* parent = nullptr);
    void setMode(int mode);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _mode;
};

// A statistics chart card: the title, the chart of the series (bars or lines by the stored
// mode) and the series switch below it.
class BaseChartWrapper : public QWidget {
    Q_OBJECT
public:
    using CardKind = chart_wrapper::CardKind;

    int series() const { return _series; }
    int mode() const { return _mode; }
    // A new series rebuilds the chart; the current one changes nothing.
    void onSwitchType(int series);
    // New rows of the page: a chart of the same kind keeps its touched group.
    void setTimeStats(const DateFilter& filter, const std::optional<BookConfig>& config,
                      const stat_chart::TimeRows& rows);

    ChartModeButton* modeButton() const { return _modeButton; }
    SwitchButtonBase* switchButton() const { return _switch; }
    chart::ChartViewBase* chartView() const;
    // Counts rebuilds of the chart (tests).
    int rebuildCount() const { return _rebuilds; }
    QString title() const { return _title; }

protected:
    BaseChartWrapper(CardKind kind, int initialSeries, const DateFilter& filter,
                     const std::optional<BookConfig>& config, stat_chart::TimeRows rows, QWidget* parent);
    virtual QWidget* buildChart(int mode, const stat_chart::TimeRows& rows) = 0;
    // Builds the first chart; called by each card's constructor.
    void start();
    void paintEvent(QPaintEvent*) override;

    CardKind _kind;
    DateFilter _filter;
    std::optional<BookConfig> _config;
    stat_chart::TimeRows _rows;

private:
    void rebuildChart();
    void onModeTapped();

    int _series;
    int _mode;
    int _rebuilds = 0;
    QString _title;
    ChartModeButton* _modeButton = nullptr;
    SwitchButtonBase* _switch = nullptr;
    QVBoxLayout* _chartHost = nullptr;
    QWidget* _chart = nullptr;
};

class DailyChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    DailyChartWrapper(int initialSeries, const DateFilter& filter, const std::optional<BookConfig>& config,
                      stat_chart::TimeRows days, QWidget* parent = nullptr);

protected:
    QWidget* buildChart(int mode, const stat_chart::TimeRows& rows) override;
};

class MonthChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    MonthChartWrapper(int initialSeries, const DateFilter& filter, stat_chart::TimeRows months,
                      QWidget* parent = nullptr);

protected:
    QWidget* buildChart(int mode, const stat_chart::TimeRows& rows) override;
};

class YearChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    YearChartWrapper(int initialSeries, const DateFilter& filter, stat_chart::TimeRows years,
                     QWidget* parent = nullptr);

protected:
    QWidget* buildChart(int mode, const stat_chart::TimeRows& rows) override;
};
