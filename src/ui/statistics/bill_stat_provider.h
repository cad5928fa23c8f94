#pragma once

#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/value_filters.h"
#include "utils/state/state.h"

#include <optional>

// The filters of the statistics page and its reload counter. Each lives while a screen watches
// it; the next opening starts again from the current month and the current book. Writers change
// a filter first and bump the counter last; the page reloads on the counter alone.
namespace stat_providers {

using PeriodState = StateProvider<DateFilter>;
using CurrencyState = StateProvider<std::optional<CurrencyFilter>>;
using Counter = StateProvider<int>;

AutoDisposeProvider<PeriodState>& statDateFilterProvider();
AutoDisposeProvider<BookFilter>& statBookFilterProvider();
AutoDisposeProvider<BookMemberFilter>& statMemberFilterProvider();
// None again on every period change.
AutoDisposeProvider<CurrencyState>& statCurrencyFilterProvider();
AutoDisposeProvider<Counter>& statRefreshProvider();

// The chosen books and members, held for as long as `owner` lives (their own `changed` tells of
// a change).
std::shared_ptr<BookFilter> holdBooks(QObject* owner);
std::shared_ptr<BookMemberFilter> holdMembers(QObject* owner);

// Sets the period and clears the currency, also when the period is the one already set.
void setStatPeriod(const DateFilter& period);
void setStatCurrency(const std::optional<CurrencyFilter>& currency);
// Adds 1 to the counter; every watcher reloads.
void bumpStatRefresh();

} // namespace stat_providers
