/*
 * Draws a line chart in two layers. Whatever a touch leaves unchanged is painted into a cached
 * image, and each paint copies that image and then adds the indicators, tooltip and focus ring.
 * New data and some change events mark the image stale, while size, pixel ratio and resolved
 * colours are compared on every paint. Areas under curves are filled by computing pixel coverage
 * directly in device pixels, with the painter's path fill as the fallback.
 */
#include "ui/widget/chart/line_chart_view.h"

#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace chart {

namespace line_chart_view_impl {

// The curve as a polyline in device pixels, or nothing when it turns back in x.
std::vector<QPointF> devicePolyline(const QList<CurveSegment>& segments, const QTransform& t) {
    // The segments must not be empty, since the first one is read here. Storing its start point
    // also gives the loop a previous point to compare with.
    std::vector<QPointF> out;
    out.push_back(t.map(segments.first().from));
    for (const CurveSegment& s : segments) {
        const QPointF a = t.map(s.from), b = t.map(s.c1), c = t.map(s.c2), d = t.map(s.to);
        const double reach = QLineF(a, b).length() + QLineF(b, c).length() + QLineF(c, d).length();
        // One piece per two device pixels of the control polygon, which is never shorter than the
        // curve itself: a reach of 31 gives 16 pieces. The cap bounds the work for very long
        // segments.
        const int pieces = std::clamp(int(std::ceil(reach / 2)), 1, 512);
        for (int i = 1; i <= pieces; ++i) {
            const double u = double(i) / pieces, v = 1 - u;
            const QPointF q = a * (v * v * v) + b * (3 * v * v * u) + c * (3 * v * u * u) + d * (u * u * u);
            // The column walk in fillCurveArea needs x that never runs backwards beyond rounding
            // error. An empty result tells it to use the path fill instead.
            if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || q.x() < out.back().x() - 1e-9) return {};
            out.push_back(q);
        }
    }
    return out;
}

void fillWithQt(QPainter& p, const QList<CurveSegment>& segments, double bottom, const QBrush& brush) {
    QPainterPath area(segments.first().from);
    for (const CurveSegment& s : segments)
        area.cubicTo(s.c1, s.c2, s.to);
    // Drops from the curve's end to the bottom and runs back below its start, so the closed
    // outline holds just the area.
    area.lineTo(segments.last().to.x(), bottom);
    area.lineTo(segments.first().from.x(), bottom);
    area.closeSubpath();
    p.fillPath(area, brush);
}

// A colour, or a gradient that changes only from top to bottom: the same down every column.
bool sameInEveryColumn(const QBrush& brush) {
    // A transform on the brush could tilt or shear the gradient, so such a brush counts as varying
    // between columns.
    if (!brush.transform().isIdentity()) return false;
    if (brush.style() == Qt::SolidPattern) return true;
    if (brush.style() != Qt::LinearGradientPattern) return false;
    const auto* g = static_cast<const QLinearGradient*>(brush.gradient());
    // In the other coordinate modes the stops are not in the painter's own coordinates. With equal
    // x at both stops the colour depends on y alone.
    return g->coordinateMode() == QGradient::LogicalMode && g->start().x() == g->finalStop().x();
}

} // namespace line_chart_view_impl

using namespace line_chart_view_impl;

