#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

// The strip of period chips over the last twelve years and the rules of its selection, its scroll
// target and its taps. The period itself lives in the page's provider; this holds no widget.
class MonthSliderLogic {
public:
    static constexpr int kYears = 12;

    // For each year from today's down to eleven before it: the year chip, then its months from the
    // last one (today's month in the current year, else December) down to January.
    static QList<DateFilter> buildChips(const QDate& today);
    // The chip's text: the year, the year and month, a range's two dates joined by "~", else "All".
    static QString chipLabel(const DateFilter& period);

    explicit MonthSliderLogic(const QDate& today);

    const QList<DateFilter>& chips() const { return _chips; }

    // The first chip of a year (month below 1) or of a year and month; none when absent.
    std::optional<int> indexOf(int year, int month) const;
    // The chip a period scrolls to: its year chip or month chip; none for a range or all time.
    std::optional<int> scrollTargetOf(const DateFilter& period) const;
    // Whether the chip shows the present period (same year and month).
    static bool isSelected(const DateFilter& chip, const DateFilter& present);
    // The period a tap sets: the chip's, unless the present period already has its year and month.
    static std::optional<DateFilter> tapResult(const DateFilter& chip, const DateFilter& present);

    // One build with the provider's period: the chip to scroll to when the period changed since
    // the last build and no scroll is pending (the caller then marks one pending and clears it
    // with scrollDone()). The period is remembered either way.
    std::optional<int> onBuild(const DateFilter& present);
    // Whether a change led to a scheduled scroll; none for a period without a chip.
    bool scrollPending() const { return _scrollPending; }
    void scrollDone() { _scrollPending = false; }

private:
    QList<DateFilter> _chips;
    std::optional<DateFilter> _lastSeen;
    bool _scrollPending = false;
};
