#pragma once

#include <QtCore/QList>
#include <functional>

class Book;
class DateFilter;
class QWidget;
class TimeRangeStatistics;

// What the statistics page hands the yearly report's entry (found on the entry's widget).
class YearReportEntry {
public:
    virtual ~YearReportEntry() = default;
    // The statistics shown now, of the books and the period; the entry shows itself only while
    // the period's year is offered.
    virtual void setFigures(const TimeRangeStatistics& result, const QList<Book>& books, const DateFilter& period) = 0;
};

// Pieces of other areas that the statistics page shows, filled by installScreenParts(). An empty
// part is left out.
struct StatParts {
    // The yearly report's entry at the foot of the overview; its widget is a YearReportEntry.
    std::function<QWidget*()> yearReportEntry;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("yearReportEntry", bool(yearReportEntry));
    }
};
StatParts& statParts();
