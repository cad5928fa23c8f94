#include "ui/widget/chart/line_chart_view.h"

#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace chart {

LineChartView::LineChartView(QWidget* parent) : ChartViewBase(parent) {}

void LineChartView::setData(LineChartData data) {
    _data = std::move(data);
    _stillValid = false;
    setAnimationMs(_data.animationMs);
    if (touchedIndex() >= itemCount())
        setTouchedIndex(-1);
    else
        announce();
    update();
}

int LineChartView::itemCount() const {
    int n = 0;
    for (const LineSeries& l : _data.lines)
        n = std::max(n, int(l.points.size()));
    return n;
}

QRectF LineChartView::plotRect() const {
    return plotArea(QRectF(rect()), _data.left, _data.top, _data.right, _data.bottom);
}

int LineChartView::pointAt(double x) const { return linePointAt(_data, plotRect(), x); }

QPointF LineChartView::pixelOf(int line, int index) const {
    const QRectF plot = plotRect();
    const LinePoint& pt = _data.lines[line].points[index];
    return {xOf(pt.x, _data, plot), yOf(pt.y, _data.minY, _data.maxY, plot)};
}

QString LineChartView::tooltipOf(int index) const {
    if (index < 0 || !_data.tooltipText) return {};
    return _data.tooltipText(spotsAt(_data, index));
}

void LineChartView::paintStill(QPainter& p, const QRectF& plot) {
    const double lo = _data.minY, hi = _data.maxY;
    paintGrid(p, plot, lo, hi, _data.grid);
    paintBorders(p, plot, _data.border);
    for (int l = 0; l < _data.lines.size(); ++l) {
        const LineSeries& line = _data.lines[l];
        if (line.points.isEmpty()) continue;
        QList<QPointF> pts;
        for (int i = 0; i < line.points.size(); ++i)
            pts.append(pixelOf(l, i));
        QPainterPath path(pts.first());
        for (const CurveSegment& s : curveThrough(pts, line.smoothness, line.preventOvershoot))
            path.cubicTo(s.c1, s.c2, s.to);
        const QColor colour = resolveColor(this, line.color);
        if (line.areaOpacity > 0) {
            QPainterPath area = path;
            area.lineTo(pts.last().x(), plot.bottom());
            area.lineTo(pts.first().x(), plot.bottom());
            area.closeSubpath();
            QColor fill = colour;
            fill.setAlphaF(float(colour.alphaF() * line.areaOpacity));
            if (line.areaGradient) {
                QLinearGradient g(QPointF(0, plot.top()), QPointF(0, plot.bottom()));
                QColor clear = colour;
                clear.setAlphaF(0);
                g.setColorAt(0, fill);
                g.setColorAt(1, clear);
                p.fillPath(area, g);
            } else {
                p.fillPath(area, fill);
            }
        }
        QPen pen(colour);
        pen.setWidthF(line.width);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        if (line.dotRadius > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (const QPointF& pt : pts)
                p.drawEllipse(pt, line.dotRadius, line.dotRadius);
        }
    }
    paintLeftTitles(p, plot, lo, hi, _data.left);
    if (_data.bottom.show && _data.bottom.text && !_data.lines.isEmpty()) {
        const SideTitles& s = _data.bottom;
        const QList<LinePoint>& pts = _data.lines.first().points;
        // One title per position, or as many as fit without touching.
        int every = 1;
        if (!s.interval && pts.size() > 1) {
            const QFontMetricsF fm(fontOf(TextFormat{TextRole::ChartLabel}));
            const double slot = plot.width() / double(pts.size() - 1);
            every = std::max(1, int(std::ceil((fm.horizontalAdvance(QStringLiteral("00")) + 8) / std::max(slot, 1.0))));
        }
        const QFontMetricsF labels(
            fontOf(TextFormat{s.fontSize <= metrics::font::chartLabel ? TextRole::ChartLabel : TextRole::Caption}));
        for (int i = 0; i < pts.size(); i += every) {
            const double x = xOf(pts[i].x, _data, plot);
            const QString text = s.text(pts[i].x, i);
            // Centred under its point, moved in at the ends so no title is cut by the edge.
            const double w = std::ceil(labels.horizontalAdvance(text)) + 2;
            const double left = std::clamp(x - w / 2, 0.0, std::max(0.0, width() - w));
            paintTitle(p, text, QRectF(left, plot.bottom() + s.space, w, s.fontSize * 1.6),
                       Qt::AlignHCenter | Qt::AlignTop, s.fontSize, resolveColor(this, s.color));
        }
    }
}

void LineChartView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange || e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        _stillValid = false;
    ChartViewBase::changeEvent(e);
}

QList<QRgb> LineChartView::stillColours() const {
    QList<QRgb> out{resolveColor(this, _data.grid.color).rgba(), resolveColor(this, _data.border.color).rgba(),
                    resolveColor(this, _data.left.color).rgba(), resolveColor(this, _data.bottom.color).rgba()};
    for (const LineSeries& line : _data.lines)
        out.append(resolveColor(this, line.color).rgba());
    return out;
}

void LineChartView::paintEvent(QPaintEvent*) {
    const QRectF plot = plotRect();
    const double dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const QList<QRgb> colours = stillColours();
    if (!_stillValid || _still.size() != pixels || _still.devicePixelRatio() != dpr || _stillColours != colours) {
        _still = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _still.setDevicePixelRatio(dpr);
        _still.fill(Qt::transparent);
        QPainter layer(&_still);
        layer.setRenderHint(QPainter::Antialiasing);
        paintStill(layer, plot);
        _stillColours = colours;
        _stillValid = true;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), _still);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = progress();
    if (const int touched = touchedIndex(); touched >= 0) {
        double top = plot.bottom();
        double x = plot.left();
        for (const TouchedSpot& spot : spotsAt(_data, touched)) {
            const QPointF at = pixelOf(spot.line, spot.index);
            const QColor c = resolveColor(this, _data.lines[spot.line].color);
            QPen pen(c);
            pen.setWidthF(_data.indicatorWidth);
            if (_data.dashedIndicator) pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            const double end = _data.dashedIndicator ? plot.top() : at.y();
            p.drawLine(QPointF(at.x(), plot.bottom()), QPointF(at.x(), plot.bottom() + (end - plot.bottom()) * t));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(at, _data.indicatorRadius, _data.indicatorRadius);
            top = std::min(top, at.y());
            x = at.x();
        }
        paintTooltip(p, tooltipOf(touched), QPointF(x, top), _data.tooltip, QRectF(rect()));
    }
    paintFocusRing(p);
}

} // namespace chart
