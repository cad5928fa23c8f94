#pragma once

#include "bean/book.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "utils/state/state.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

// Rules of the statistics filter pane and of the single-item page's date panel.
namespace stat_filter {

enum class QuickChip { all, thisMonth, lastMonth, thisYear, lastYear, twoYears };

// The filter a quick chip stands for, today.
DateFilter quickFilter(QuickChip chip);
// Whether the period is the chip's choice.
bool matches(QuickChip chip, const DateFilter& period);

// The time panel of the filter pane: six quick chips and a custom range. In the side pane
// (applyInstantly) a choice is applied at once and the range by its Confirm; on the phone page
// only the pane's period changes, the range once both its dates are set.
class StatTimePanelLogic {
public:
    static constexpr QuickChip kChips[] = {QuickChip::all,      QuickChip::thisMonth, QuickChip::lastMonth,
                                           QuickChip::thisYear, QuickChip::lastYear,  QuickChip::twoYears};

    StatTimePanelLogic(std::shared_ptr<StateProvider<DateFilter>> panePeriod, bool applyInstantly,
                       std::optional<DateFilter> initialFilter, std::function<void()> changed = {});

    // Runs once after the first frame: takes over the applied period.
    void start();
    // The side pane follows a period applied elsewhere (the period bar, the Monthly/Annual switch):
    // its chips show the period the statistics show.
    void follow(const DateFilter& applied);

    const std::optional<DateFilter>& customFilter() const { return _custom; }

    static QString chipTitle(QuickChip chip);
    bool isSelected(QuickChip chip) const { return matches(chip, _pane->value()); }
    void onChip(QuickChip chip);

    bool startSet() const { return _custom && _custom->start.has_value(); }
    bool endSet() const { return _custom && _custom->end.has_value(); }
    QString startLabel() const;
    QString endLabel() const;
    // Where the date picker starts for the start (or the end): the set date, else today.
    QDate pickerDate(bool isStart) const;
    void checkCustomFilter(const QDate& picked, bool isStart);
    // The side pane's Confirm chip: only while both dates are set.
    bool confirmShown() const { return _applyInstantly && startSet() && endSet(); }
    void onConfirm();

    void updateFilter(const DateFilter& filter);

private:
    void notify() {
        if (_changed) _changed();
    }

    std::shared_ptr<StateProvider<DateFilter>> _pane;
    bool _applyInstantly;
    std::optional<DateFilter> _initial;
    std::optional<DateFilter> _custom;
    bool _linked = false;
    std::function<void()> _changed;
};

// The date panel of the single-item page: the quick chips in its own order, a custom range with
// open ends and no order check, applied by Confirm as often as it is pressed.
class CategoryDatePanelLogic {
public:
    static constexpr QuickChip kChips[] = {QuickChip::thisMonth, QuickChip::lastMonth, QuickChip::thisYear,
                                           QuickChip::lastYear,  QuickChip::twoYears,  QuickChip::all};

    // apply: sets the page's period and closes the panel.
    CategoryDatePanelLogic(std::function<DateFilter()> watched, std::function<void(const DateFilter&)> apply,
                           std::function<void()> changed = {});

    static QString chipTitle(QuickChip chip);
    bool isSelected(QuickChip chip) const;
    void onChip(QuickChip chip);

    bool startSet() const { return _custom && _custom->start.has_value(); }
    bool endSet() const { return _custom && _custom->end.has_value(); }
    QString startLabel() const;
    QString endLabel() const;
    QDate pickerDate(bool isStart) const;
    void pick(const QDate& picked, bool isStart);
    bool confirmShown() const { return _custom.has_value(); }
    void onConfirm();

private:
    void notify() {
        if (_changed) _changed();
    }

    std::function<DateFilter()> _watched;
    std::function<void(const DateFilter&)> _apply;
    std::function<void()> _changed;
    std::optional<DateFilter> _custom;
};

// The book list: a tap toggles, except on the only chosen book.
void toggleBook(BookFilter& choice, const Book& book);
struct Grid {
    int columns = 1;
    double ratio = 3.0;
};
Grid bookGrid(int bookCount, bool landscape);
// Copies the pane's books into the applied ones and reloads.
void confirmBooks(const BookFilter& choice);

// The member list: the members of the chosen books, the first of each user id; then the chosen
// members no chosen book offers any more, so they can still be unticked.
QList<BookMember> offeredMembers(const QList<QList<BookMember>>& membersPerBook, const BookMemberFilter& chosen);
// The members of each chosen book from the local database.
QList<QList<BookMember>> membersOfBooks(const BookFilter& books);
// Toggles a member; in the side pane the applied members follow silently; then the reload.
void chooseMember(BookMemberFilter& choice, const BookMember& member, bool applyInstantly);

} // namespace stat_filter
