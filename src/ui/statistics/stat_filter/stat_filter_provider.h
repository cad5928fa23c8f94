#pragma once

#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "utils/state/state.h"

#include <memory>
#include <optional>

// The filter pane's working choices: a period, books and members, apart from the statistics
// page's applied ones. Each lives while a pane watches it, so a new pane starts again from the
// applied filters.
namespace stat_filter {

using PaneDateState = StateProvider<DateFilter>;

// All time until the time panel takes over the applied period.
AutoDisposeProvider<PaneDateState>& filterPanelStateProvider();
// Starts with the current book.
AutoDisposeProvider<BookFilter>& selectBookProvider();
// Starts with the signed-in user, empty when nobody is signed in.
AutoDisposeProvider<BookMemberFilter>& selectMemberFilter();

// The pane's three working choices, held for as long as the pane lives.
struct PaneState {
    std::shared_ptr<PaneDateState> period;
    std::shared_ptr<BookFilter> books;
    std::shared_ptr<BookMemberFilter> members;
};
// Holds the working choices for `owner` and copies the applied books and members into them
// without telling anyone.
PaneState startPane(QObject* owner);

// The phone page's Confirm: a given period replaces the applied one, given books and members are
// copied in (telling their listeners), then the counter rises by one.
void applyPicked(const std::optional<DateFilter>& period, const BookFilter* books, const BookMemberFilter* members);

// Whether the filter button is tinted: a range with both ends, more than one book, a single book
// that is not the current one (or none), or any member.
bool filterButtonTinted(const DateFilter& period, const BookFilter& books, const BookMemberFilter& members,
                        qint64 currentBookId);

} // namespace stat_filter
