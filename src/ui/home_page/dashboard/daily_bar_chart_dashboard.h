#pragma once

#include "bean/book.h"
#include "ui/home_page/dashboard/dashboard_bar_chart_logic.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

// The chart of each kind of home period, spend and income side by side, compact.
struct HomePageBarChartDaily {
    static QWidget* build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period,
                          const std::optional<BookConfig>& config);
};
struct HomePageBarChartMonthly {
    static QWidget* build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period);
};
struct HomePageBarChartYearly {
    static QWidget* build(QWidget* context, const dashboard_bar::CardChart& c, const DateFilter& period);
};

// The dashboard's "Expense&Income" card: its bold title, a gap of 24 and the chart of the home
// period; hidden when the period has no bill or is a date range. The dashboard page hands it
// the home data's series (dashboard_bar::seriesOf) whenever the desktop home reloads.
class DailyBarChartDashBoard : public QWidget {
    Q_OBJECT
public:
    explicit DailyBarChartDashBoard(QWidget* parent = nullptr);
    void setSeries(const dashboard_bar::HomeSeries& series, const std::optional<BookConfig>& config);
    QWidget* chartBox() const { return _chart; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Hands the shown chart the new figures when it is of the same kind; false when it cannot.
    bool updateInPlace(const dashboard_bar::CardChart& c, const DateFilter& period,
                       const std::optional<BookConfig>& config);

    QVBoxLayout* _host = nullptr;
    QWidget* _chart = nullptr;
    dashboard_bar::ChartKind _kind = dashboard_bar::ChartKind::None;
    stat_chart::Grain _grain = stat_chart::Grain::Day;
    double _ratio = 0;
};
