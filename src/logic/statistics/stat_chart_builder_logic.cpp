/*
 * Turns the statistics rows of a period into charts in two stages. The build functions reduce day,
 * month or year rows to a BarModel or LineModel holding points, colour types and axis range;
 * barChartData and lineChartData then turn such a model into drawing data with axes, labels and
 * tooltips. A series number runs through both stages: 0 is spend, 1 is income, -2 is the balance,
 * and other values give spend and income side by side. The label and tooltip functions placed in
 * the drawing data own copies of what they read, so they keep working after the model is gone.
 */
#include "logic/statistics/stat_chart_builder_logic.h"

#include "bean/book.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/statistics/chart_helper_logic.h"
#include "logic/statistics/line_chart_helper_logic.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/local_time.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QHash>

#include <algorithm>

namespace stat_chart_builder_logic {

using namespace stat_chart;

// The local calendar days of a period (each by its first second) and the first day row of each.
struct DaySlots {
    // Runs parallel to rows: the same index means the same day and both lists have the same
    // length. Both stay empty when the period gives no valid span of days.
    QList<qint64> starts;
    QList<const DayStat*> rows; // null for a day without a row
};

// Lays the day rows onto a full calendar, so that days without bills still get a place in the
// chart. Average rows are left out.
DaySlots daySlots(const DateFilter& filter, const BookConfig* config, const TimeRows& rows) {
    DaySlots out;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    if (range.size() < 2) return out;
    const QDate first = date_utils::fromSeconds(range[0]).date();
    const QDate last = date_utils::fromSeconds(range[1]).date();
    if (!first.isValid() || !last.isValid() || last < first) return out;
    // The day after the last one bounds the last day.
    QList<qint64> bounds = date_utils::startsOfDays(first, last.addDays(1));
    // There is one bound more than there are days, because the start of the day after the period
    // closes the last day.
    const qsizetype days = bounds.size() - 1;
    if (days <= 0) return out;
    out.rows.fill(nullptr, days);
    if (rows) {
        for (const auto& r : *rows) {
            const auto* d = dynamic_cast<const DayStat*>(r.get());
            if (!d || d->isAverage) continue;
            // upper_bound finds the first day start later than the row's time, so one step back is
            // the day holding it. With starts 0, 86400 and 172800, a time of 90000 gives 2 - 1 =
            // 1, and so does exactly 86400. Searching real day starts instead of dividing by 86400
            // stays right on days of 23 or 25 hours.
            const qsizetype i = std::upper_bound(bounds.cbegin(), bounds.cend(), d->time) - bounds.cbegin() - 1;
            // A time before the period gives -1 and one past its end gives at least days, so both
            // are dropped. When two rows fall on one day, the first in the list keeps the slot.
            if (i >= 0 && i < days && !out.rows[i]) out.rows[i] = d;
        }
    }
    // The closing bound is no day of its own; dropping it makes starts as long as rows.
    bounds.removeLast();
    out.starts = std::move(bounds);
    return out;
}

// Widens the range the caller passes in. The callers start both ends at 0, so the zero line always
// lies within the axis, even when all values have one sign.
void takeExtremes(const QList<double>& values, double& maximum, double& minimum) {
    for (double v : values) {
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
    }
}

// All values of a group share one x, so the spend and income rods of a day, month or year stand
// together.
QList<chart::LinePoint> pointsAt(double x, const QList<double>& values) {
    QList<chart::LinePoint> out;
    for (double v : values)
        out.append({x, v});
    return out;
}

QString formatted(double v) { return date_utils::formatMoney(v); }

} // namespace stat_chart_builder_logic

using namespace stat_chart_builder_logic;

