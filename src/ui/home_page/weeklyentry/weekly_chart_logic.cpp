/*
 * Turns a weekly series into plain geometry. The value range fixes the axis and the scale,
 * Geometry turns values into bar rectangles on that scale, and the labels are then hung on those
 * rectangles, so they follow progress as well. layout() runs these steps in that order and keeps
 * no state between calls. Text sizes come in through TextMeasure, so no painter or font is needed
 * here.
 */
#include "ui/home_page/weeklyentry/weekly_chart_logic.h"

#include "utils/zv_money_formatter.h"

#include <QtCore/QMap>

#include <algorithm>
#include <cmath>

namespace weekly_chart {

namespace weekly_chart_logic_impl {

const QString kSpend = QStringLiteral("spend");
const QString kIncome = QStringLiteral("income");
const QString kBalance = QStringLiteral("balance");

// A balance takes its colour from its sign, and a balance of exactly 0 counts as income.
Colour colourOf(const WeeklyChartEntry& e) {
    if (e.type == kSpend) return Colour::Spend;
    if (e.type == kIncome) return Colour::Income;
    if (e.type == kBalance) return e.value >= 0 ? Colour::Income : Colour::Spend;
    return Colour::Grey;
}

struct Geometry {
    double height = 0; // the plot band's height
    double range = 0;
    double axisY = 0;
    double progress = 1;
    // Negative bars are cut to nine tenths: with height 150, range 150 and progress 1, a value of
    // 50 is 50 long but -50 only 45.
    double length(double v) const {
        if (range <= 0) return 0;
        const double l = std::fabs(v) / range * height * progress;
        return v < 0 ? l * 0.9 : l;
    }
    // The bar of a value with its left edge at x.
    QRectF barRect(double x, double width, double v) const {
        const double l = length(v);
        // The bar grows away from the axis, so its free end is top() for a positive value and
        // bottom() for a negative one. The label anchors rely on this.
        return v >= 0 ? QRectF(x, axisY - l, width, l) : QRectF(x, axisY, width, l);
    }
};

// A value label centred on x; anchor is where it hangs from (see below).
Label valueLabel(double value, double x, double anchor, Colour colour, const TextMeasure& m) {
    Label l;
    l.text = valueText(value);
    l.colour = colour;
    const double w = m.width(l.text);
    double top;
    // A positive label stands on its anchor but is kept from rising above the canvas; a negative
    // one hangs below it.
    if (value == 0)
        top = anchor - m.height - 2;
    else if (value > 0)
        top = std::max(0.0, anchor - m.height);
    else
        top = anchor;
    l.rect = QRectF(x - w / 2, top, w, m.height);
    return l;
}

} // namespace weekly_chart_logic_impl

using namespace weekly_chart_logic_impl;

std::pair<double, double> valueRange(const QList<WeeklyChartEntry>& series) {
    double largest = 0, smallest = 0;
    for (const WeeklyChartEntry& e : series) {
        largest = std::max(largest, e.value);
        smallest = std::min(smallest, e.value);
    }
    // Keeps the range above 0 when there is nothing to scale by.
    if (largest <= 0 && smallest >= 0) largest = 1;
    return {largest, smallest};
}

QString valueText(double value) { return date_utils::formatChartValue(value, {.decimals = 2}); }

Layout layout(const QList<WeeklyChartEntry>& series, const QStringList& dayNames, double W, double H, double progress,
              const TextMeasure& m) {
    Layout out;
    const auto [largest, smallest] = valueRange(series);
    out.largest = largest;
    out.smallest = smallest;
    // Negative bars need more room for the amounts under them. With H 200, largest 100 and
    // smallest -50, h is 150 and the axis lies at 20 + 150 * 100 / 150 = 120. The -50 bar ends at
    // 165, and its label, 12 high, fills 170 to 182, above the day names at 188.
    out.bottomMargin = smallest >= 0 ? 20 : 30;
    const double h = H - out.bottomMargin - kTop;
    if (smallest >= 0)
        out.axisY = H - out.bottomMargin;
    else if (largest > 0)
        out.axisY = kTop + h * largest / (largest + std::fabs(smallest));
    else
        out.axisY = kTop;
    const Geometry g{.height = h, .range = largest - smallest, .axisY = out.axisY, .progress = progress};

    // Entries by weekday, with the position of the last entry of each.
    QMap<int, QList<WeeklyChartEntry>> byDay;
    QMap<int, int> position;
    for (const WeeklyChartEntry& e : series) {
        byDay[e.day].append(e);
        position[e.day] = e.index;
    }

    // Day labels in the order of their positions.
    QList<std::pair<int, int>> days; // (position, weekday)
    // The map runs by weekday, so the stable sort leaves equal positions in weekday order.
    for (auto it = position.cbegin(); it != position.cend(); ++it)
        if (it.key() >= 1 && it.key() <= 7) days.append({it.value(), it.key()});
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const double labelSlot = W / 7;
    for (const auto& [pos, day] : days) {
        Label l;
        l.text = dayNames.value(day - 1);
        const double w = m.width(l.text);
        l.rect = QRectF(pos * labelSlot + labelSlot / 2 - w / 2, H - 12, w, m.height);
        out.dayLabels.append(l);
    }

    out.barWidth = W > 400 ? 15 : 10;
    // first() below needs an entry; the axis and margins are already set for an empty series.
    if (series.isEmpty()) return out;
    const int distinct = int(byDay.size());
    const double slot = W / (distinct > 0 ? distinct : 7);
    const QString firstType = series.first().type;
    const double bw = out.barWidth;
    // Bars are appended by weekday, not from left to right. Value labels can be fewer than bars,
    // so the two lists must not be matched by index.
    for (int day = 1; day <= 7; ++day) {
        QList<WeeklyChartEntry> entries = byDay.value(day);
        int pos = day - 1;
        // A weekday without entries gets a zero of the series' first type: a bar of no height with
        // a zero label on the axis.
        if (entries.isEmpty())
            entries.append({day - 1, firstType, 0.0, day});
        else
            pos = position.value(day);
        const double x = pos * slot + slot / 2;
        if (entries.size() == 1) {
            const WeeklyChartEntry& e = entries.first();
            const QRectF r = g.barRect(x - bw / 2, bw, e.value);
            out.bars.append({r, colourOf(e), e.value >= 0, e.value});
            const double anchor = e.value >= 0 ? r.top() - 5 : r.bottom() + 5;
            out.valueLabels.append(valueLabel(e.value, x, anchor, colourOf(e), m));
        } else if (entries.size() == 2) {
            // If a type is absent, the entry's place in the list decides: the first goes left, the
            // second right.
            const auto find = [&](const QString& type, int fallback) {
                for (const WeeklyChartEntry& e : entries)
                    if (e.type == type) return e;
                return entries.at(fallback);
            };
            const WeeklyChartEntry income = find(kIncome, 0);
            const WeeklyChartEntry spend = find(kSpend, 1);
            // The pair straddles x with a gap of 4: for x 25 and width 10 the bars cover 13 to 23
            // and 27 to 37.
            const double a = x - bw - 2;
            const QRectF ri = g.barRect(a, bw, income.value);
            const QRectF rs = g.barRect(a + bw + 4, bw, spend.value);
            out.bars.append({ri, colourOf(income), income.value >= 0, income.value});
            out.bars.append({rs, colourOf(spend), spend.value >= 0, spend.value});
            const double anchorI = income.value >= 0 ? ri.top() : out.axisY;
            const double anchorS = spend.value >= 0 ? rs.top() : out.axisY;
            const double cxI = ri.center().x();
            const double cxS = rs.center().x();
            // In a pair a zero goes unlabelled. Leaving here also keeps big above 0 for the
            // division below.
            if (income.value == 0 || spend.value == 0) {
                if (income.value != 0)
                    out.valueLabels.append(valueLabel(income.value, cxI, anchorI - 5, Colour::Income, m));
                if (spend.value != 0)
                    out.valueLabels.append(valueLabel(spend.value, cxS, anchorS - 5, Colour::Spend, m));
                continue;
            }
            const double big = std::max(std::fabs(income.value), std::fabs(spend.value));
            const double small = std::min(std::fabs(income.value), std::fabs(spend.value));
            const double scale = std::max(std::fabs(largest), std::fabs(smallest));
            // Labels stand over their own bars when the heights differ enough to keep them apart.
            // At scale 100, 100 and 60 differ by 0.4 and pass; 100 and 80 differ by 0.2 and are
            // stacked.
            if ((big - small) / big > 0.3 && big >= 0.2 * scale) {
                out.valueLabels.append(valueLabel(income.value, cxI, anchorI - 5, Colour::Income, m));
                out.valueLabels.append(valueLabel(spend.value, cxS, anchorS - 5, Colour::Spend, m));
            } else {
                // Both labels hang from the higher end, the bigger amount above, with anchors 13
                // px apart so that 12 px texts do not overlap.
                const double top = std::min(anchorI, anchorS);
                const bool incomeBigger = std::fabs(income.value) >= std::fabs(spend.value);
                out.valueLabels.append(
                    valueLabel(income.value, cxI, incomeBigger ? top - 11.5 : top + 1.5, Colour::Income, m));
                out.valueLabels.append(
                    valueLabel(spend.value, cxS, incomeBigger ? top + 1.5 : top - 11.5, Colour::Spend, m));
            }
        }
    }
    return out;
}

} // namespace weekly_chart
