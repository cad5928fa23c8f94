#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <functional>
#include <optional>

// The date filter drawer: four period chips and a custom range from a start month to an end
// month. Every change of the period is reported at once; the drawer stays open.
class DateFilterDrawerLogic {
public:
    enum class Chip { thisYear, lastYear, twoYears, all };
    static constexpr Chip kChips[] = {Chip::thisYear, Chip::lastYear, Chip::twoYears, Chip::all};

    struct Hooks {
        std::function<void(const DateFilter&)> onChange; // the caller's change callback
        std::function<void()> changed;                   // the drawer should rebuild
        // Opens the month picker on a month filter; the pick arrives in the callback.
        std::function<void(const DateFilter& initial, std::function<void(const DateFilter&)> onPicked)> pickMonth;
    };

    DateFilterDrawerLogic(const DateFilter& initial, Hooks hooks);

    // The periods the trend page starts with or offers itself: no chip is marked for them.
    static bool isDefaultDateFilter(const DateFilter& f);
    // What a tap on the chip sets.
    static DateFilter chipFilter(Chip c);
    static QString chipLabel(Chip c);

    const std::optional<DateFilter>& period() const { return _period; }
    const std::optional<QDateTime>& startMonth() const { return _start; }
    const std::optional<QDateTime>& endMonth() const { return _end; }

    bool isMarked(Chip c) const;
    QString startLabel() const; // the month, or "Start month"
    QString endLabel() const;   // the month, or "End month"
    bool canConfirm() const { return _start && _end; }

    void onChipTapped(Chip c);
    void onStartTapped();
    void onEndTapped();
    void onConfirm();

    void updateFilter(const DateFilter& f);
    void clearCustom();
    void _startPickMonth(std::optional<QDateTime> date, bool start);

private:
    std::optional<DateFilter> _period;
    std::optional<QDateTime> _start;
    std::optional<QDateTime> _end;
    Hooks _hooks;
    void rebuild();
};
