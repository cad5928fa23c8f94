/*
 * Paints grouped bars and eases them between their normal and touched heights. The base class
 * turns pointer and key input into a touched index through itemCount and itemAt, and runs the
 * progress that drawnValue and drawnRange read. Painting goes from back to front: grid, borders,
 * rods with their backgrounds and labels, titles, empty text, tooltip, focus ring. The layout
 * comes from the shared chart functions, so hit tests and drawing agree on where a group lies.
 */
#include "ui/widget/chart/bar_chart_view.h"

#include "ui/theme/app_theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace bar_chart_view {

// A rod from y0 to y1 (pixels) with its free end rounded.
QPainterPath rodPath(double left, double width, double yBase, double yEnd, const chart::BarCorners& corners) {
    QPainterPath path;
    // The two ends come in either order, since a negative value ends below the base; min and max
    // keep the rectangle upright.
    const QRectF r(QPointF(left, std::min(yBase, yEnd)), QPointF(left + width, std::max(yBase, yEnd)));
    // A zero value gives an empty path, so nothing is filled for it.
    if (r.height() <= 0) return path;
    // Half the width leaves room for two corners side by side, and the height keeps the curve from
    // passing the base: a rod 6 wide and 1 high with radius 2 gets 1.
    const double radius = std::min({corners.radius, r.width() / 2, r.height()});
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    // Both outlines run clockwise from the left end of the base or top edge; the two corners at
    // the other end stay square.
    if (corners.top) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
        path.lineTo(r.right() - radius, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right(), r.bottom() - radius);
        path.quadTo(r.right(), r.bottom(), r.right() - radius, r.bottom());
        path.lineTo(r.left() + radius, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - radius);
    }
    path.closeSubpath();
    return path;
}

} // namespace bar_chart_view

namespace chart {

BarChartView::BarChartView(QWidget* parent) : ChartViewBase(parent) {}

void BarChartView::setData(BarChartData data) {
    _data = std::move(data);
    // Comes before setTouchedIndex, which reads the duration when it starts the animation.
    setAnimationMs(_data.animationMs);
    // Dropping the index announces by itself. When the index stays, the new data may still give it
    // another tooltip text, so announce is called directly. With nothing touched, -1 also takes
    // the second way.
    if (touchedIndex() >= itemCount())
        setTouchedIndex(-1);
    else
        announce();
    update();
}

QRectF BarChartView::plotRect() const {
    return plotArea(QRectF(rect()), _data.left, _data.top, _data.right, _data.bottom);
}

int BarChartView::groupAt(double x) const { return barGroupAt(_data, plotRect(), x); }

QString BarChartView::tooltipOf(int index) const {
    if (index < 0 || !_data.tooltipText) return {};
    return _data.tooltipText(index);
}

// Blends the height under the previous touch into the height under the present one. A group
// touched in neither state has equal ends and stands still. With value 10, touchedValue 12 and
// progress 0.5 the result is 11, whether the rod is rising or falling.
double BarChartView::drawnValue(int group, int rod) const {
    const BarRod& r = _data.groups[group].rods[rod];
    const double now = group == touchedIndex() ? r.touchedValue : r.value;
    const double before = group == previousTouched() ? r.touchedValue : r.value;
    return before + (now - before) * progress();
}

// The range is blended by the same progress as the rods, so with autoMaxY the scale glides along
// with a touched height instead of jumping. A fixed range gives equal ends and stays put.
std::pair<double, double> BarChartView::drawnRange() const {
    const auto now = barRange(_data, touchedIndex());
    const auto before = barRange(_data, previousTouched());
    const double t = progress();
    return {before.first + (now.first - before.first) * t, before.second + (now.second - before.second) * t};
}

// Both indices must exist; they are not checked here. The left edge is found by the same steps as
// in paintEvent, so a change to one layout has to be made in the other too.
QRectF BarChartView::rodRect(int group, int rod) const {
    const QRectF plot = plotRect();
    const auto [lo, hi] = drawnRange();
    const QList<double> centres = groupCentres(_data, plot);
    const double scale = rodScale(_data, plot);
    const BarGroup& g = _data.groups[group];
    double left = centres[group] - groupWidth(g) * scale / 2;
    for (int i = 0; i < rod; ++i)
        left += (g.rods[i].width + g.rodSpace) * scale;
    const double y0 = yOf(0, lo, hi, plot), y1 = yOf(drawnValue(group, rod), lo, hi, plot);
    return QRectF(QPointF(left, std::min(y0, y1)), QPointF(left + g.rods[rod].width * scale, std::max(y0, y1)));
}

void BarChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const auto [lo, hi] = drawnRange();

