#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <functional>

// The period panel of a bill search: eight period chips and a custom range of days. It edits a
// working copy of the owner's period and hands a copy to the owner only from a chip, a picked
// year or month, or Confirm of a whole custom range.
class DateFilterPanelLogic {
public:
    enum class Chip { all, thisMonth, lastMonth, thisYear, lastYear, twoYears, aYear, aMonth };
    static constexpr Chip kChips[] = {Chip::all,      Chip::thisMonth, Chip::lastMonth, Chip::thisYear,
                                      Chip::lastYear, Chip::twoYears,  Chip::aYear,     Chip::aMonth};

    struct Hooks {
        std::function<void(const DateFilter&)> onChanged; // the owner's period
        std::function<void()> changed;                    // the panel should rebuild
        // The month picker on a year or month filter; the pick arrives in the callback.
        std::function<void(const DateFilter& initial, std::function<void(const DateFilter&)> onPicked)> pickPeriod;
        // The date picker at a day; the pick arrives in the callback.
        std::function<void(const QDate& initial, std::function<void(const QDate&)> onPicked)> pickDate;
    };

    DateFilterPanelLogic(const DateFilter& filter, Hooks hooks);

    const DateFilter& working() const { return _working; }

    bool isSelected(Chip c) const;
    QString chipTitle(Chip c) const;
    void onChipTapped(Chip c);

    // A start or an end that is not the two-year range.
    bool isCustomMode() const;
    bool startSelected() const;
    bool endSelected() const;
    QString startLabel() const;
    QString endLabel() const;
    bool canConfirm() const;

    void onStartTapped();
    void onEndTapped();
    void pickStart(const QDate& day);
    void pickEnd(const QDate& day);
    void onConfirm();

private:
    void callback();
    void rebuild();

    DateFilter _working;
    Hooks _hooks;
};