namespace stat_chart {

// The order of the values is a contract: in the two-value case spend is index 0 and income index
// 1. Colours, lines and tooltips rely on it.
QList<double> seriesValues(const StatSet& set, int series) {
    const double spend = set.totalSpend();
    const double income = set.totalIncome();
    switch (series) {
    case 0: return {spend};
    case 1: return {income};
    case -2: return {Decimal::sub(income, spend)};
    default: return {spend, income};
    }
}

// Gives one colour type for each value of seriesValues, in the same order. The balance has its own
// type, which differs between day charts and the coarser ones.
QList<int> seriesColourTypes(int series, Grain grain) {
    switch (series) {
    case 0: return {0};
    case 1: return {1};
    case -2: return {grain == Grain::Day ? 3 : 5};
    default: return {0, 1};
    }
}

// Makes one group for each calendar day of the period. A day without a row takes its values from
// an empty StatSet, so the x positions stay gapless.
BarModel buildDailyBar(const DateFilter& filter, const BookConfig* config, const TimeRows& days, int series,
                       double chartRatio, const std::optional<ChartConfigs>& configs) {
    BarModel m;
    m.grain = Grain::Day;
    m.series = series;
    m.filter = filter;
    m.configs = configs;
    m.aspectRatio = chartRatio > 0 ? chartRatio : 0;
    m.colourTypes = seriesColourTypes(series, Grain::Day);
    double maximum = 0, minimum = 0;
    if (days) {
        for (const auto& r : *days)
            takeExtremes(seriesValues(r->statSet, series), maximum, minimum);
    }
    // A twentieth of the highest value, cut to a whole number, serves as headroom above the bars
    // and as the rise of a touched bar. A maximum of 250 gives step 12 and an axis top of 262;
    // below 20 the step is 0.
    m.step = int(qint64(maximum / 20));
    m.maximum = Decimal::add(maximum, m.step);
    m.minimum = minimum;
    m.interval = (m.maximum - m.minimum) / 5;
    const DaySlots dayList = daySlots(filter, config, days);
    const StatSet none;
    m.points.reserve(dayList.starts.size());
    for (qsizetype i = 0; i < dayList.starts.size(); ++i) {
        const DayStat* d = dayList.rows[i];
        m.points.append(pointsAt(double(dayList.starts[i]), seriesValues(d ? d->statSet : none, series)));
    }
    return m;
}

BarModel buildMonthBar(const DateFilter& filter, const TimeRows& months, int series,
                       const std::optional<ChartConfigs>& configs) {
    BarModel m;
    m.grain = Grain::Month;
    m.series = series;
    m.filter = filter;
    m.configs = configs;
    m.aspectRatio = configs ? 3.5 : 0;
    m.colourTypes = seriesColourTypes(series, Grain::Month);
    // The rows include an average row, so two rows can be as little as one month and its average.
    // Anything shorter is marked empty and returned without points.
    if (!months || months->size() < 2) {
        m.empty = true;
        return m;
    }
    double maximum = 0, minimum = 0;
    QList<const MonthStat*> entries;
    for (const auto& r : *months) {
        takeExtremes(seriesValues(r->statSet, series), maximum, minimum);
        const auto* ms = dynamic_cast<const MonthStat*>(r.get());
        if (ms && !ms->isAverage) entries.append(ms);
    }
    // The balance gets no headroom, and with a step of 0 its bars do not rise when touched.
    m.step = series == -2 ? 0 : int(qint64(maximum / 20));
    m.maximum = series == -2 ? maximum : Decimal::add(maximum, m.step);
    m.minimum = minimum;
    m.interval = (m.maximum - m.minimum) / 5;
    // The number of distinct years decides the layout: several years show just the months that
    // have rows, while a single year shows all twelve.
    QSet<int> years;
    for (const MonthStat* e : entries)
        years.insert(e->year);
    const StatSet none;
    if (years.size() > 1) {
        // Entries of several years: one group each, oldest left.
        QList<const MonthStat*> ordered = entries;
        // Comparing year before month puts December 2023 ahead of January 2024; the month alone
        // would reverse them.
        std::stable_sort(ordered.begin(), ordered.end(), [](const MonthStat* a, const MonthStat* b) {
            return std::pair(a->year, a->month) < std::pair(b->year, b->month);
        });
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            // The x is the position from 1 up, since month numbers repeat across years. The real
            // year and month go into yearMonth at the same index, where labels and tooltips look
            // them up.
            m.points.append(pointsAt(double(i + 1), seriesValues(ordered[i]->statSet, series)));
            m.yearMonth.append({ordered[i]->year, ordered[i]->month});
        }
        return m;
    }
    // Without any month entry the year comes from the filter, so the twelve empty groups still
    // carry a year.
    const int year = years.isEmpty() ? filter.year : *years.begin();
    for (int month = 1; month <= 12; ++month) {
        const MonthStat* found = nullptr;
        for (const MonthStat* e : entries) {
            if (e->month == month) {
                found = e;
                break;
            }
        }
        m.points.append(pointsAt(month, seriesValues(found ? found->statSet : none, series)));
        m.yearMonth.append({year, month});
    }
    return m;
}

