#pragma once

#include "ui/widget/chart/chart_view_base.h"
#include "ui/widget/chart/pie_chart_logic.h"

namespace chart {

// Painted ring pie: slices with thin borders, each label inside its slice when it fits (white)
// or outside it, a centre text, and a slice selected by pointer or keyboard.
class PieChartView : public ChartViewBase {
    Q_OBJECT
public:
    explicit PieChartView(QWidget* parent = nullptr);

    void setData(PieData data);
    const PieData& data() const { return _data; }
    int sliceAt(const QPointF& pos) const { return pieSliceAt(_data, QRectF(rect()), pos); }

protected:
    int itemCount() const override { return int(_data.slices.size()); }
    int itemAt(const QPointF& pos) const override { return sliceAt(pos); }
    QString tooltipOf(int index) const override;
    void paintEvent(QPaintEvent* e) override;
    // Hover does not select: a tap or the keyboard does.
    void mouseMoveEvent(QMouseEvent*) override {}
    void leaveEvent(QEvent*) override {}

private:
    PieData _data;
};

} // namespace chart
