#pragma once

#include "ui/widget/chart/chart_view_base.h"

namespace chart {

// Painted bar chart: groups of rods with background rods, grid, borders, side titles, value
// labels and the touched group's tooltip. The touched group under the pointer or keyboard takes
// its rods' touched heights and colours.
class BarChartView : public ChartViewBase {
    Q_OBJECT
public:
    explicit BarChartView(QWidget* parent = nullptr);

    // New data keeps the touched group when it still exists.
    void setData(BarChartData data);
    const BarChartData& data() const { return _data; }
    QRectF plotRect() const;
    // The group under x (pixels), else -1.
    int groupAt(double x) const;
    // Pixel rectangle of a rod as drawn now.
    QRectF rodRect(int group, int rod) const;

protected:
    int itemCount() const override { return int(_data.groups.size()); }
    int itemAt(const QPointF& pos) const override { return groupAt(pos.x()); }
    QString tooltipOf(int index) const override;
    void paintEvent(QPaintEvent* e) override;

private:
    double drawnValue(int group, int rod) const;
    std::pair<double, double> drawnRange() const;

    BarChartData _data;
};

} // namespace chart
