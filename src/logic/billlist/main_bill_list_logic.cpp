/*
 * Holds the home list's rules as plain functions: which header rows stand above the bills and in
 * what order, whether a time falls in a period, and when rows show dates.
 */
#include "logic/billlist/main_bill_list_logic.h"

#include "bean/book.h"
#include "bean/filter/date_filter.h"

namespace main_bill_list_logic {

QList<int> headerCodes(bool signedOut, int rowCount, double reimbursable) {
    if (signedOut && rowCount == 0) return {kWelcome};
    QList<int> codes{kTopHeader};
    if (signedOut)
        codes << kLoginHint;
    else
        codes << kActivity << kSyncEntry;
    codes << kBudget;
    if (rowCount > 0) codes << kWeekly;
    if (reimbursable > 0) codes << kBaoxiao;
    if (rowCount == 0) codes << kEmpty;
    return codes;
}

// Both bounds are inclusive; a range of fewer than two entries matches nothing.
bool inPeriod(qint64 billTime, const DateFilter& filter, const BookConfig* config) {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    return range.size() >= 2 && range[0] <= billTime && billTime <= range[1];
}

bool showDate(const DateFilter& filter) { return filter.isYearFilter(); }

} // namespace main_bill_list_logic
