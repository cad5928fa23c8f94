#pragma once

#include "logic/weekly/weekly_entry_helper_logic.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// Where the weekly chart's axis, bars and labels go on a canvas, without painting.
namespace weekly_chart {

enum class Colour { Spend, Income, Grey };

struct Bar {
    QRectF rect;
    Colour colour = Colour::Grey;
    bool roundTop = true; // else the bottom corners (a bar below the axis)
    double value = 0;
};

struct Label {
    QString text;
    QRectF rect; // its box: the text's own width and height
    Colour colour = Colour::Grey;
};

struct Layout {
    double largest = 1;
    double smallest = 0;
    double bottomMargin = 20;
    double axisY = 0;
    double barWidth = 10;
    QList<Bar> bars;
    QList<Label> dayLabels;
    QList<Label> valueLabels;
};

// The size of a 10 px text.
struct TextMeasure {
    std::function<double(const QString&)> width;
    double height = 12;
};

inline constexpr double kTop = 20;
inline constexpr double kRadius = 2.5;

// (largest, smallest) of the series with 0 included; all zero gives (1, 0).
std::pair<double, double> valueRange(const QList<WeeklyChartEntry>& series);
// The label of a bar's value: the common currency sign and the amount, with K and M.
QString valueText(double value);
// dayNames: Monday first. progress scales every bar's length.
Layout layout(const QList<WeeklyChartEntry>& series, const QStringList& dayNames, double width, double height,
              double progress, const TextMeasure& measure);

} // namespace weekly_chart