// Uses the year itself as x and makes groups only for years that have a row. The average row
// counts neither as a group nor towards the axis range.
BarModel buildYearBar(const TimeRows& years, int series, const std::optional<ChartConfigs>& configs) {
    BarModel m;
    m.grain = Grain::Year;
    m.series = series;
    m.configs = configs;
    m.aspectRatio = configs ? 3.5 : 0;
    m.colourTypes = seriesColourTypes(series, Grain::Year);
    if (!years || years->isEmpty()) {
        m.empty = true;
        return m;
    }
    double maximum = 0, minimum = 0;
    QList<const YearStat*> entries;
    for (const auto& r : *years) {
        const auto* y = dynamic_cast<const YearStat*>(r.get());
        if (!y || y->isAverage) continue;
        takeExtremes(seriesValues(y->statSet, series), maximum, minimum);
        // Prepending reverses the rows, so a list that runs from newest to oldest is drawn with
        // the oldest year on the left.
        entries.prepend(y);
    }
    m.step = series == -2 ? 0 : int(qint64(maximum / 20));
    m.maximum = series == -2 ? maximum : Decimal::add(maximum, m.step);
    m.minimum = minimum;
    m.interval = (m.maximum - m.minimum) / 5;
    for (const YearStat* y : entries)
        m.points.append(pointsAt(y->year, seriesValues(y->statSet, series)));
    return m;
}

