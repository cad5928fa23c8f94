/*
 * Keeps the state behind a month and year picker: the face on show, the DateFilter picked so far
 * and a book period rule waiting to be stored. onRangeConfigChanged() switches face and filter at
 * once but only remembers the rule. A pick of a month, a year or all time then sets the filter and
 * runs callback(), which reports it and stores the rule if its range differs from the book's.
 */
#include "ui/parts/date/zv_year_month_picker_logic.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

QString MonthPickerRangeLogic::getModeValue() const {
    const std::optional<QString> r = _config ? _config->range : std::nullopt;
    if (r == QStringLiteral("all")) return S::of().book_display_mode_all();
    if (r == QStringLiteral("y")) return S::of().book_display_mode_annual();
    if (r == QStringLiteral("q")) return S::of().book_display_mode_quarter();
    return S::of().book_display_mode_monthly();
}

QString MonthPickerRangeLogic::getRangeValue() const { return date_utils::twoDigits(_config ? _config->startDay : 1); }

bool MonthPickerRangeLogic::isMonth() const {
    return !_config || _config->isCustomMonth() || !_config->range || _config->range->isEmpty();
}

// Starts from a fresh config, so a start day of 15 goes back to 1 with the step. A quarter rule
// steps to annual as a month does, and no step leads back to it. From "all", next stays empty,
// which stands for the month rule.
BookConfig MonthPickerRangeLogic::switchMode() {
    std::optional<QString> next;
    const std::optional<QString> r = _config ? _config->range : std::nullopt;
    if (isMonth() || r == QStringLiteral("q"))
        next = QStringLiteral("y");
    else if (r == QStringLiteral("y"))
        next = QStringLiteral("all");
    BookConfig c;
    c.startDay = 1;
    c.setRangeValue(next);
    _config = c;
    return c;
}

namespace month_face {
int columns(bool smallPhone) { return smallPhone ? 3 : 2; }
int height(bool smallPhone) { return (smallPhone ? 4 : 6) * kRowExtent; }
int sideMargin(bool smallPhone) { return smallPhone ? 8 : 16; }
int yearItemCount(int minYear, int maxYear) { return std::max(0, maxYear - minYear + 1); }
double initialYearOffset(int maxYear, int initialYear) {
    // Rows count down from the latest year: with 2030 as the last, 2020 gives (10 - 4) * 52 = 312.
    // A year within three of the last gives a negative offset.
    return initialYear >= 1 ? double(maxYear - initialYear - 4) * kRowExtent : 0;
}
} // namespace month_face

namespace year_face {
int rowHeight(bool smallPhone) { return smallPhone ? 38 : 48; }
double scrollOffsetForYear(int firstYear, int lastYear, int year, int rowHeight) {
    if (lastYear - firstYear + 1 < 18) return 0;
    // Three years share a row, latest first, with two rows left above the wanted one: for 2000 to
    // 2030, 2015 is in row 5, and a height of 48 gives 3 * 48 = 144. Fewer than 18 years fill at
    // most six rows and stay at the top.
    return double((lastYear - year) / 3 - 2) * rowHeight;
}
} // namespace year_face

namespace zv_year_month_picker_logic_impl {
YearMonthPickerLogic::Face faceOf(const DateFilter& f) {
    if (f.isYearFilter()) return YearMonthPickerLogic::year;
    if (f.isAll()) return YearMonthPickerLogic::all;
    return YearMonthPickerLogic::month;
}

// Takes its parameters by value because it runs detached and can outlive the caller's variables. A
// failed call is logged and leaves the local copies changed.
QCoro::Task<void> sendConfig(QString uid, qint64 bookId, std::optional<QString> range) {
    try {
        BookAPI api;
        co_await api.saveConfig(uid, bookId, range);
    } catch (const std::exception& e) {
        qCWarning(lcNet) << "book config save failed:" << e.what();
    }
}
} // namespace zv_year_month_picker_logic_impl

YearMonthPickerLogic::YearMonthPickerLogic(const DateFilter& initial, Hooks hooks)
    : _face(zv_year_month_picker_logic_impl::faceOf(initial)), _cur(initial), _hooks(std::move(hooks)) {}

int YearMonthPickerLogic::monthFaceYear() const {
    if (_cur.year >= 1) return _cur.year;
    // A range has no year of its own: a month tapped at once then belongs to its start year.
    if (_cur.start) return _cur.start->date().year();
    return Clock::now().date().year();
}

// -1 means no month is selected, as for a date range, even though monthFaceYear() still finds a
// year to show.
int YearMonthPickerLogic::monthFaceMonth() const { return _cur.year >= 1 ? _cur.month : -1; }

void YearMonthPickerLogic::onRangeConfigChanged(const BookConfig& config) {
    _chosen = config;
    _configChanged = true;
    const int thisYear = Clock::now().date().year();
    if (config.range == QStringLiteral("all")) {
        _face = all;
        _cur = DateFilter::newAllFilter();
    } else if (config.range == QStringLiteral("y")) {
        _face = year;
        _cur = DateFilter::newYearFilter(thisYear);
    } else {
        // Quarter and empty ranges land here too. Month -1 leaves nothing selected until a month
        // is tapped.
        _face = month;
        _cur = DateFilter();
        _cur.year = thisYear;
        _cur.month = -1;
    }
    if (_hooks.changed) _hooks.changed();
}

void YearMonthPickerLogic::onMonthSelected(int year, int m) {
    _cur = DateFilter::create(year, {.month = m});
    callback();
}

void YearMonthPickerLogic::onYearSelected(int y) {
    _cur = DateFilter::newYearFilter(y);
    callback();
}

void YearMonthPickerLogic::onAllConfirmed() {
    _cur = DateFilter::newAllFilter();
    callback();
}

void YearMonthPickerLogic::callback() {
    // The hook must leave this object alive, since saveBookConfig() reads its members next.
    if (_hooks.onChange) _hooks.onChange(_cur);
    saveBookConfig();
}

void YearMonthPickerLogic::saveBookConfig() {
    if (!_configChanged) return;
    Book book = _hooks.currentBook ? _hooks.currentBook() : BookManager::instance().currentBook();
    const std::optional<QString> have = book.config ? book.config->range : std::nullopt;
    const std::optional<QString> want = _chosen ? _chosen->range : std::nullopt;
    // A rule stepped round to where it began needs no save: "y" in the book and "y" chosen stops
    // here.
    if (have == want) return;
    book.config = _chosen;
    if (_hooks.save)
        _hooks.save(book);
    else
        saveToCurrentBook(book);
}

void YearMonthPickerLogic::saveToCurrentBook(const Book& book) {
    // Memory and the local database change first, so the new rule holds here even when the server
    // call fails.
    BookManager::instance().updateCurrentBook(book);
    BookDao().update(book);
    // Signed out there is no server copy to change.
    const QString uid = AccountManager::instance().getLoginUserId();
    if (uid.isEmpty()) return;
    // Not awaited: the answer is not examined.
    detach(
        zv_year_month_picker_logic_impl::sendConfig(uid, book.bookid, book.config ? book.config->range : std::nullopt),
        "book period");
}