void fillCurveArea(QPainter& p, const QList<CurveSegment>& segments, double bottom, const QBrush& brush) {
    if (segments.isEmpty()) return;
    // Includes the device pixel ratio, so the columns and rows below are real pixels of the
    // target. The fast way needs a transform without rotation, shear or mirroring, as only then do
    // columns stay upright and x keep its direction.
    const QTransform t = p.deviceTransform();
    const std::vector<QPointF> line =
        t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0 && sameInEveryColumn(brush)
            ? devicePolyline(segments, t)
            : std::vector<QPointF>{};
    const double floorY = t.map(QPointF(0, bottom)).y();
    // Starting from the floor keeps the row range valid even when no curve point lies above it.
    double top = floorY;
    for (const QPointF& q : line)
        top = std::min(top, q.y());
    const int x0 = line.empty() ? 0 : int(std::floor(line.front().x()));
    const int x1 = line.empty() ? 0 : int(std::ceil(line.back().x()));
    const int y0 = int(std::floor(top)), y1 = std::isfinite(floorY) ? int(std::ceil(floorY)) : y0;
    // Also taken for an empty pixel box or one above 2^24 pixels, such as anything larger than
    // 4096 x 4096. The product is computed in 64 bits so that it can't overflow before the
    // comparison.
    if (line.size() < 2 || x1 <= x0 || y1 <= y0 || qint64(x1 - x0) * (y1 - y0) > (qint64(1) << 24)) {
        fillWithQt(p, segments, bottom, brush);
        return;
    }
    const int w = x1 - x0, h = y1 - y0;
    // The brush's colour at each row, from one column painted with it.
    std::vector<QRgb> rowColour(size_t(h), 0);
    {
        QImage column(1, h, QImage::Format_ARGB32_Premultiplied);
        column.fill(Qt::transparent);
        QPainter fill(&column);
        // Applies the painter's transform first and then the shift, so device pixel (x0, y0) lands
        // on the column's (0, 0) and the gradient keeps its position.
        fill.setTransform(t * QTransform::fromTranslate(-x0, -y0));
        fill.fillRect(t.inverted().mapRect(QRectF(x0, y0, 1, h)), brush);
        fill.end();
        for (int y = 0; y < h; ++y)
            rowColour[size_t(y)] = reinterpret_cast<const QRgb*>(column.constScanLine(y))[0];
    }
    // One layer for every chart of the thread: a new chart's first paint would otherwise pay for
    // fresh memory. It grows to the largest area filled.
    thread_local QImage layer;
    // Each side keeps the larger of the old and the needed length: an 800 x 100 layer asked for
    // 300 x 200 becomes 800 x 200. Pixels left from an earlier fill do no harm, because the loop
    // writes every pixel of the w x h part that is drawn.
    if (layer.width() < w || layer.height() < h)
        layer = QImage(std::max(w, layer.width()), std::max(h, layer.height()), QImage::Format_ARGB32_Premultiplied);
    uchar* bits = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    auto at = [&](int x, int y) { return reinterpret_cast<QRgb*>(bits + stride * (y - y0)) + (x - x0); };
    // Each pixel column takes the curve's height at eight points across it, and each pixel the
    // share of those heights' spans down to the bottom that it holds. The rasterizer takes many
    // times as long over an area of narrow peaks (a few days of income in a year of days).
    constexpr int kSamples = 8;
    std::array<double, kSamples> heights{};
    // Not reset per column: sample positions only increase, so the whole fill walks the polyline
    // once.
    size_t piece = 0;
    for (int x = x0; x < x1; ++x) {
        for (int k = 0; k < kSamples; ++k) {
            const double sx = x + (k + 0.5) / kSamples;
            // Stops at the last piece, so that piece + 1 stays a valid index.
            while (piece + 2 < line.size() && line[piece + 1].x() < sx)
                ++piece;
            const QPointF& a = line[piece];
            const QPointF& b = line[piece + 1];
            const double dx = b.x() - a.x();
            // A sample beside the curve gets the floor as its height and so adds no area. A curve
            // starting at x = 10.5 leaves four of the eight samples of column 10 empty, which
            // softens the edge. On a vertical piece the higher end counts.
            if (sx < line.front().x() || sx > line.back().x())
                heights[k] = floorY; // beside the area
            else if (dx > 0)
                heights[k] = a.y() + (b.y() - a.y()) * std::clamp((sx - a.x()) / dx, 0.0, 1.0);
            else
                heights[k] = std::min(a.y(), b.y());
        }
        // Smaller y is higher on screen, so the highest sample comes first. The row loop relies on
        // this order to stop early and to count samples only once.
        std::sort(heights.begin(), heights.end());
        const double highest = heights.front(), lowest = heights.back();
        const int from = std::clamp(int(std::floor(highest)), y0, y1);
        for (int y = y0; y < from; ++y)
            *at(x, y) = 0;
        int above = 0; // samples whose curve is at or above this row's top
        for (int y = from; y < y1; ++y) {
            const QRgb c = rowColour[size_t(y - y0)];
            const double rowBottom = std::min(y + 1.0, floorY);
            // All eight samples start at or above this row and the floor doesn't cut it, so the
            // pixel is fully covered.
            if (y >= lowest && rowBottom == y + 1.0) {
                *at(x, y) = c;
                continue;
            }
            while (above < kSamples && heights[size_t(above)] <= y)
                ++above;
            // Samples from above the row fill it down to rowBottom, and those starting inside it
            // add only the part below their height. With four above, two at mid-row and two below,
            // the share is 4 + 2 * 0.5 = 5, so a = 5 / 8 * 256 = 160.
            double share = above * std::max(0.0, rowBottom - y);
            for (int k = above; k < kSamples && heights[size_t(k)] < rowBottom; ++k)
                share += rowBottom - heights[size_t(k)];
            // The scale is 256 so that full cover followed by the shift by 8 returns the colour
            // unchanged. All four channels are scaled because the pixels are premultiplied.
            const int a = std::clamp(int(share / kSamples * 256 + 0.5), 0, 256);
            *at(x, y) = qRgba((qRed(c) * a) >> 8, (qGreen(c) * a) >> 8, (qBlue(c) * a) >> 8, (qAlpha(c) * a) >> 8);
        }
    }
    // One layer pixel to one device pixel.
    p.drawImage(t.inverted().mapRect(QRectF(x0, y0, w, h)), layer, QRectF(0, 0, w, h));
}

LineChartView::LineChartView(QWidget* parent) : ChartViewBase(parent) {}

void LineChartView::setData(LineChartData data) {
    _data = std::move(data);
    _stillValid = false;
    setAnimationMs(_data.animationMs);
    // A touch beyond the new data is cleared. One that stays may now have another text, so it is
    // announced again.
    if (touchedIndex() >= itemCount())
        setTouchedIndex(-1);
    else
        announce();
    update();
}

