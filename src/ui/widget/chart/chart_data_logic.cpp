/*
 * Layout and axis arithmetic for the bar and line charts, without widget or painter. For bars,
 * groupWidth feeds rodScale, both feed groupCentres, and barGroupAt reads those centres, so
 * painting and hit tests share one layout. For lines, linePointAt finds an index that spotsAt
 * turns into points. Nothing is kept between calls: the results depend on the arguments alone.
 */
#include "ui/widget/chart/chart_data_logic.h"

#include <algorithm>
#include <cmath>

namespace chart {

QRectF plotArea(const QRectF& bounds, const SideTitles& left, const SideTitles& top, const SideTitles& right,
                const SideTitles& bottom) {
    const auto reserved = [](const SideTitles& t) { return t.show ? t.reserved : 0.0; };
    return bounds.adjusted(reserved(left), reserved(top), -reserved(right), -reserved(bottom));
}

std::pair<double, double> barRange(const BarChartData& d, int touched) {
    if (!d.autoMaxY) return {d.minY, d.maxY};
    // Starting both at 0 keeps zero inside the automatic range, which gives the rods a base line;
    // minY and maxY are ignored here. A touched of -1 matches no group.
    double lo = 0, hi = 0;
    for (int g = 0; g < d.groups.size(); ++g) {
        for (const BarRod& r : d.groups[g].rods) {
            const double v = g == touched ? r.touchedValue : r.value;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (r.backgroundShown && !r.backgroundHidden) {
                lo = std::min(lo, r.backgroundTo);
                hi = std::max(hi, r.backgroundTo);
            }
        }
    }
    return {lo, hi};
}

double yOf(double value, double minY, double maxY, const QRectF& plot) {
    // An empty range would divide by zero, so its values go to the bottom. Otherwise y is measured
    // up from the bottom: 5 in 0 to 20 on a plot from y 0 to 100 lies at 75. Values outside the
    // range are not clamped.
    if (maxY <= minY) return plot.bottom();
    return plot.bottom() - (value - minY) / (maxY - minY) * plot.height();
}

double groupWidth(const BarGroup& g) {
    double w = 0;
    for (const BarRod& r : g.rods)
        w += r.width;
    // Spaces lie between rods, not around them: three rods of 6 with space 2 make 18 + 4 = 22.
    if (g.rods.size() > 1) w += g.rodSpace * double(g.rods.size() - 1);
    return w;
}

double rodScale(const BarChartData& d, const QRectF& plot) {
    double total = 0;
    for (const BarGroup& g : d.groups)
        total += groupWidth(g);
    // Rods may fill 90 % of the plot, the rest stays for gaps. Groups of 400 in total on a plot
    // 300 wide get 270 / 400 = 0.675.
    const double room = plot.width() * 0.9;
    return total > room && total > 0 ? std::max(0.0, room / total) : 1.0;
}

QList<double> groupCentres(const BarChartData& d, const QRectF& plot) {
    QList<double> out;
    const qsizetype n = d.groups.size();
    if (n == 0) return out;
    const double scale = rodScale(d, plot);
    double total = 0;
    for (const BarGroup& g : d.groups)
        total += groupWidth(g) * scale;
    const double free = std::max(0.0, plot.width() - total);
    // Evenly makes n + 1 equal gaps, Around makes n with half a gap at either edge. Two groups
    // with 60 px free get 20, 20, 20 or 15, 30, 15.
    const double gap = d.spacing == GroupSpacing::Evenly ? free / double(n + 1) : free / double(n);
    double x = plot.left() + (d.spacing == GroupSpacing::Evenly ? gap : gap / 2);
    for (const BarGroup& g : d.groups) {
        const double w = groupWidth(g) * scale;
        out.append(x + w / 2);
        x += w + gap;
    }
    return out;
}

int barGroupAt(const BarChartData& d, const QRectF& plot, double x) {
    if (x < plot.left() || x > plot.right()) return -1;
    const QList<double> c = groupCentres(d, plot);
    for (int i = 0; i < c.size(); ++i) {
        // A slot ends halfway to the next centre, and the last one at the plot's edge. An x right
        // on the border belongs to the left group.
        const double right = i + 1 < c.size() ? (c[i] + c[i + 1]) / 2 : plot.right();
        if (x <= right) return i;
    }
    return -1;
}

double xOf(double x, const LineChartData& d, const QRectF& plot) {
    if (d.maxX <= d.minX) return plot.center().x();
    return plot.left() + (x - d.minX) / (d.maxX - d.minX) * plot.width();
}

int linePointAt(const LineChartData& d, const QRectF& plot, double x) {
    int best = -1;
    double bestDistance = d.touchDistance;
    for (const LineSeries& line : d.lines) {
        for (int i = 0; i < line.points.size(); ++i) {
            const double dist = std::abs(xOf(line.points[i].x, d, plot) - x);
            // The first hit may lie exactly at touchDistance; after that a point must be strictly
            // nearer, so a tie keeps the one found earlier.
            if (dist <= bestDistance && (best < 0 || dist < bestDistance)) {
                best = i;
                bestDistance = dist;
            }
        }
    }
    return best;
}

QList<TouchedSpot> spotsAt(const LineChartData& d, int index) {
    QList<TouchedSpot> out;
    if (index < 0) return out;
    for (int l = 0; l < d.lines.size(); ++l) {
        if (index < d.lines[l].points.size()) out.append({l, index, d.lines[l].points[index]});
    }
    return out;
}

QList<double> axisValues(double minY, double maxY, const std::optional<double>& interval, bool includeEnds) {
    QList<double> out;
    if (maxY < minY) return out;
    double step = interval && *interval > 0 ? *interval : (maxY - minY) / 5;
    // Without a usable interval, equal ends give a step of 0, which would never advance the loop
    // below.
    if (step <= 0) {
        if (includeEnds) out.append(minY);
        return out;
    }
    const double eps = step * 1e-9;
    // Positions are multiples of the step, not offsets from minY: -3 to 12 by 5 gives 0, 5, 10,
    // and with includeEnds also -3 and 12. The tolerance keeps a multiple at either end from being
    // lost to rounding.
    double v = std::ceil((minY - eps) / step) * step;
    if (includeEnds && std::abs(v - minY) > eps) out.append(minY);
    // Sums that miss zero by a rounding error, and the -0 that ceil can return, are stored as
    // plain 0.
    for (; v <= maxY + eps; v += step)
        out.append(std::abs(v) < eps ? 0.0 : v);
    if (includeEnds && (out.isEmpty() || std::abs(out.last() - maxY) > eps)) out.append(maxY);
    return out;
}

QList<CurveSegment> curveThrough(const QList<QPointF>& pts, double s, bool preventOvershoot) {
    QList<CurveSegment> out;
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        // The first and last segments have no outer neighbour and use their own end point instead.
        const QPointF p0 = i > 0 ? pts[i - 1] : pts[i];
        const QPointF p1 = pts[i];
        const QPointF p2 = pts[i + 1];
        const QPointF p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
        QPointF c1 = p1 + (p2 - p0) * s;
        QPointF c2 = p2 - (p3 - p1) * s;
        if (preventOvershoot) {
            // For (0,0), (10,10), (20,10) with s 0.28, the second segment's c1 is (15.6, 12.8);
            // its y is cut back to 10, so the flat stretch has no bump. The points must come in
            // rising x, because std::clamp needs its low bound not above the high one.
            const double lo = std::min(p1.y(), p2.y()), hi = std::max(p1.y(), p2.y());
            c1.setY(std::clamp(c1.y(), lo, hi));
            c2.setY(std::clamp(c2.y(), lo, hi));
            c1.setX(std::clamp(c1.x(), p1.x(), p2.x()));
            c2.setX(std::clamp(c2.x(), p1.x(), p2.x()));
        }
        out.append({p1, c1, c2, p2});
    }
    return out;
}

} // namespace chart
