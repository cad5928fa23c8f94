/*
 * Stores a period in four fields and derives its kind from them: year and month for a month, a
 * year with month at most 0 for a year, otherwise start and end. The setters clear the fields of
 * the other kind, so a change of period should go through them. The second bounds, the key and
 * value texts and the titles all rest on the same kind checks. Questions such as isThisMonth are
 * answered against the clock at each call, so a stored filter can change its answer overnight.
 */
#include "bean/filter/date_filter.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

namespace date_filter_impl {

// The local date, which near midnight can differ from the UTC date.
QDate today() { return Clock::now().toLocalTime().date(); }

QDateTime localMidnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

QDateTime firstOfMonth(int year, int month) { return localMidnight(QDate(year, month, 1)); }

} // namespace date_filter_impl

using namespace date_filter_impl;

DateFilter DateFilter::create(int year, CreateOptions opts) {
    DateFilter f;
    if (opts.month && *opts.month >= 1)
        f.setMonthFilter(year, *opts.month);
    else
        f.setYearFilter(year);
    return f;
}

DateFilter DateFilter::newMonthFilter(MonthOptions opts) {
    DateFilter f;
    if (opts.month && opts.year && *opts.month > 0 && *opts.year > 0) {
        f.setMonthFilter(*opts.year, *opts.month);
    } else {
        const QDate d = today();
        f.setMonthFilter(d.year(), d.month());
    }
    return f;
}

DateFilter DateFilter::newYearFilter(int year) {
    DateFilter f;
    f.setYearFilter(year);
    return f;
}

DateFilter DateFilter::newLastMonthFilter() {
    // addMonths carries the year and clamps the day: March 31 becomes the last day of February, so
    // the month before is hit even from a longer month.
    const QDate d = today().addMonths(-1);
    DateFilter f;
    f.setMonthFilter(d.year(), d.month());
    return f;
}

std::optional<DateFilter> DateFilter::convertLastDateFilter(const DateFilter& filter) {
    if (filter.isMonthFilter()) {
        DateFilter f;
        // January has to step into the year before: 2024 month 1 becomes 2023 month 12.
        if (filter.month == 1)
            f.setMonthFilter(filter.year - 1, 12);
        else
            f.setMonthFilter(filter.year, filter.month - 1);
        return f;
    }
    if (filter.isYearFilter()) return newYearFilter(filter.year - 1);
    return std::nullopt;
}

DateFilter& DateFilter::setMonthFilter(int y, int m) {
    year = y;
    month = m;
    // A leftover range would break equality with a freshly built filter for the same month.
    start.reset();
    end.reset();
    return *this;
}

// The month of -1 is what isYearFilter recognises as a whole year.
DateFilter& DateFilter::setYearFilter(int y) { return setMonthFilter(y, -1); }

DateFilter& DateFilter::setTimeRangeFilter(std::optional<QDateTime> s, std::optional<QDateTime> e) {
    start = std::move(s);
    end = std::move(e);
    // The year must be cleared, since the bounds and titles test for a month or year before they
    // look at start and end.
    year = -1;
    month = -1;
    return *this;
}

DateFilter& DateFilter::setSingleDayFilter(qint64 timeInSec) {
    return setTimeRangeFilter(date_utils::fromSeconds(date_utils::getStartOfDay(timeInSec)),
                              date_utils::fromSeconds(date_utils::getEndOfDay(timeInSec)));
}

// With both ends none and the year at -1, isAll holds.
DateFilter& DateFilter::setAll() { return setTimeRangeFilter(std::nullopt, std::nullopt); }

DateFilter& DateFilter::convertThis2Year() {
    const int y = today().year();
    return setTimeRangeFilter(localMidnight(QDate(y - 1, 1, 1)), localMidnight(QDate(y, 12, 31)));
}

// Goes through the setters, so fields left from this filter's former kind are cleared as well.
DateFilter& DateFilter::copy(const DateFilter& o) {
    if (o.isYearFilter()) return setYearFilter(o.year);
    if (o.isMonthFilter()) return setMonthFilter(o.year, o.month);
    if (o.start && o.end) return setTimeRangeFilter(o.start, o.end);
    if (o.isAll()) return setAll();
    return *this;
}

bool DateFilter::isThisMonth() const {
    const QDate d = today();
    return isMonthFilter() && year == d.year() && month == d.month();
}

bool DateFilter::isLastMonth() const {
    if (!isMonthFilter()) return false;
    const QDate d = today();
    // In January the month before is December of last year; month - 1 would give 0 and match
    // nothing.
    if (d.month() == 1) return year == d.year() - 1 && month == 12;
    return year == d.year() && month == d.month() - 1;
}

bool DateFilter::isThisYear() const { return isYearFilter() && year == today().year(); }

bool DateFilter::isLastYear() const { return isYearFilter() && year == today().year() - 1; }