// Turns any of the three bar models into drawing data. Given configs set the bar width, spacing,
// radius and left axis; without them fixed defaults apply and a left border is drawn.
chart::BarChartData barChartData(const BarModel& m) {
    chart::BarChartData d;
    d.spacing = chart::GroupSpacing::Around;
    const std::optional<ChartConfigs>& c = m.configs;
    // Judged by the first group alone, as the builders give every group of a model the same number
    // of values.
    const bool oneRod = !m.points.isEmpty() && m.points.first().size() == 1;
    const double width = c ? c->barWidth : (m.grain == Grain::Month ? (oneRod ? 8 : 6) : 6);
    for (int g = 0; g < m.points.size(); ++g) {
        chart::BarGroup group;
        group.x = m.points[g].isEmpty() ? 0 : m.points[g].first().x;
        group.rodSpace = c ? c->barSpace : 2;
        for (int i = 0; i < m.points[g].size(); ++i) {
            const double v = m.points[g][i].y;
            chart::BarRod rod;
            rod.value = v;
            const double raised = Decimal::add(v, m.step);
            // A touched bar grows by one step, but only while it stays below the axis top. With
            // step 12 and top 262, a bar of 100 rises to 112, while one of 250 would reach 262 and
            // so keeps its height.
            rod.touchedValue = raised < m.maximum ? raised : v;
            rod.width = width;
            rod.corners = ChartHelper::getBarBorderRadius(m.grain == Grain::Day || v >= 0, c ? c->barRadius : 2);
            const int type = m.colourTypes.value(i);
            // A zero value takes the faint hint colour instead of its series colour; the touched
            // colour stays that of the series.
            rod.color = v == 0 ? chart::ChartColor::hint(0.3) : chart::ChartColor::bill(type);
            rod.touchedColor = chart::ChartColor::bill(type, true);
            rod.backgroundShown = true;
            if (m.grain == Grain::Day) {
                rod.backgroundHidden = true;
                rod.backgroundTo = m.maximum;
            } else {
                // The background runs from a positive bar to the top of the axis and otherwise to
                // its bottom, so it lies on the same side of zero as the bar.
                rod.backgroundTo = v > 0 ? m.maximum : m.minimum;
            }
            group.rods.append(rod);
        }
        d.groups.append(group);
    }
    if (m.grain == Grain::Day) {
        d.autoMaxY = true;
    } else {
        d.minY = m.minimum;
        d.maxY = m.maximum;
    }
    d.border.bottom = true;
    d.border.left = !c;
    d.border.color = chart::ChartColor::hint(0.6);
    d.border.width = 0.4;
    d.grid.horizontal = true;
    // The interval is 0 when all values are zero. It is then left unset here and passed as nullopt
    // to the left axis, so no grid is asked for with a spacing of 0.
    if (m.interval > 0) d.grid.interval = m.interval;
    d.grid.color = chart::ChartColor::hint(0.4);
    if (!c || c->showLeftAxis)
        d.left = line_chart_helper::buildLeftChartTitle(chart::ChartColor::hint(),
                                                        m.interval > 0 ? std::optional(m.interval) : std::nullopt);
    d.bottom.show = m.grain != Grain::Day || !m.filter.isRange();
    d.bottom.reserved = 22;
    d.bottom.space = 6;
    d.bottom.fontSize = 10;
    d.bottomNameSpace = 16;
    const BarModel* model = &m;
    const int groups = int(m.points.size());
    const QList<std::pair<int, int>> ym = m.yearMonth;
    const bool monthFilter = m.filter.isMonthFilter();
    const Grain grain = m.grain;
    QList<double> xs;
    // The x of each group is copied out because the label function outlives this call and must not
    // refer to the model.
    for (const auto& g : m.points)
        xs.append(g.isEmpty() ? 0 : g.first().x);
    // The day labels once, not at every paint.
    QStringList dayLabels;
    if (grain == Grain::Day && monthFilter) {
        local_time::refreshZone();
        for (double x : std::as_const(xs)) {
            const int day = local_time::dateOf(qint64(x)).day();
            // Only odd days get text, which keeps the labels from crowding: 01, blank, 03. Even
            // days add an empty string so that the list index stays the group index.
            dayLabels.append(day % 2 == 1 ? date_utils::twoDigits(day) : QString());
        }
    }
    d.bottom.text = [grain, monthFilter, ym, xs, groups, dayLabels](double, int index) -> QString {
        if (index < 0 || index >= groups) return {};
        switch (grain) {
        case Grain::Day: return monthFilter ? dayLabels.value(index) : QString();
        case Grain::Month: return ComposedTexts::monthNumber(QString::number(ym.value(index).second));
        case Grain::Year: {
            const int first = int(xs.first()), last = int(xs.last()), year = int(xs[index]);
            // Labels the first, the last and the middle year only. For 2018 to 2024 the middle is
            // 4042 / 2 = 2021; if that year has no group, just the two ends are labelled.
            return index == 0 || index == groups - 1 || year == (first + last) / 2 ? QString::number(year) : QString();
        }
        }
        return {};
    };
    d.tooltip = line_chart_helper::buildBarTouchData();
    // The tooltip is built on touch, long after this call, so it holds its own copy of the model.
    const BarModel copy = *model;
    d.tooltipText = [copy](int group) { return barTooltip(copy, group); };
    d.animationMs = 150;
    return d;
}

QString barTooltipTitle(const BarModel& m, int group) {
    if (group < 0 || group >= m.points.size() || m.points[group].isEmpty()) return {};
    const double x = m.points[group].first().x;
    switch (m.grain) {
    case Grain::Day: return date_utils::time2Date(qint64(x));
    case Grain::Month: {
        const auto [year, month] = m.yearMonth.value(group);
        // QDate has no year 0, so a missing year is replaced by 1 to keep the date valid.
        return DateTimeExtension::formattedMonth(QDateTime(QDate(year > 0 ? year : 1, month, 1), QTime()));
    }
    case Grain::Year: return DateTimeExtension::formattedYear(QDateTime(QDate(int(x), 1, 1), QTime()));
    }
    return {};
}

