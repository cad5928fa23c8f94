#pragma once

#include "ui/widget/chart/chart_view_base.h"

#include <QtGui/QBrush>
#include <QtGui/QImage>

class QPainter;

namespace chart {

// The area between a curve and the bottom. A curve running forward in x, under a brush that is the
// same down every column, is filled column by column; any other through the painter's path fill.
void fillCurveArea(QPainter& p, const QList<CurveSegment>& segments, double bottom, const QBrush& brush);

// Painted line chart: curved lines with their areas and dots, grid, borders, side titles, and
// the touched points' indicators and tooltip.
class LineChartView : public ChartViewBase {
    Q_OBJECT
public:
    explicit LineChartView(QWidget* parent = nullptr);

    void setData(LineChartData data);
    QRectF plotRect() const;
    // The point index nearest to x within the touch distance, else -1.
    int pointAt(double x) const;
    QPointF pixelOf(int line, int index) const;

protected:
    int itemCount() const override;
    int itemAt(const QPointF& pos) const override { return pointAt(pos.x()); }
    QString tooltipOf(int index) const override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Grid, borders, lines with their areas and dots, and side titles: all that a touch leaves as
    // it is. Areas under many sharp peaks are slow to fill, so the picture is kept and painted again
    // as long as the data, size and colours stay.
    void paintStill(QPainter& p, const QRectF& plot);
    QList<QRgb> stillColours() const;

    LineChartData _data;
    QImage _still;
    QList<QRgb> _stillColours;
    bool _stillValid = false;
};

} // namespace chart