int LineChartView::itemCount() const {
    // The longest line decides, so an index valid for the chart can lie past the end of a shorter
    // line.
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
    // Neither index is checked, so callers must pass a line and a point that exist.
    const LinePoint& pt = _data.lines[line].points[index];
    return {xOf(pt.x, _data, plot), yOf(pt.y, _data.minY, _data.maxY, plot)};
}

QString LineChartView::tooltipOf(int index) const {
    if (index < 0 || !_data.tooltipText) return {};
    return _data.tooltipText(spotsAt(_data, index));
}

void LineChartView::paintStill(QPainter& p, const QRectF& plot) {
    const double lo = _data.minY, hi = _data.maxY;
    // Painting order is stacking order: grid and borders lie under the lines, and a later line
    // covers an earlier one.
    paintGrid(p, plot, lo, hi, _data.grid);
    paintBorders(p, plot, _data.border);
    for (int l = 0; l < _data.lines.size(); ++l) {
        const LineSeries& line = _data.lines[l];
        if (line.points.isEmpty()) continue;
        QList<QPointF> pts;
        for (int i = 0; i < line.points.size(); ++i)
            pts.append(pixelOf(l, i));
        // The curve is built from pixel positions, not data values, so its shape follows the
        // plot's current size.
        const QList<CurveSegment> segments = curveThrough(pts, line.smoothness, line.preventOvershoot);
        QPainterPath path(pts.first());
        for (const CurveSegment& s : segments)
            path.cubicTo(s.c1, s.c2, s.to);
        const QColor colour = resolveColor(this, line.color);
        if (line.areaOpacity > 0) {
            QColor fill = colour;
            // Multiplies with the line colour's own alpha: 0.5 at an area opacity of 0.2 gives
            // 0.1.
            fill.setAlphaF(float(colour.alphaF() * line.areaOpacity));
            QBrush brush(fill);
            if (line.areaGradient) {
                // Spans the whole plot rather than the curve's height, so a low curve begins
                // already faded. The equal x of both ends lets fillCurveArea take its column way.
                QLinearGradient g(QPointF(0, plot.top()), QPointF(0, plot.bottom()));
                QColor clear = colour;
                clear.setAlphaF(0);
                g.setColorAt(0, fill);
                g.setColorAt(1, clear);
                brush = QBrush(g);
            }
            fillCurveArea(p, segments, plot.bottom(), brush);
        }
        QPen pen(colour);
        pen.setWidthF(line.width);
        p.setPen(pen);
        // Without this the path would also be filled with whatever brush was set before.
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
        // Titles follow the first line's points; x positions found only in other lines get none.
        const QList<LinePoint>& pts = _data.lines.first().points;
        // One title per position, or as many as fit without touching.
        int every = 1;
        // Without an interval, titles are thinned by the width of two digits plus a gap of 8. If
        // that makes 22 pixels and points are 12 apart, ceil(22 / 12) = 2 shows every second
        // title.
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
            // In a 320 wide widget, a 30 wide title at x = 318 moves from 303 to 290. The inner
            // max keeps the clamp's range valid when the title is wider than the widget.
            const double left = std::clamp(x - w / 2, 0.0, std::max(0.0, width() - w));
            paintTitle(p, text, QRectF(left, plot.bottom() + s.space, w, s.fontSize * 1.6),
                       Qt::AlignHCenter | Qt::AlignTop, s.fontSize, resolveColor(this, s.color));
        }
    }
}

void LineChartView::changeEvent(QEvent* e) {
    // These can alter texts or fonts without touching size, pixel ratio or colours, so the
    // comparison in paintEvent would miss them.
    if (e->type() == QEvent::LanguageChange || e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        _stillValid = false;
    ChartViewBase::changeEvent(e);
}

QList<QRgb> LineChartView::stillColours() const {
    // Holds resolved values, so a theme or money-colour switch shows up as a difference in
    // paintEvent. A further colour used by paintStill must be added here, or the cached image
    // would keep its old shade.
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
        // Lets paintStill work in widget coordinates while the image holds full device resolution.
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
            // A dashed indicator runs to the top of the plot, a solid one ends at its point. Both
            // grow from the bottom with progress: from 100 towards 40, the line reaches 70 at t =
            // 0.5.
            const double end = _data.dashedIndicator ? plot.top() : at.y();
            p.drawLine(QPointF(at.x(), plot.bottom()), QPointF(at.x(), plot.bottom() + (end - plot.bottom()) * t));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(at, _data.indicatorRadius, _data.indicatorRadius);
            // The tooltip sits above the highest touched point, so it doesn't depend on the order
            // of the lines.
            top = std::min(top, at.y());
            x = at.x();
        }
        paintTooltip(p, tooltipOf(touched), QPointF(x, top), _data.tooltip, QRectF(rect()));
    }
    paintFocusRing(p);
}

} // namespace chart