// Expects the values in the order of seriesValues. A single series gives one line; the pair gives
// three, the balance being worked out here as income minus spend. A missing value counts as 0.
QList<std::pair<QString, QString>> tooltipLines(int series, const QList<double>& values) {
    switch (series) {
    case 0: return {{S::of().spend(), formatted(values.value(0))}};
    case 1: return {{S::of().income(), formatted(values.value(0))}};
    case -2: return {{S::of().balance(), formatted(values.value(0))}};
    default: {
        const double spend = values.value(0), income = values.value(1);
        return {{S::of().spend(), formatted(spend)},
                {S::of().income(), formatted(income)},
                {S::of().balance(), formatted(Decimal::sub(income, spend))}};
    }
    }
}

// Each value passes through the helper together with the step and the axis top before it is shown.
// In the pair case the balance line is computed from these passed values.
QString barTooltip(const BarModel& m, int group) {
    if (group < 0 || group >= m.points.size()) return {};
    QList<double> values;
    for (const chart::LinePoint& p : m.points[group])
        values.append(chart_helper::getBarToolTipValue(true, m.step, p.y, m.maximum, p.y));
    return ComposedTexts::chartTooltip(barTooltipTitle(m, group), tooltipLines(m.series, values));
}

LineModel buildDailyLine(const DateFilter& filter, const BookConfig* config, const TimeRows& days, int series,
                         double lineWidth) {
    LineModel m;
    m.grain = Grain::Day;
    m.series = series;
    m.filter = filter;
    m.lineWidth = lineWidth;
    m.colourTypes = seriesColourTypes(series, Grain::Day);
    if (!days || days->size() < 2) {
        m.empty = true;
        return m;
    }
    double maximum = 0, minimum = 0;
    for (const auto& r : *days)
        takeExtremes(seriesValues(r->statSet, series), maximum, minimum);
    // Only the balance may pull the axis below zero; for spend and income the bottom is held at 0
    // even if a day's value is negative.
    if (series != -2) minimum = 0;
    m.maximum = maximum;
    m.minimum = minimum;
    m.interval = (maximum - minimum) / 5;
    const DaySlots dayList = daySlots(filter, config, days);
    const StatSet none;
    const int count = series == -1 ? 2 : 1;
    m.lines.resize(count);
    for (qsizetype i = 0; i < dayList.starts.size(); ++i) {
        const DayStat* d = dayList.rows[i];
        const QList<double> v = seriesValues(d ? d->statSet : none, series);
        const double x = double(dayList.starts[i]);
        // This inner i counts lines and hides the day index of the outer loop, so the day's values
        // and x are read before it starts.
        for (int i = 0; i < count; ++i)
            m.lines[i].append({x, v.value(i)});
    }
    return m;
}

// Always gives twelve points to a line, with zeros for months that have no row. Rows are matched
// by month number alone and the first match wins, so the rows should belong to one year.
LineModel buildMonthLine(const DateFilter& filter, const TimeRows& months, int series, double lineWidth) {
    LineModel m;
    m.grain = Grain::Month;
    m.series = series;
    m.filter = filter;
    m.lineWidth = lineWidth;
    m.colourTypes = seriesColourTypes(series, Grain::Month);
    if (!months || months->size() < 2) {
        m.empty = true;
        return m;
    }
    double maximum = 0, minimum = 0;
    for (const auto& r : *months)
        takeExtremes(seriesValues(r->statSet, series), maximum, minimum);
    m.maximum = maximum;
    m.minimum = minimum;
    // Four intervals here, against five in the daily line and the bar charts.
    m.interval = (maximum - minimum) / 4;
    const int count = series == -1 ? 2 : 1;
    m.lines.resize(count);
    const StatSet none;
    for (int month = 1; month <= 12; ++month) {
        const MonthStat* found = nullptr;
        for (const auto& r : *months) {
            const auto* ms = dynamic_cast<const MonthStat*>(r.get());
            if (ms && !ms->isAverage && ms->month == month) {
                found = ms;
                break;
            }
        }
        const QList<double> v = seriesValues(found ? found->statSet : none, series);
        for (int i = 0; i < count; ++i)
            m.lines[i].append({double(month), v.value(i)});
    }
    return m;
}

