/*
 * Fetches and saves the budgets of a book for one period. Both calls turn the date filter into
 * "flts" text with buildFilterValue and read the answer with the same parser, so a save gives back
 * a budget list just as a fetch does. The fetch also sends a time zone header.
 */
#include "core/network/api/budget_api.h"

#include "bean/filter/date_filter.h"
#include "bean/user_budget.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"
#include "utils/device_utils.h"

QString BudgetAPI::buildFilterValue(const DateFilter& filter) {
    return BaseFilter<QString>::buildFilterParams({&filter});
}

// A filter for July 2024 asks for the offset of month 7 in 2024; one for the whole of 2024 passes
// month -1. A year below 1 falls back to the current offset.
int BudgetAPI::timeZoneOffsetOf(const DateFilter& filter) {
    if (filter.year < 1) return DeviceUtils::getTimeZoneOffsetInSec();
    return DeviceUtils::getTimeZoneOffsetInSec(
        {.month = filter.isMonthFilter() ? filter.month : -1, .year = filter.year});
}

QCoro::Task<APIResult> BudgetAPI::list(const QString& uid, qint64 bookId, const DateFilter& filter,
                                       const std::optional<QString>& range) {
    CommonRequest r("budget", "list");
    r.userId(uid).bookId(bookId).param("flts", buildFilterValue(filter));
    if (range && !range->isEmpty()) r.param("range", *range);
    // The offset belongs to the period, not to today: with daylight saving, a July budget opened
    // in January can need a different one.
    r.header(QStringLiteral("timezoneoffset"), QString::number(timeZoneOffsetOf(filter)));
    return r.withParser(std::make_shared<BudgetListParser>()).post();
}

QCoro::Task<APIResult> BudgetAPI::submit(const QString& uid, qint64 bookId, const DateFilter& filter,
                                         const std::optional<QString>& range, const QList<UserBudget>& budgets) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const UserBudget& b : budgets)
        list.push_back(b.toJson());
    CommonRequest r("budget", "submitv2");
    r.userId(uid).bookId(bookId).param("flts", buildFilterValue(filter)).param("changelist", list);
    if (range && !range->isEmpty()) r.param("range", *range);
    return r.withParser(std::make_shared<BudgetListParser>()).post();
}
