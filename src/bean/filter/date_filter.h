#pragma once

#include "bean/filter/base_filter.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

struct DateFilterTitleOptions {
    bool isShort = false; // the two-year range as "2023~2024"
};

// The period of a list, statistic, budget or search: a calendar month, a calendar year, a range
// of whole local days, or all time. Bounds are whole seconds since the epoch, both inclusive.
class DateFilter : public BaseFilter<QString> {
public:
    int year = -1;
    int month = -1;
    std::optional<QDateTime> start; // only its local date counts
    std::optional<QDateTime> end;   // only its local date counts

    DateFilter() = default; // all time

    struct CreateOptions {
        std::optional<int> month;
    };
    // A month filter when a month of 1 or more is given, otherwise the year filter.
    static DateFilter create(int year, CreateOptions opts = {});
    struct MonthOptions {
        std::optional<int> month;
        std::optional<int> year;
    };
    // The given month when both parts are given and positive, else the current month.
    static DateFilter newMonthFilter(MonthOptions opts = {});
    static DateFilter newYearFilter(int year);
    static DateFilter newLastMonthFilter();
    static DateFilter newAllFilter() { return DateFilter(); }
    // The period before: the previous year or month; none for a range or all time.
    static std::optional<DateFilter> convertLastDateFilter(const DateFilter& filter);

    DateFilter& setMonthFilter(int year, int month);
    DateFilter& setYearFilter(int year);
    DateFilter& setTimeRangeFilter(std::optional<QDateTime> start, std::optional<QDateTime> end);
    DateFilter& setSingleDayFilter(qint64 timeInSec);
    DateFilter& setAll();
    // January 1 of last year to December 31 of this year.
    DateFilter& convertThis2Year();
    // Takes over the kind of `other`; one with only one end of a range changes nothing.
    DateFilter& copy(const DateFilter& other);

    bool isMonthFilter() const { return year >= 1 && month >= 1; }
    bool isYearFilter() const { return year >= 1 && month <= 0; }
    bool isRange() const { return !isMonthFilter() && !isYearFilter() && start && end; }
    bool isAll() const { return year <= 0 && !start && !end; }

    bool isThisMonth() const;
    bool isLastMonth() const;
    bool isThisYear() const;
    bool isLastYear() const;
    bool isThis2Year() const;

    qint64 getStartDayInSec() const;
    qint64 getEndDayInSec() const;

    // Days so far (today included) for the current month, else the days of the month; 0 when
    // this is not a month filter.
    int getDayCountOfMonthFilter() const;
    // The current month number for the current year, else 12.
    int getMonthCountOfYearFilter() const;

    QString getKey() const override;
    QString getValue() const override;

    using TitleOptions = DateFilterTitleOptions;
    QString getTitle(TitleOptions opts = {}) const;
    QString getTitleForStat() const;

    bool operator==(const DateFilter& o) const;
};
