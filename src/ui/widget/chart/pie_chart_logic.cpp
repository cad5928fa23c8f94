#include "ui/widget/chart/pie_chart_logic.h"

#include <QtCore/QtMath>

#include <cmath>

namespace chart {

QRectF pieCircle(const QRectF& bounds) {
    const double side = std::max(0.0, std::min(bounds.width(), bounds.height()) - 40);
    QRectF c(0, 0, side, side);
    c.moveCenter(bounds.center());
    return c;
}

QList<std::pair<double, double>> pieAngles(const PieData& d) {
    double total = 0;
    for (const PieSlice& s : d.slices)
        total += std::max(0.0, s.size);
    QList<std::pair<double, double>> out;
    double start = 0;
    for (const PieSlice& s : d.slices) {
        const double span = total > 0 ? std::max(0.0, s.size) / total * 360.0 : 0;
        out.append({start, span});
        start += span;
    }
    return out;
}

int pieSliceAt(const PieData& d, const QRectF& bounds, const QPointF& pos) {
    const QRectF c = pieCircle(bounds);
    const QPointF v = pos - c.center();
    const double r = std::hypot(v.x(), v.y());
    const double outer = c.width() / 2;
    const double inner = d.ringWidth ? std::max(0.0, outer - *d.ringWidth) : 0;
    if (r > outer || r < inner) return -1;
    // Clockwise from 12 o'clock.
    double angle = qRadiansToDegrees(std::atan2(v.x(), -v.y()));
    if (angle < 0) angle += 360;
    const auto angles = pieAngles(d);
    for (int i = 0; i < angles.size(); ++i) {
        if (angle >= angles[i].first && angle < angles[i].first + angles[i].second) return i;
    }
    return -1;
}

bool pieLabelInside(const PieData& d, const QRectF& bounds, int slice, double width, double height) {
    const auto angles = pieAngles(d);
    if (slice < 0 || slice >= angles.size()) return false;
    const QRectF c = pieCircle(bounds);
    const double outer = c.width() / 2;
    const double ring = d.ringWidth ? *d.ringWidth : outer;
    const double middle = outer - ring / 2;
    const double arc = qDegreesToRadians(angles[slice].second) * middle;
    // Text runs across the ring at the sides: it must fit the ring's thickness and its arc.
    return ring >= height && ring >= width && arc >= width;
}

} // namespace chart