bool DateFilter::isThis2Year() const {
    // isRange also ensures that both ends are set, which the dereferences below need.
    if (!isRange()) return false;
    const int y = today().year();
    // Recognises the range by the exact local midnights that convertThis2Year stores. In 2024
    // these are 2023-01-01 and 2024-12-31; an end later on that last day does not match.
    return start->toLocalTime() == localMidnight(QDate(y - 1, 1, 1)) &&
           end->toLocalTime() == localMidnight(QDate(y, 12, 31));
}

qint64 DateFilter::getStartDayInSec() const {
    if (isMonthFilter()) return date_utils::startOfMonth(year, month);
    if (isYearFilter()) return date_utils::startOfMonth(year, 1);
    // The time of day is dropped, so a start of 15:30 still includes the whole local day.
    if (start) return date_utils::startOfDate(start->toLocalTime().date());
    // Without a start the period begins at the epoch.
    return 0;
}

qint64 DateFilter::getEndDayInSec() const {
    if (isMonthFilter()) return date_utils::endOfMonth(year, month);
    if (isYearFilter()) return date_utils::endOfMonth(year, 12);
    // The last second of the end date, counted in calendar days (a day of a clock change has
    // 23 or 25 hours).
    if (end) return date_utils::endOfDate(end->toLocalTime().date());
    // Far in the future: ten times as far from the epoch as now, so dated-ahead bills count.
    return Clock::nowMs() / 100 - 1;
}

int DateFilter::getDayCountOfMonthFilter() const {
    if (!isMonthFilter()) return 0;
    if (isThisMonth()) return today().day();
    return date_utils::getLastDateOfMonth(year, month);
}

int DateFilter::getMonthCountOfYearFilter() const {
    // The kind is not checked: after setTimeRangeFilter the year is -1, so the result is 12. A
    // future year gives 12 as well.
    const QDate d = today();
    return year == d.year() ? d.month() : 12;
}

QString DateFilter::getKey() const {
    if (isMonthFilter()) return QStringLiteral("month");
    if (isYearFilter()) return QStringLiteral("year");
    return QStringLiteral("date");
}

// The form follows getKey: "2024,3" for a month, "2024" for a year, and the first and last second
// joined by a comma for a range. All time gives "-1", and so does a range with one end.
QString DateFilter::getValue() const {
    if (isMonthFilter()) return QString::number(year) + QLatin1Char(',') + QString::number(month);
    if (isYearFilter()) return QString::number(year);
    if (start && end) return QString::number(getStartDayInSec()) + QLatin1Char(',') + QString::number(getEndDayInSec());
    return QStringLiteral("-1");
}

QString DateFilter::getTitle(TitleOptions opts) const {
    if (isAll()) return S::of().all();
    if (isYearFilter()) {
        if (isThisYear()) return S::of().date_filter_this_year();
        if (isLastYear()) return S::of().date_filter_last_year();
        return DateTimeExtension::formattedYear(firstOfMonth(year, 1));
    }
    if (isMonthFilter()) {
        if (isThisMonth()) return S::of().date_filter_this_month();
        if (isLastMonth()) return S::of().date_filter_last_month();
        return DateTimeExtension::formattedMonth(firstOfMonth(year, month));
    }
    // All time, years and months are ruled out above, so a missing end here means a range with one
    // end only.
    if (!start || !end) return QStringLiteral("ErrorDate");
    if (isThis2Year()) {
        if (opts.isShort)
            return QString::number(start->toLocalTime().date().year()) + QLatin1Char('~') +
                   QString::number(end->toLocalTime().date().year());
        return DateTimeExtension::formattedYear(start->toLocalTime()) + QStringLiteral(" ~ ") +
               DateTimeExtension::formattedYear(end->toLocalTime());
    }
    return S::of().date_title_custom();
}

// Names the period itself where getTitle would say this month or last year, and shows both dates
// of a custom range.
QString DateFilter::getTitleForStat() const {
    if (isYearFilter()) return DateTimeExtension::formattedYear(firstOfMonth(year, 1));
    if (isMonthFilter()) return DateTimeExtension::formattedMonth(firstOfMonth(year, month));
    if (isThis2Year())
        return QString::number(start->toLocalTime().date().year()) + QStringLiteral(" ~ ") +
               QString::number(end->toLocalTime().date().year());
    // Must precede the dereferences below. All time has its own title; a range with one end gets
    // the general one.
    if (!start || !end) return isAll() ? S::of().all() : S::of().statistics_title();
    return DateTimeExtension::formattedDate(start->toLocalTime()) + QStringLiteral(" ~ ") +
           DateTimeExtension::formattedDate(end->toLocalTime());
}

// Compares the fields, not the period they cover: the month filter for March differs from a range
// of March 1 to 31, and two ranges over the same days differ if their times do.
bool DateFilter::operator==(const DateFilter& o) const {
    return year == o.year && month == o.month && start == o.start && end == o.end;
}
