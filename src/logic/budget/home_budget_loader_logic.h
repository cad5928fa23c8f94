#pragma once

#include "bean/stat/budget_set_v2.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <optional>

class Book;
class DateFilter;
class HomePageDataList;

// Reads the budgets of a book and period: from the local table with their use computed from the
// local bills, or from the server, whose answer replaces the local rows of the period first.
class LocalWrites;

class HomeBudgetLoader {
public:
    // The part of the refresh gate's key after "budget_refresh_": book id, the book's period
    // rule, "_", the filter's value ("12_2024,5", "7m5_2024,3").
    static QString refreshKeySuffix(const Book& book, const DateFilter& filter);
    // The whole per-user settings key of the gate, before the user prefix.
    static QString homeBudgetRefreshKey(const Book& book, const DateFilter& filter);
    // 14,400,000 ms; 28,800,000 ms in a network peak period.
    static qint64 getBudgetAutoRefreshInterval();
    // True when the period was never fetched or its fetch is older than the interval.
    static bool refreshDue(const Book& book, const DateFilter& filter);

    struct LoadOptions {
        // The home cards' data type (home_budget_rules); none reads the given period as it is.
        std::optional<int> budgetSettingType;
        // The home's list, holding its period's bills as stored: a period it holds counts the
        // use from its bills instead of reading them. (No default member initializer: the
        // options are a default argument inside this class; brace initialisation nulls it.)
        const HomePageDataList* homeList;
    };
    // The set of the period the rules name, read from the local table; never none.
    static BudgetSetV2 loadFromDB(const DateFilter& filter, const Book& book, LoadOptions opts = {});
    // budget/list for the period itself; on success the gate is stamped, the local rows replaced
    // and the set read again from the local table under the rules of opts. None on a refusal or failure, or without a signed-in user.
    // A list asked for before a save of this device stored its rows is asked for again, and never
    // stored over them.
    static QCoro::Task<std::optional<BudgetSetV2>> loadFromAPI(DateFilter filter, Book book, LoadOptions opts = {});
    // Saves of budget rows on this device, counted as each stores the server's answer.
    static LocalWrites& localWrites();
};