chart::LineChartData lineChartData(const LineModel& m) {
    chart::LineChartData d;
    QList<chart::ChartColor> colours;
    for (int t : m.colourTypes)
        colours.append(chart::ChartColor::bill(t));
    d.lines = line_chart_helper::buildLineBarDataList(m.lines, colours, m.lineWidth);
    if (!m.lines.isEmpty() && !m.lines.first().isEmpty()) {
        // The first line can speak for all of them, since the builders give every line the same x
        // values in ascending order. With no points the horizontal range is left unset.
        d.minX = m.lines.first().first().x;
        d.maxX = m.lines.first().last().x;
    }
    d.minY = m.minimum;
    d.maxY = m.maximum;
    line_chart_helper::buildLineTouchData(d, m.lineWidth);
    d.grid.horizontal = true;
    if (m.interval > 0) d.grid.interval = m.interval;
    d.left = line_chart_helper::buildLeftChartTitle(chart::ChartColor::hint(),
                                                    m.interval > 0 ? std::optional(m.interval) : std::nullopt);
    d.border = {true, true, true, true, chart::ChartColor::hint(0.4), 0.4};
    d.bottom.reserved = 22;
    d.bottom.space = 6;
    d.bottom.fontSize = 10;
    if (m.grain == Grain::Day) {
        // Day numbers only make sense as labels within a single month, so other periods hide the
        // bottom axis.
        d.bottom.show = m.filter.isMonthFilter();
        d.bottom.text = [](double x, int) {
            return date_utils::twoDigits(date_utils::fromSeconds(qint64(x)).date().day());
        };
    } else {
        d.bottom.show = true;
        d.bottom.interval = 1;
        d.bottom.text = [](double x, int) { return ComposedTexts::monthNumber(QString::number(int(x))); };
        d.top.show = true;
        d.top.reserved = 22;
        // The blank titles at the top and right draw nothing but reserve 22 on each side, the same
        // as the bottom.
        d.top.text = [](double, int) { return QString(); };
        d.right.show = true;
        d.right.reserved = 22;
        d.right.text = [](double, int) { return QString(); };
    }
    const LineModel copy = m;
    d.tooltipText = [copy](const QList<chart::TouchedSpot>& spots) { return lineTooltip(copy, spots); };
    d.animationMs = 150;
    return d;
}

// Needs both touched points for the spend and income pair; with any other number of spots only the
// title is returned.
QString lineTooltip(const LineModel& m, const QList<chart::TouchedSpot>& spots) {
    if (spots.isEmpty()) return {};
    const chart::TouchedSpot& first = spots.first();
    const QString title = m.grain == Grain::Day
                              ? date_utils::time2Date(qint64(first.point.x))
                              : DateTimeExtension::formattedMonth(QDateTime(
                                    QDate(m.filter.year > 0 ? m.filter.year : 1, first.index + 1, 1), QTime()));
    QList<double> values;
    if (m.series == -1) {
        if (spots.size() != 2) return title;
        // The spots are told apart by their line number, not their position in the list, so the
        // order in which they arrive does not matter.
        const chart::TouchedSpot& income = spots[0].line == 1 ? spots[0] : spots[1];
        const chart::TouchedSpot& spend = spots[0].line == 1 ? spots[1] : spots[0];
        values = {spend.point.y, income.point.y};
    } else {
        values = {first.point.y};
    }
    return ComposedTexts::chartTooltip(title, tooltipLines(m.series, values));
}

} // namespace stat_chart
