#pragma once

#include "bean/stat/time_range_statistics.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}
namespace local_stat_engine {
class StatRun;
}
class FilterBase;
class BookFilter;
class DateFilter;

struct LocalStatOptions {
    bool sqlSums = true;    // plain bills summed by the database; false walks every bill
    bool keepBills = false; // keep the counted bills in the result (walks every bill)
};

// Turns the local bills of a period into one TimeRangeStatistics: totals, time rows closed by an
// average row, two-level category rows with the special entries, member rows and the currencies
// met. Every run starts from fresh maps; nothing survives it but the result.
class LocalStatHelper {
public:
    // Codes of the special entries, which stand as first-level categories.
    static constexpr int kFee = 10021;
    static constexpr int kBaoxiaoSpend = 10022;
    static constexpr int kRefundSpend = 10023;
    static constexpr int kBaoxiaoIncome = 20022;
    static constexpr int kRefundIncome = 20023;

    enum class Grain { None, Day, Month, Year };

    using StatOptions = LocalStatOptions;
    // Takes the last BookFilter, DateFilter, BookMemberFilter and CurrencyFilter of the list
    // (nulls and other filters ignored). Database errors reach the caller.
    QCoro::Task<TimeRangeStatistics> stat(QList<const FilterBase*> filters, StatOptions options = {}) const;
    // The statistics of these bills (newest first), every amount in `currency`.
    QCoro::Task<TimeRangeStatistics> processStat(QList<Bill> bills, const BookFilter* books, QString currency,
                                                 DateFilter period) const;

    // The grain of a period whose first and last seconds are given, by calendar days.
    static Grain grainOf(const DateFilter& period, qint64 first, qint64 last);
    // The average set: totals divided by n; none when n is below 1.
    static std::optional<StatSet> getAverageStatSet(const StatSet& total, int n);
    // A first-level category standing for a special entry.
    static CategoryStat addSpecialTypeCategoryStat(int code, double amount);
    // The parent row of a sub-category whose parent is not stored: named by the parent's id.
    static Category _buildEmptyParentCategory(qint64 parentId, int type);
};

// The statistics processStat gives for a period's bills (without the kept bills), taken one bill
// at a time in any order: a bill added later adds its own part, and result() is that of all the
// bills added so far (its time rows are the tally's own: a later add() changes them).
class LocalStatTally {
public:
    LocalStatTally(const BookFilter* books, QString currency, const DateFilter& period);
    ~LocalStatTally();
    LocalStatTally(const LocalStatTally&) = delete;
    LocalStatTally& operator=(const LocalStatTally&) = delete;

    void add(const Bill& bill);
    TimeRangeStatistics result();

private:
    std::unique_ptr<local_stat_engine::StatRun> _run;
    QString _currency;
};
