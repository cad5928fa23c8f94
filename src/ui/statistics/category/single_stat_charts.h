#pragma once

#include "bean/stat/stat_rows.h"
#include "ui/statistics/category/single_stat_logic.h"
#include "ui/widget/chart/chart_data_logic.h"

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <optional>

class AbsRangeBillList;
class QVBoxLayout;
class SwitchButtonBase;

// The amounts of a single item per day (a month) or per month (a year) of one type; a switch
// between expense and income when the item has both.
class SingleStatTimeBarChart : public QWidget {
    Q_OBJECT
public:
    SingleStatTimeBarChart(const single_stat::Item& item, const DateFilter& period, const AbsRangeBillList& list,
                           QWidget* parent = nullptr);

    int chosenType() const { return _type; }
    SwitchButtonBase* typeSwitch() const { return _switch; }
    // The chart shown, or null (a range or all time).
    QWidget* chart() const { return _chart; }
    void chooseType(int type);

private:
    void rebuild();

    single_stat::Item _item;
    single_stat::TimeChart _kind = single_stat::TimeChart::None;
    QList<int> _present;
    QMap<int, chart::BarChartData> _data; // by type
    int _type = 0;
    QVBoxLayout* _col = nullptr;
    QWidget* _chart = nullptr;
    SwitchButtonBase* _switch = nullptr;
};

// The share of each category in the item's bills of one type, in percent or as amounts.
class SingleStatCategoryPieChart : public QWidget {
    Q_OBJECT
public:
    // Beside the bar chart (desktops) the ring keeps a lower ratio, so its total stays legible.
    SingleStatCategoryPieChart(const single_stat::Item& item, const AbsRangeBillList& list, bool besideBars = false,
                               QWidget* parent = nullptr);

    // Whether the list has category statistics at all (else the page leaves the pie out).
    static bool shown(const AbsRangeBillList& list);

    int chosenType() const { return _type; }
    bool showsAmounts() const { return _amounts; }
    SwitchButtonBase* typeSwitch() const { return _switch; }
    SwitchButtonBase* labelSwitch() const { return _labels; }
    void chooseType(int type);
    void flipLabels();

private:
    void rebuild();

    single_stat::Item _item;
    QList<int> _present;
    QMap<int, QList<CategoryStat>> _stats; // by type
    double _spend = 0, _income = 0;
    int _type = 0;
    bool _amounts = false;
    bool _besideBars = false;
    QVBoxLayout* _col = nullptr;
    QWidget* _pie = nullptr;
    SwitchButtonBase* _switch = nullptr;
    SwitchButtonBase* _labels = nullptr;
};
