#pragma once

#include "bean/bill.h"
#include "bean/stat/stat_rows.h"
#include "bean/stat/stat_set.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

// The result of one statistics run over a period, and where each part sits in the statistics
// screen's single list: five leading rows, the category rows, the time-series header and rows,
// the entry to the bill list and the footer.
class TimeRangeStatistics {
public:
    StatSet statSet;
    std::optional<QList<CategoryStat>> spendCateStats;
    std::optional<QList<CategoryStat>> incomeCateStats;
    std::optional<QList<std::shared_ptr<TimeGroupStat>>> timeGroupStats;
    std::optional<QList<MemberStat>> memberStats;
    QList<Bill> bills;      // the bills of the period, when kept
    qint64 billCount = 0;   // the bills counted
    QStringList currencies; // source currencies of the period's bills, in the order first met
    std::shared_ptr<TimeRangeStatistics> lastPeriodStat;

    // Largest first: expense categories by expense, income categories by income, members by expense.
    void prepare();
    bool isEmpty() const;
    double getTotalIncome() const { return statSet.totalIncome(); }
    double getTotalSpend() const { return statSet.totalSpend(); }

    bool hasTimeGroupStats() const { return timeGroupStats && !timeGroupStats->isEmpty(); }
    bool hasTimeGroupOfYear() const;
    bool hasTimeGroupOfMonth() const;
    bool hasTimeGroupOfDay() const;
    // The closing average row of the series, or null.
    std::shared_ptr<TimeGroupStat> getAverageSpend() const;

    // Positions for a side: 1 income, anything else expense.
    int getCateStartPos(int type) const;
    int getCateEndPos(int type) const;
    int getTimeStatHeaderPos(int type) const;
    int getTimeStatStartPos(int type) const;
    int getTimeStatEndPos(int type) const;
    int getBillListEntryPos(int type) const;
    int getFooterPos(int type) const;
    int getListCount(int type) const;

private:
    int cateCount(int type) const;
    int timeCount() const { return timeGroupStats ? int(timeGroupStats->size()) : 0; }
};