    paintGrid(p, plot, lo, hi, _data.grid);
    paintBorders(p, plot, _data.border);

    const QList<double> centres = groupCentres(_data, plot);
    const double scale = rodScale(_data, plot);
    p.setPen(Qt::NoPen);
    for (int g = 0; g < _data.groups.size(); ++g) {
        const BarGroup& group = _data.groups[g];
        double left = centres[g] - groupWidth(group) * scale / 2;
        for (int i = 0; i < group.rods.size(); ++i) {
            // A copy, so that scaling the width leaves _data unchanged for the next paint.
            BarRod rod = group.rods[i];
            rod.width *= scale;
            const double y0 = yOf(0, lo, hi, plot);
            // The background's rounded end follows the sign of backgroundTo, while the radius is
            // the rod's own.
            if (rod.backgroundShown && !rod.backgroundHidden && rod.backgroundColor.kind != ChartColor::Kind::None) {
                p.fillPath(bar_chart_view::rodPath(left, rod.width, y0, yOf(rod.backgroundTo, lo, hi, plot),
                                                   {rod.corners.radius, rod.backgroundTo >= 0}),
                           resolveColor(this, rod.backgroundColor));
            }
            const double v = drawnValue(g, i);
            // The colour changes at once with the touched index; the height is what gets eased.
            const QColor colour = resolveColor(this, g == touchedIndex() ? rod.touchedColor : rod.color);
            p.fillPath(bar_chart_view::rodPath(left, rod.width, y0, yOf(v, lo, hi, plot), rod.corners), colour);
            if (_data.labels.show && _data.labels.text) {
                const QString text = _data.labels.text(g, i);
                const QColor c = _data.labels.color ? resolveColor(this, _data.labels.color(g, i)) : colour;
                // For a negative rod max gives 0, so its label sits above the zero line and not
                // inside the rod.
                const double top = yOf(std::max(v, 0.0), lo, hi, plot) - _data.labels.gap;
                paintTitle(p, text, QRectF(left + rod.width / 2 - 40, top - 20, 80, 20),
                           Qt::AlignHCenter | Qt::AlignBottom, _data.labels.fontSize, c);
                p.setPen(Qt::NoPen);
            }
            left += rod.width + group.rodSpace * scale;
        }
    }

    paintLeftTitles(p, plot, lo, hi, _data.left);
    if (_data.bottom.show && _data.bottom.text) {
        const SideTitles& t = _data.bottom;
        const QColor c = resolveColor(this, t.color);
        // The text callback gets the group's x as value and its position as index. Titles are
        // centred in boxes 60 px wide whatever the distance between groups.
        for (int g = 0; g < centres.size(); ++g) {
            paintTitle(p, t.text(_data.groups[g].x, g),
                       QRectF(centres[g] - 30, plot.bottom() + t.space, 60, t.fontSize * 1.6),
                       Qt::AlignHCenter | Qt::AlignTop, t.fontSize, c);
        }
    }
    if (!_data.emptyText.isEmpty())
        paintTitle(p, _data.emptyText, plot, Qt::AlignCenter, AppTheme::current().bodySmall.size.value_or(12),
                   AppTheme::current().bodySmall.color);

    if (const int touched = touchedIndex(); touched >= 0 && touched < centres.size()) {
        // The tooltip is anchored to the highest rod as drawn now, so it moves with the animation.
        // A group without rods leaves the anchor at the bottom of the plot.
        double top = plot.bottom();
        for (int i = 0; i < _data.groups[touched].rods.size(); ++i)
            top = std::min(top, rodRect(touched, i).top());
        paintTooltip(p, tooltipOf(touched), QPointF(centres[touched], top), _data.tooltip, QRectF(rect()));
    }
    paintFocusRing(p);
}

} // namespace chart
