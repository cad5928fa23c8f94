#include "ui/widget/chart/pie_chart_logic.h"

#include <QtCore/QtMath>

#include <algorithm>
#include <cmath>

namespace chart {

QRectF pieCircle(const QRectF& bounds) {
    const double side = std::max(0.0, std::min(bounds.width(), bounds.height()) - 40);
    QRectF c(0, 0, side, side);
    c.moveCenter(bounds.center());
    return c;
}

double pieRing(const PieData& d, double outer) {
    // A ring keeps a hole of at least two fifths of the circle.
    constexpr double kMaxShare = 0.6;
    outer = std::max(0.0, outer);
    return d.ringWidth ? std::clamp(*d.ringWidth, 0.0, outer * kMaxShare) : outer;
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
    const double inner = outer - pieRing(d, outer);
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
    const double ring = pieRing(d, outer);
    const double middle = outer - ring / 2;
    const double arc = qDegreesToRadians(angles[slice].second) * middle;
    // Text runs across the ring at the sides: it must fit the ring's thickness and its arc.
    return ring >= height && ring >= width && arc >= width;
}

QList<std::optional<PieLabelBox>> pieLabelBoxes(const PieData& d, const QRectF& bounds, const QList<QSizeF>& sizes) {
    constexpr double kGap = 6;    // between the ring and an outside label
    constexpr int kTries = 6;     // steps further out before a label is left out
    constexpr double kStep = 0.5; // of the label's height per step
    const auto angles = pieAngles(d);
    const QRectF circle = pieCircle(bounds);
    const double outer = circle.width() / 2;
    const double ring = pieRing(d, outer);
    QList<std::optional<PieLabelBox>> out(angles.size());
    QList<QRectF> taken;
    const auto free = [&taken](const QRectF& b) {
        return std::none_of(taken.begin(), taken.end(),
                            [&b](const QRectF& t) { return t.intersects(b.adjusted(-1, -1, 1, 1)); });
    };
    for (int i = 0; i < angles.size(); ++i) {
        const QSizeF size = sizes.value(i);
        if (d.slices[i].label.isEmpty() || angles[i].second <= 0 || size.isEmpty()) continue;
        const double mid = qDegreesToRadians(angles[i].first + angles[i].second / 2);
        const bool inside = pieLabelInside(d, bounds, i, size.width(), size.height());
        // Further out step by step; at each distance also beside the first place (sideways near
        // the top and bottom, up and down at the sides).
        const bool centred = std::abs(std::sin(mid)) <= 0.2;
        const double across = centred ? size.width() / 2 + 2 : size.height() + 2;
        bool placed = false;
        for (int step = 0; step < (inside ? 1 : kTries) && !placed; ++step) {
            const double r = inside ? outer - ring / 2 : outer + kGap + size.height() * (0.5 + kStep * step);
            const QPointF at(circle.center().x() + std::sin(mid) * r, circle.center().y() - std::cos(mid) * r);
            for (const double shift : {0.0, across, -across, 2 * across, -2 * across, 3 * across, -3 * across}) {
                if (inside && shift != 0) break;
                QRectF box(QPointF(), size);
                box.moveCenter(at);
                if (!inside) {
                    if (std::sin(mid) > 0.2) box.moveLeft(at.x());
                    if (std::sin(mid) < -0.2) box.moveRight(at.x());
                    box.translate(centred ? QPointF(shift, 0) : QPointF(0, shift));
                }
                // A label near the edge moves inside rather than being cut there.
                if (box.right() > bounds.right()) box.moveRight(bounds.right());
                if (box.left() < bounds.left()) box.moveLeft(bounds.left());
                if (box.bottom() > bounds.bottom()) box.moveBottom(bounds.bottom());
                if (box.top() < bounds.top()) box.moveTop(bounds.top());
                if (!free(box)) continue;
                taken << box;
                out[i] = PieLabelBox{box, inside};
                placed = true;
                break;
            }
        }
    }
    return out;
}

} // namespace chart
