#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QRgb>

#include <optional>

// What a ring-shaped pie draws: slices with colour and label, the ring, a centre text.
namespace chart {

struct PieSlice {
    qint64 key = 0;
    double size = 0;
    QRgb color = 0;
    QString label;
};

struct PieData {
    QString id;
    QList<PieSlice> slices;
    // None: the chart's defaults (a full disc, no labels).
    std::optional<double> ringWidth;
    double borderWidth = 0.1;
    std::optional<QString> centreTitle; // with centreValue below it
    QString centreValue;
    QString summary; // the accessible summary
};

// The slice at a point of a pie drawn in bounds, else -1 (the hole and outside count as none).
int pieSliceAt(const PieData& d, const QRectF& bounds, const QPointF& pos);
// The ring's outer circle in bounds.
QRectF pieCircle(const QRectF& bounds);
// The ring's thickness on a circle of that outer radius: the asked width, never so thick that a
// small circle loses its hole (a full disc when no width is asked).
double pieRing(const PieData& d, double outer);
// Start angle and span (degrees, clockwise from 12 o'clock) of each slice.
QList<std::pair<double, double>> pieAngles(const PieData& d);
// Whether a label of that width and height fits inside its slice's ring part.
bool pieLabelInside(const PieData& d, const QRectF& bounds, int slice, double width, double height);

// Where each slice's label goes (sizes[i] is the size of slice i's text): inside its ring part when
// it fits there, else just outside the ring beside it. Labels never cover one another: one that
// would is moved further out, and left out (none) when no place near its slice is free. Slices with
// no label or no span get none.
struct PieLabelBox {
    QRectF box;
    bool inside = false;
};
QList<std::optional<PieLabelBox>> pieLabelBoxes(const PieData& d, const QRectF& bounds, const QList<QSizeF>& sizes);

} // namespace chart
