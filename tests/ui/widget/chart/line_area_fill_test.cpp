#include "ui/widget/chart/chart_data_logic.h"
#include "ui/widget/chart/line_chart_view.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

namespace line_area_fill_test {

using chart::CurveSegment;

constexpr double kBottom = 380;

// A year of days on 1,150 pixels: every fifth day a peak (income), or a slow sawtooth (spend).
QList<CurveSegment> yearCurve(bool peaks) {
    QList<QPointF> pts;
    for (int i = 0; i < 365; ++i) {
        const double v = peaks ? (i % 5 == 0 ? 300 : 0) : (i % 97 + 1) * 3;
        pts << QPointF(40 + i * 1150.0 / 364, kBottom - v);
    }
    return chart::curveThrough(pts, 0.28, true);
}

QImage canvas(double dpr) {
    QImage img(int(1200 * dpr), int(400 * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

QImage byPath(const QList<CurveSegment>& segs, const QBrush& brush, double dpr) {
    QImage img = canvas(dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath area(segs.first().from);
    for (const CurveSegment& s : segs)
        area.cubicTo(s.c1, s.c2, s.to);
    area.lineTo(segs.last().to.x(), kBottom);
    area.lineTo(segs.first().from.x(), kBottom);
    area.closeSubpath();
    p.fillPath(area, brush);
    return img;
}

QImage byColumns(const QList<CurveSegment>& segs, const QBrush& brush, double dpr) {
    QImage img = canvas(dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    chart::fillCurveArea(p, segs, kBottom, brush);
    return img;
}

struct Difference {
    int largest = 0;     // of one channel of one pixel
    double coverage = 0; // total alpha, relative to the path fill's
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    double sumA = 0, sumB = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : {0, 8, 16, 24})
                d.largest = std::max(d.largest, std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff)));
            sumA += qAlpha(ra[x]);
            sumB += qAlpha(rb[x]);
        }
    }
    d.coverage = sumA > 0 ? sumB / sumA : 0;
    return d;
}

} // namespace line_area_fill_test

using namespace line_area_fill_test;

// The column fill stands in for the painter's own path fill: the same area to within a fraction
// of the fill's alpha at any pixel (an edge's anti-aliasing), at any pixel ratio, for a colour or a
// top-to-bottom gradient.
TEST(LineAreaFill, ColumnsFillWhatThePathFills) {
    QLinearGradient fading(QPointF(0, 60), QPointF(0, kBottom));
    fading.setColorAt(0, QColor(20, 160, 90, 110));
    fading.setColorAt(1, QColor(20, 160, 90, 0));
    const struct {
        const char* name;
        bool peaks;
        QBrush brush;
        double dpr;
    } cases[] = {
        {"peaks, colour", true, QColor(230, 60, 60, 51), 1},
        {"peaks, colour, ratio 2", true, QColor(230, 60, 60, 51), 2},
        {"peaks, colour, ratio 1.25", true, QColor(230, 60, 60, 51), 1.25},
        {"sawtooth, colour", false, QColor(40, 90, 230, 51), 1},
        {"sawtooth, gradient, ratio 2", false, fading, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CurveSegment> segs = yearCurve(c.peaks);
        const QImage expected = byPath(segs, c.brush, c.dpr);
        const QImage got = byColumns(segs, c.brush, c.dpr);
        const Difference d = compare(expected, got);
        EXPECT_LE(d.largest, 16) << "a pixel is far from the path fill";
        EXPECT_NEAR(d.coverage, 1.0, 0.01);
        // Well inside the area the brush itself; above the curve and below the bottom nothing.
        const QPoint inside = QPointF(40 + 2 * 1150.0 / 364 + 1, kBottom - 5).toPoint() * c.dpr;
        EXPECT_EQ(got.pixel(inside), expected.pixel(inside));
        EXPECT_EQ(qAlpha(got.pixel(QPoint(600, 30) * c.dpr)), 0);
        EXPECT_EQ(qAlpha(got.pixel(QPoint(600, 390) * c.dpr)), 0);
    }
}

// A curve that turns back in x has no single height per column: the painter's path fill takes it.
TEST(LineAreaFill, ACurveTurningBackIsFilledAsAPath) {
    QList<QPointF> pts{{100, 300}, {400, 100}, {250, 200}, {700, 150}};
    QList<CurveSegment> segs;
    for (int i = 0; i + 1 < pts.size(); ++i)
        segs.append({pts[i], pts[i], pts[i + 1], pts[i + 1]});
    const QBrush brush(QColor(230, 60, 60, 51));
    EXPECT_EQ(byColumns(segs, brush, 1), byPath(segs, brush, 1));
    EXPECT_EQ(byColumns({}, brush, 1), canvas(1)) << "no segments, nothing filled";
}
