/*
 * Lists the year and month periods of twelve years once, newest first, and finds chips by
 * comparing year and month. onBuild compares the period it is given with the last one it saw and,
 * on a change, gets a chip index through scrollTargetOf and indexOf. That scroll then counts as
 * pending until scrollDone is called.
 */
#include "ui/parts/date/month_slider_logic.h"

#include "generated/s.h"
#include "utils/date_utils.h"

#include <QtCore/QDateTime>

QList<DateFilter> MonthSliderLogic::buildChips(const QDate& today) {
    QList<DateFilter> out;
    // Room for twelve full years, 156 entries. A today in March 2025 gives 4 chips for 2025 and 13
    // for each of the eleven years before it, 147 in all.
    out.reserve(kYears * 13);
    for (int y = today.year(); y > today.year() - kYears; --y) {
        out << DateFilter::newYearFilter(y);
        const int last = y == today.year() ? today.month() : 12;
        for (int m = last; m >= 1; --m)
            out << DateFilter::create(y, {.month = m});
    }
    return out;
}

QString MonthSliderLogic::chipLabel(const DateFilter& p) {
    if (p.isYearFilter()) return DateTimeExtension::formattedYear(QDateTime(QDate(p.year, 1, 1), QTime(0, 0)));
    if (p.isMonthFilter()) return DateTimeExtension::formattedMonth(QDateTime(QDate(p.year, p.month, 1), QTime(0, 0)));
    if (p.start && p.end) return date_utils::format2Date(*p.start) + "~" + date_utils::format2Date(*p.end);
    return S::of().all();
}

MonthSliderLogic::MonthSliderLogic(const QDate& today) : _chips(buildChips(today)) {}

std::optional<int> MonthSliderLogic::indexOf(int year, int month) const {
    for (int i = 0; i < _chips.size(); ++i) {
        const DateFilter& c = _chips[i];
        if (c.year != year) continue;
        if (month < 1 ? c.isYearFilter() : c.month == month) return i;
    }
    return std::nullopt;
}

std::optional<int> MonthSliderLogic::scrollTargetOf(const DateFilter& p) const {
    if (p.year < 1) return std::nullopt;
    if (p.month < 1) return indexOf(p.year, -1);
    return indexOf(p.year, p.month);
}

bool MonthSliderLogic::isSelected(const DateFilter& chip, const DateFilter& present) {
    return chip.year == present.year && chip.month == present.month;
}

std::optional<DateFilter> MonthSliderLogic::tapResult(const DateFilter& chip, const DateFilter& present) {
    if (isSelected(chip, present)) return std::nullopt;
    return chip;
}

std::optional<int> MonthSliderLogic::onBuild(const DateFilter& present) {
    const bool changed = !_lastSeen || _lastSeen->year != present.year || _lastSeen->month != present.month;
    std::optional<int> target;
    if (changed && !_scrollPending) {
        target = scrollTargetOf(present);
        // A period without a chip leaves the flag clear, so the next change can still schedule a
        // scroll. A change seen while one is pending gives no target, yet it is stored below.
        _scrollPending = target.has_value();
    }
    DateFilter seen;
    seen.copy(present);
    _lastSeen = seen;
    return target;
}
