/*
 * Paints a pie or ring chart with slice labels and an optional centre text. The geometry comes
 * from the pie logic functions, computed anew from the widget's bounds on each paint, so nothing
 * has to be invalidated on a resize. Slices are drawn first, then labels, centre text and focus
 * ring on top.
 */
#include "ui/widget/chart/pie_chart_view.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/text_format.h"

#include <QtCore/QtMath>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace chart {

// paintEvent doesn't read the progress, so a touch change has nothing to animate.
PieChartView::PieChartView(QWidget* parent) : ChartViewBase(parent) { setAnimationMs(0); }

void PieChartView::setData(PieData data) {
    _data = std::move(data);
    setAccessibleDescription(_data.summary);
    if (touchedIndex() >= itemCount()) setTouchedIndex(-1);
    update();
}

QString PieChartView::tooltipOf(int index) const {
    // With no slice touched, the text is the summary of the whole chart.
    if (index < 0 || index >= _data.slices.size()) return _data.summary;
    return _data.slices[index].label;
}

void PieChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QRectF circle = pieCircle(bounds);
    const double outer = circle.width() / 2;
    const double ring = pieRing(_data, outer);
    const double inner = outer - ring;
    const auto angles = pieAngles(_data);
    const QColor border = AppTheme::current().cardColor;
    const QFont labelFont = fontOf(TextFormat{TextRole::ChartLabel});
    const QFontMetricsF fm(labelFont);
    for (int i = 0; i < angles.size(); ++i) {
        const auto [start, span] = angles[i];
        // Skipped rather than removed, so i still matches the slices and the touched index.
        if (span <= 0) continue;
        const bool selected = i == touchedIndex();
        // Only the outer edge grows by 3 pixels; the hole keeps its size. pieCircle leaves room
        // around the circle for this.
        const QRectF outerBox = selected ? circle.adjusted(-3, -3, 3, 3) : circle;
        const QRectF innerBox(circle.center() - QPointF(inner, inner), QSizeF(2 * inner, 2 * inner));
        QPainterPath path;
        // Qt angles run counter-clockwise from 3 o'clock.
        const double qtStart = 90 - start;
        // The negative span runs clockwise and the inner arc returns the opposite way. A slice
        // with start 0 and span 90 goes from 90 to 0 degrees outside, then from 0 back to 90
        // inside.
        path.arcMoveTo(outerBox, qtStart);
        path.arcTo(outerBox, qtStart, -span);
        if (inner > 0) {
            path.arcTo(innerBox, qtStart - span, span);
        } else {
            path.lineTo(circle.center());
        }
        path.closeSubpath();
        QPen pen(border);
        pen.setWidthF(_data.borderWidth);
        // A slice filling the whole circle would otherwise show a border line where its ends meet.
        p.setPen(span >= 360 ? Qt::NoPen : pen);
        p.setBrush(QColor::fromRgba(_data.slices[i].color));
        p.drawPath(path);
    }
    QList<QSizeF> sizes;
    // Measured in the same text role the labels are drawn with, one size per slice, as
    // pieLabelBoxes looks sizes up by slice index.
    for (const PieSlice& slice : _data.slices)
        sizes << QSizeF(fm.horizontalAdvance(slice.label), fm.height());
    const auto boxes = pieLabelBoxes(_data, bounds, sizes);
    for (int i = 0; i < boxes.size(); ++i) {
        // No box means the slice has no label or span, or no free place was found.
        if (!boxes[i]) continue;
        const QRectF box = boxes[i]->box.intersected(bounds);
        paintTextInColor(p, box.toAlignedRect(), _data.slices[i].label, TextFormat{TextRole::ChartLabel},
                         boxes[i]->inside ? AppTheme::color(ColorRole::ChartTooltipText)
                                          : AppTheme::current().bodyLarge.color,
                         Qt::AlignCenter);
    }
    if (_data.centreTitle) {
        const QColor c = AppTheme::current().bodyLarge.color;
        // The title's box ends at the centre and the value's begins there, both as wide as the
        // hole.
        const QPointF centre = circle.center();
        paintTitle(p, *_data.centreTitle, QRectF(centre.x() - inner, centre.y() - 18, 2 * inner, 18),
                   Qt::AlignHCenter | Qt::AlignBottom, 12, c);
        paintTitle(p, _data.centreValue, QRectF(centre.x() - inner, centre.y(), 2 * inner, 18),
                   Qt::AlignHCenter | Qt::AlignTop, 12, c, true);
    }
    paintFocusRing(p);
}

} // namespace chart
