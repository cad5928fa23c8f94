#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"

#include <QtCore/QString>
#include <functional>
#include <optional>

// The display-mode rows: the book's period rule stepped month → annual → all time → month.
class MonthPickerRangeLogic {
public:
    explicit MonthPickerRangeLogic(std::optional<BookConfig> config) : _config(std::move(config)) {}

    QString getModeValue() const;  // "Monthly", "Annual", "Quarterly" or "All Time"
    QString getRangeValue() const; // the month start day as two digits
    bool isMonth() const;
    // One step of the rule; gives the new configuration.
    BookConfig switchMode();

private:
    std::optional<BookConfig> _config;
};

// Sizes of the month face's year list and month grid.
namespace month_face {
inline constexpr int kRowExtent = 52;
int columns(bool smallPhone);    // 3 on a small phone, else 2
int height(bool smallPhone);     // 4 or 6 rows of 52
int sideMargin(bool smallPhone); // 8 or 16
int yearItemCount(int minYear, int maxYear);
double initialYearOffset(int maxYear, int initialYear);
} // namespace month_face

namespace year_face {
int rowHeight(bool smallPhone); // 38 or 48
double scrollOffsetForYear(int firstYear, int lastYear, int year, int rowHeight);
} // namespace year_face

// The month and year picker: which face it shows, the period chosen so far, and the book rule
// chosen through the display-mode rows, saved only after a pick.
class YearMonthPickerLogic {
public:
    enum Face { month = 1, year = 2, all = 4 };

    struct Hooks {
        std::function<void(const DateFilter&)> onChange; // reports the pick (and closes)
        std::function<void()> changed;                   // the face should rebuild
        // Stores a book with its new rule: locally, and on the server when signed in.
        std::function<void(const Book&)> save;
        std::function<Book()> currentBook; // BookManager's when absent
    };

    YearMonthPickerLogic(const DateFilter& initial, Hooks hooks);

    Face face() const { return _face; }
    const DateFilter& curDateFilter() const { return _cur; }

    // The month face's selected year: a range of dates starts on its start year.
    int monthFaceYear() const;
    int monthFaceMonth() const;

    void onRangeConfigChanged(const BookConfig& config);
    void onMonthSelected(int year, int month);
    void onYearSelected(int year);
    void onAllConfirmed();

    // Saves the chosen rule into the current book when it differs.
    static void saveToCurrentBook(const Book& book);

private:
    Face _face;
    DateFilter _cur;
    std::optional<BookConfig> _chosen;
    bool _configChanged = false;
    Hooks _hooks;
    void callback();
    void saveBookConfig();
};
