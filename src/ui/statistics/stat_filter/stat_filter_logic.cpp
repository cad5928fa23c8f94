/*
 * The rules behind the filter pane and the date panel of the single-item page, kept apart from the
 * widgets. StatTimePanelLogic holds a draft of the custom range beside the pane's period, and
 * calls notify() after changing either. In instant mode a period also goes to the applied
 * provider, followed by bumpStatRefresh(); otherwise it stays in the pane. CategoryDatePanelLogic
 * has no pane: it keeps a draft and hands the finished filter to a callback. The free functions at
 * the end do the same work for books and members.
 */
#include "ui/statistics/stat_filter/stat_filter_logic.h"

#include "database/book_dao.h"
#include "generated/s.h"
#include "ui/statistics/bill_stat_provider.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QSet>

#include <algorithm>

namespace stat_filter_logic_impl {

QDate todayDate() { return QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date(); }

QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The day is taken in local time: 16:00 UTC on the 31st is already the 1st at UTC+8. A missing
// time gives today.
QDate dayOf(const std::optional<QDateTime>& t) { return t ? t->toLocalTime().date() : todayDate(); }

} // namespace stat_filter_logic_impl

namespace stat_filter {

using namespace stat_filter_logic_impl;

// Built anew on each call, so the year chips follow the clock: in 2024, lastYear gives 2023.
DateFilter quickFilter(QuickChip chip) {
    switch (chip) {
    case QuickChip::all: return DateFilter::newAllFilter();
    case QuickChip::thisMonth: return DateFilter::newMonthFilter();
    case QuickChip::lastMonth: return DateFilter::newLastMonthFilter();
    case QuickChip::thisYear: return DateFilter::newYearFilter(todayDate().year());
    case QuickChip::lastYear: return DateFilter::newYearFilter(todayDate().year() - 1);
    case QuickChip::twoYears: {
        DateFilter f;
        f.convertThis2Year();
        return f;
    }
    }
    return DateFilter::newAllFilter();
}

bool matches(QuickChip chip, const DateFilter& p) {
    switch (chip) {
    case QuickChip::all: return p.isAll();
    case QuickChip::thisMonth: return p.isThisMonth();
    case QuickChip::lastMonth: return p.isLastMonth();
    case QuickChip::thisYear: return p.isThisYear();
    case QuickChip::lastYear: return p.isLastYear();
    case QuickChip::twoYears: return p.isThis2Year();
    }
    return false;
}

// --- time panel of the filter pane

StatTimePanelLogic::StatTimePanelLogic(std::shared_ptr<StateProvider<DateFilter>> panePeriod, bool applyInstantly,
                                       std::optional<DateFilter> initialFilter, std::function<void()> changed)
    : _pane(std::move(panePeriod)), _applyInstantly(applyInstantly), _initial(std::move(initialFilter)),
      _changed(std::move(changed)) {}

// Without an initial period the pane keeps the one it has.
void StatTimePanelLogic::start() {
    if (!_initial) return;
    const DateFilter& f = *_initial;
    const bool fixed = f.isThisMonth() || f.isLastMonth() || f.isLastYear() || f.isThisYear() || f.isThis2Year();
    // A period outside these five also becomes the custom draft, which the start and end labels
    // read.
    if (!fixed) _custom = DateFilter().copy(f);
    _pane->set(DateFilter().copy(f));
    notify();
}

void StatTimePanelLogic::follow(const DateFilter& applied) {
    if (!_applyInstantly) return;
    const DateFilter& shown = _pane->value();
    // Stops the echo of the panel's own choice, which returns through the applied provider with
    // the same values.
    if (shown.year == applied.year && shown.month == applied.month && shown.start == applied.start &&
        shown.end == applied.end)
        return;
    const bool fixed = applied.isThisMonth() || applied.isLastMonth() || applied.isLastYear() || applied.isThisYear() ||
                       applied.isThis2Year() || applied.isAll();
    // The draft has to match the period taken over, or the labels would go on showing dates of the
    // former range.
    if (fixed)
        _custom.reset();
    else
        _custom = DateFilter().copy(applied);
    _linked = false;
    _pane->set(DateFilter().copy(applied));
    notify();
}

QString StatTimePanelLogic::chipTitle(QuickChip chip) {
    const S& s = S::of();
    switch (chip) {
    case QuickChip::all: return s.all();
    case QuickChip::thisMonth: return s.date_filter_this_month();
    case QuickChip::lastMonth: return s.date_filter_last_month();
    case QuickChip::thisYear: return s.date_filter_this_year();
    case QuickChip::lastYear: return s.date_filter_last_year();
    case QuickChip::twoYears: return quickFilter(QuickChip::twoYears).getTitle();
    }
    return {};
}

void StatTimePanelLogic::onChip(QuickChip chip) {
    _custom.reset();
    _linked = false;
    updateFilter(quickFilter(chip));
}

void StatTimePanelLogic::updateFilter(const DateFilter& filter) {
    // The pane is set before the applied provider: the provider's change leads to follow(), which
    // must already find the new period here.
    _pane->set(filter);
    if (_applyInstantly) {
        stat_providers::statDateFilterProvider().get()->set(filter);
        stat_providers::bumpStatRefresh();
    }
    notify();
}

QString StatTimePanelLogic::startLabel() const {
    return startSet() ? DateTimeExtension::formattedDate(_custom->start->toLocalTime()) : S::of().common_start_date();
}

QString StatTimePanelLogic::endLabel() const {
    return endSet() ? DateTimeExtension::formattedDate(_custom->end->toLocalTime()) : S::of().common_end_date();
}

QDate StatTimePanelLogic::pickerDate(bool isStart) const {
    if (!_custom) return todayDate();
    return dayOf(isStart ? _custom->start : _custom->end);
}

void StatTimePanelLogic::checkCustomFilter(const QDate& picked, bool isStart) {
    if (!_custom) _custom = DateFilter::newAllFilter();
    DateFilter& c = *_custom;
    std::optional<QDateTime> start = c.start;
    std::optional<QDateTime> end = c.end;
    if (isStart) {
        // With the 5th to the 10th set, picking the 12th as start clears the end, and picking the
        // 3rd as end clears the start. Equal days stay, giving a range of one day.
        if (end && picked > end->toLocalTime().date()) end.reset();
        start = midnight(picked);
    } else {
        if (start && picked < start->toLocalTime().date()) start.reset();
        end = midnight(picked);
    }
    c.setTimeRangeFilter(start, end);
    // On the phone page the range becomes the pane's period once both dates are set; from then
    // on every pick changes it, also one that clears an end.
    if (!_applyInstantly && ((c.start && c.end) || _linked)) {
        _linked = true;
        updateFilter(c);
        return;
    }
    notify();
}

void StatTimePanelLogic::onConfirm() {
    if (!startSet() || !endSet()) return;
    // A fresh filter takes over the two dates and nothing else of the draft.
    DateFilter f = DateFilter::newAllFilter();
    f.setTimeRangeFilter(_custom->start, _custom->end);
    updateFilter(f);
}

// --- date panel of the single-item page

CategoryDatePanelLogic::CategoryDatePanelLogic(std::function<DateFilter()> watched,
                                               std::function<void(const DateFilter&)> apply,
                                               std::function<void()> changed)
    : _watched(std::move(watched)), _apply(std::move(apply)), _changed(std::move(changed)) {}

QString CategoryDatePanelLogic::chipTitle(QuickChip chip) {
    if (chip != QuickChip::twoYears) return StatTimePanelLogic::chipTitle(chip);
    const int y = todayDate().year();
    // Two calendar years, the present one last: "2023-2024" in 2024.
    return QString::number(y - 1) + QLatin1Char('-') + QString::number(y);
}

// While a draft exists no chip is selected, even if the watched period matches one.
bool CategoryDatePanelLogic::isSelected(QuickChip chip) const { return !_custom && matches(chip, _watched()); }

void CategoryDatePanelLogic::onChip(QuickChip chip) {
    _custom.reset();
    notify();
    _apply(quickFilter(chip));
}

QString CategoryDatePanelLogic::startLabel() const {
    return startSet() ? date_utils::format2Date(*_custom->start) : S::of().common_start_date();
}

QString CategoryDatePanelLogic::endLabel() const {
    return endSet() ? date_utils::format2Date(*_custom->end) : S::of().common_end_date();
}

// The picker opens on the watched period, not on the draft.
QDate CategoryDatePanelLogic::pickerDate(bool isStart) const {
    const DateFilter w = _watched();
    return dayOf(isStart ? w.start : w.end);
}

// Changes just the draft; the period itself is handed on in onConfirm().
void CategoryDatePanelLogic::pick(const QDate& picked, bool isStart) {
    if (!_custom) _custom = DateFilter::newAllFilter();
    std::optional<QDateTime> start = _custom->start;
    std::optional<QDateTime> end = _custom->end;
    (isStart ? start : end) = midnight(picked);
    _custom->setTimeRangeFilter(start, end);
    notify();
}

void CategoryDatePanelLogic::onConfirm() {
    // A draft is all that is needed; an end not picked yet is passed on as nullopt.
    if (!_custom) return;
    DateFilter f = DateFilter::newAllFilter();
    f.setTimeRangeFilter(_custom->start, _custom->end);
    _apply(f);
}

// --- book and member lists

void toggleBook(BookFilter& choice, const Book& book) {
    // The last chosen book cannot be switched off, so a tap does not leave the choice empty.
    if (choice.books.size() == 1 && choice.contains(book.bookid)) return;
    choice.toggle(book);
}

Grid bookGrid(int bookCount, bool landscape) {
    Grid g;
    // No book or one gives one column, two or more give two. The ratio is at least 3.0, so 2.4
    // would become 3.0.
    g.columns = std::clamp(bookCount, 1, 2);
    g.ratio = std::max(Book::getBookRatio(landscape, g.columns), 3.0);
    return g;
}

void confirmBooks(const BookFilter& choice) {
    stat_providers::statBookFilterProvider().get()->copy(choice);
    stat_providers::bumpStatRefresh();
}

// Keeps the order of the books and the first entry of each id, then adds chosen members not met
// yet. Lists {a, b} and {b, c} with d chosen give a, b, c, d.
QList<BookMember> offeredMembers(const QList<QList<BookMember>>& membersPerBook, const BookMemberFilter& chosen) {
    QList<BookMember> out;
    QSet<QString> seen;
    for (const QList<BookMember>& list : membersPerBook) {
        for (const BookMember& m : list) {
            if (seen.contains(m.id)) continue;
            seen.insert(m.id);
            out.append(m);
        }
    }
    for (const BookMember& m : chosen.members) {
        if (seen.contains(m.id)) continue;
        seen.insert(m.id);
        out.append(m);
    }
    return out;
}

QList<QList<BookMember>> membersOfBooks(const BookFilter& books) {
    QList<QList<BookMember>> out;
    BookMemberDao dao;
    // One query and one list per book, in the order of the choice; a book without members still
    // adds its list.
    for (const Book& b : books.books)
        out.append(dao.listByBook(b.bookid));
    return out;
}

void chooseMember(BookMemberFilter& choice, const BookMember& member, bool applyInstantly) {
    // Toggled first, as the copy below takes the result. That copy asks for no notification of its
    // own; the reload comes from bumpStatRefresh().
    choice.toggle(member);
    if (applyInstantly) stat_providers::statMemberFilterProvider().get()->copy(&choice, {.notify = false});
    stat_providers::bumpStatRefresh();
}

} // namespace stat_filter
