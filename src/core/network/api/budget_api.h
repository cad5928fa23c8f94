#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <optional>

class DateFilter;
class UserBudget;

// The budgets of a book and period.
class BudgetAPI {
public:
    // "flts" of a date filter: {"month": "2024,7"}, {"year": "2024"} or {"date": ...}.
    static QString buildFilterValue(const DateFilter& filter);
    // The local offset at the start of the filter's period: its first month day, 1 January of its
    // year, or now without a year.
    static int timeZoneOffsetOf(const DateFilter& filter);

    // range is sent only when the book has one (not empty).
    QCoro::Task<APIResult> list(const QString& uid, qint64 bookId, const DateFilter& filter,
                                const std::optional<QString>& range); // QList<UserBudget>
    // Every budget of the period; range only when not empty.
    QCoro::Task<APIResult> submit(const QString& uid, qint64 bookId, const DateFilter& filter,
                                  const std::optional<QString>& range,
                                  const QList<UserBudget>& budgets); // QList<UserBudget>
};
