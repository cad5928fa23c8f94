#include "ui/widget/chart/pie_chart_view.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/text_format.h"

#include <QtCore/QtMath>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace chart {

PieChartView::PieChartView(QWidget* parent) : ChartViewBase(parent) { setAnimationMs(0); }

void PieChartView::setData(PieData data) {
    _data = std::move(data);
    setAccessibleDescription(_data.summary);
    if (touchedIndex() >= itemCount()) setTouchedIndex(-1);
    update();
}

QString PieChartView::tooltipOf(int index) const {
    if (index < 0 || index >= _data.slices.size()) return _data.summary;
    return _data.slices[index].label;
}

void PieChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QRectF circle = pieCircle(bounds);
    const double outer = circle.width() / 2;
    const double ring = _data.ringWidth ? std::min(*_data.ringWidth, outer) : outer;
    const double inner = outer - ring;
    const auto angles = pieAngles(_data);
    const QColor border = AppTheme::current().cardColor;
    const QFont labelFont = fontOf(TextFormat{TextRole::ChartLabel});
    const QFontMetricsF fm(labelFont);
    for (int i = 0; i < angles.size(); ++i) {
        const auto [start, span] = angles[i];
        if (span <= 0) continue;
        const bool selected = i == touchedIndex();
        const QRectF outerBox = selected ? circle.adjusted(-3, -3, 3, 3) : circle;
        const QRectF innerBox(circle.center() - QPointF(inner, inner), QSizeF(2 * inner, 2 * inner));
        QPainterPath path;
        // Qt angles run counter-clockwise from 3 o'clock.
        const double qtStart = 90 - start;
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
        p.setPen(span >= 360 ? Qt::NoPen : pen);
        p.setBrush(QColor::fromRgba(_data.slices[i].color));
        p.drawPath(path);
    }
    for (int i = 0; i < angles.size(); ++i) {
        const QString& label = _data.slices[i].label;
        if (label.isEmpty() || angles[i].second <= 0) continue;
        const double mid = qDegreesToRadians(angles[i].first + angles[i].second / 2);
        const QSizeF size(fm.horizontalAdvance(label), fm.height());
        const bool inside = pieLabelInside(_data, bounds, i, size.width(), size.height());
        const double r = inside ? outer - ring / 2 : outer + 6 + size.height() / 2;
        const QPointF at(circle.center().x() + std::sin(mid) * r, circle.center().y() - std::cos(mid) * r);
        QRectF box(QPointF(), size);
        if (inside) {
            box.moveCenter(at);
        } else {
            box.moveCenter(at);
            if (std::sin(mid) > 0.2) box.moveLeft(at.x());
            if (std::sin(mid) < -0.2) box.moveRight(at.x());
        }
        // A label near the edge moves inside rather than being cut there.
        if (box.right() > bounds.right()) box.moveRight(bounds.right());
        if (box.left() < bounds.left()) box.moveLeft(bounds.left());
        if (box.bottom() > bounds.bottom()) box.moveBottom(bounds.bottom());
        if (box.top() < bounds.top()) box.moveTop(bounds.top());
        box = box.intersected(bounds);
        paintTextInColor(p, box.toAlignedRect(), label, TextFormat{TextRole::ChartLabel},
                         inside ? AppTheme::color(ColorRole::ChartTooltipText) : AppTheme::current().bodyLarge.color,
                         Qt::AlignCenter);
    }
    if (_data.centreTitle) {
        const QColor c = AppTheme::current().bodyLarge.color;
        const QPointF centre = circle.center();
        paintTitle(p, *_data.centreTitle, QRectF(centre.x() - inner, centre.y() - 18, 2 * inner, 18),
                   Qt::AlignHCenter | Qt::AlignBottom, 12, c);
        paintTitle(p, _data.centreValue, QRectF(centre.x() - inner, centre.y(), 2 * inner, 18),
                   Qt::AlignHCenter | Qt::AlignTop, 12, c, true);
    }
    paintFocusRing(p);
}

} // namespace chart
