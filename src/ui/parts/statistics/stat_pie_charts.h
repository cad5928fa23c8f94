#pragma once

#include "bean/stat/stat_rows.h"
#include "bean/stat/time_range_statistics.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class SwitchButtonBase;
class ListTileWithLongTrailing;
namespace chart {
class PieChartView;
}

// The category pie of the statistics, the single-item page and the dashboard: the ring in a box
// of fixed ratio (chartRatio, else the window's chart ratio).
struct CategoryPieChartWrapperState {
    struct Options {
        std::optional<double> chartRatio;
        bool showValueLabel = false;
        bool withTotal = false;
    };
    static QWidget* buildCategoryPieChart(QWidget* context, const QList<CategoryStat>& stats, int side, double total,
                                          const Options& o);
    // Hands a box that buildCategoryPieChart made (with the same ratio) other figures; false when
    // the box holds no pie.
    static bool setCategoryPieData(QWidget* box, QWidget* context, const QList<CategoryStat>& stats, int side,
                                   double total, const Options& o);
};

// The member pie: members with a value for the side.
QWidget* buildMemberPieChart(QWidget* context, const QList<MemberStat>& members, int side, double total);

// The top of the category card (the category rows below continue it): the title, the side's
// pie with the total in its hole and the expense/income switch when both sides have categories.
// The page holds the side; a tap on the switch only reports the index, also the selected one.
class CategoryPieChartWrapper : public QWidget {
    Q_OBJECT
public:
    CategoryPieChartWrapper(bool switchOffered, int side, const TimeRangeStatistics& result,
                            std::function<void(int side)> onSide, QWidget* parent = nullptr);
    chart::PieChartView* pie() const { return _pie; }
    SwitchButtonBase* switchButton() const { return _switch; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    chart::PieChartView* _pie = nullptr;
    SwitchButtonBase* _switch = nullptr;
};

// The member card: the title, the member pie of the side shown, the expense/income switch and one
// row per member (name, the side's value, a chevron; a tap reports the member and the side). It
// starts on the expense side and keeps its own side.
class MemberPieChartWrapper : public QWidget {
    Q_OBJECT
public:
    using OnMember = std::function<void(const MemberStat& member, int side)>;
    MemberPieChartWrapper(const TimeRangeStatistics& result, OnMember onMember, QWidget* parent = nullptr);
    int side() const { return _side; }
    void onSwitchType(int side);
    chart::PieChartView* pie() const { return _pie; }
    SwitchButtonBase* switchButton() const { return _switch; }
    QList<ListTileWithLongTrailing*> rows() const { return _rows; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    TimeRangeStatistics _result; // its totals and members
    OnMember _onMember;
    int _side = 0;
    QVBoxLayout* _column = nullptr;
    chart::PieChartView* _pie = nullptr;
    SwitchButtonBase* _switch = nullptr;
    QList<ListTileWithLongTrailing*> _rows;
};
