/*
 * Orders the rows of a statistics result and works out where each part lands in the on-screen
 * list. prepare sorts the lists in place and leaves their sizes alone, so positions are the same
 * before and after it. The positions are computed afresh from the current list sizes on each call,
 * so adding or removing rows shifts everything that follows.
 */
#include "bean/stat/time_range_statistics.h"

#include <algorithm>

namespace time_range_statistics_impl {

// Computes each row's total once and sorts pairs of total and old index, then rebuilds the list
// from them. Totals 5, 9, 5 give the index order 1, 0, 2.
void sortBy(QList<CategoryStat>& rows, int type) {
    QList<std::pair<double, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.append({type == 1 ? rows[i].statSet.totalIncome() : rows[i].statSet.totalSpend(), i});
    // Compares totals alone, so the stable sort keeps equal rows in their earlier order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<CategoryStat> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in keys, so no row is moved from twice.
    for (const auto& k : keys)
        sorted.append(std::move(rows[k.second]));
    rows = std::move(sorted);
}

} // namespace time_range_statistics_impl

using namespace time_range_statistics_impl;

void TimeRangeStatistics::prepare() {
    if (spendCateStats) sortBy(*spendCateStats, 0);
    if (incomeCateStats) sortBy(*incomeCateStats, 1);
    if (memberStats && !memberStats->isEmpty()) {
        std::stable_sort(memberStats->begin(), memberStats->end(), [](const MemberStat& a, const MemberStat& b) {
            return a.statSet.totalSpend() > b.statSet.totalSpend();
        });
    }
}

// Looks at the two category lists alone; bills or time rows do not make a result non-empty.
bool TimeRangeStatistics::isEmpty() const {
    return (!spendCateStats || spendCateStats->isEmpty()) && (!incomeCateStats || incomeCateStats->isEmpty());
}

// The first row's type stands for the whole series; a null first row gives false.
bool TimeRangeStatistics::hasTimeGroupOfYear() const {
    return hasTimeGroupStats() && dynamic_cast<const YearStat*>(timeGroupStats->first().get());
}

bool TimeRangeStatistics::hasTimeGroupOfMonth() const {
    return hasTimeGroupStats() && dynamic_cast<const MonthStat*>(timeGroupStats->first().get());
}

bool TimeRangeStatistics::hasTimeGroupOfDay() const {
    return hasTimeGroupStats() && dynamic_cast<const DayStat*>(timeGroupStats->first().get());
}

std::shared_ptr<TimeGroupStat> TimeRangeStatistics::getAverageSpend() const {
    if (!hasTimeGroupStats()) return nullptr;
    const auto& last = timeGroupStats->last();
    return last && last->isAverage ? last : nullptr;
}

int TimeRangeStatistics::cateCount(int type) const {
    const auto& list = type == 1 ? incomeCateStats : spendCateStats;
    return list ? int(list->size()) : 0;
}

// With 3 categories and 4 time rows, the categories take 5 to 7, the header 8, the time rows 9 to
// 12, the bill entry 13 and the footer 14, for a count of 15.
int TimeRangeStatistics::getCateStartPos(int type) const { return cateCount(type) == 0 ? -1 : 5; }

int TimeRangeStatistics::getCateEndPos(int type) const {
    const int n = cateCount(type);
    return n == 0 ? -1 : n + 4;
}

// The header keeps its place even when there are no time rows.
int TimeRangeStatistics::getTimeStatHeaderPos(int type) const { return cateCount(type) + 5; }

int TimeRangeStatistics::getTimeStatStartPos(int type) const { return timeCount() == 0 ? -1 : cateCount(type) + 6; }

int TimeRangeStatistics::getTimeStatEndPos(int type) const {
    const int t = timeCount();
    return t == 0 ? -1 : cateCount(type) + 5 + t;
}

int TimeRangeStatistics::getBillListEntryPos(int type) const { return cateCount(type) + 6 + timeCount(); }

int TimeRangeStatistics::getFooterPos(int type) const { return cateCount(type) + 7 + timeCount(); }

int TimeRangeStatistics::getListCount(int type) const { return cateCount(type) + timeCount() + 8; }
