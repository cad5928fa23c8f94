#pragma once

#include "ui/widget/chart/chart_view_base.h"

namespace chart {

// Painted line chart: curved lines with their areas and dots, grid, borders, side titles, and
// the touched points' indicators and tooltip.
class LineChartView : public ChartViewBase {
    Q_OBJECT
public:
    explicit LineChartView(QWidget* parent = nullptr);

    void setData(LineChartData data);
    const LineChartData& data() const { return _data; }
    QRectF plotRect() const;
    // The point index nearest to x within the touch distance, else -1.
    int pointAt(double x) const;
    QPointF pixelOf(int line, int index) const;

protected:
    int itemCount() const override;
    int itemAt(const QPointF& pos) const override { return pointAt(pos.x()); }
    QString tooltipOf(int index) const override;
    void paintEvent(QPaintEvent* e) override;

private:
    LineChartData _data;
};

} // namespace chart
