/*
 * Keeps a pane's working filters apart from the applied ones and moves values between the two.
 * startPane fills the working books and members from the applied filters, and applyPicked carries
 * a finished choice the other way. The working period is not filled here: it starts as all time.
 */
#include "ui/statistics/stat_filter/stat_filter_provider.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "ui/statistics/bill_stat_provider.h"

namespace stat_filter {

AutoDisposeProvider<PaneDateState>& filterPanelStateProvider() {
    static AutoDisposeProvider<PaneDateState> p(
        [] { return std::make_shared<PaneDateState>(DateFilter::newAllFilter()); });
    return p;
}

AutoDisposeProvider<BookFilter>& selectBookProvider() {
    static AutoDisposeProvider<BookFilter> p(
        [] { return std::make_shared<BookFilter>(BookManager::instance().currentBook()); });
    return p;
}

AutoDisposeProvider<BookMemberFilter>& selectMemberFilter() {
    static AutoDisposeProvider<BookMemberFilter> p([] {
        const AccountManager& a = AccountManager::instance();
        if (a.isLogin() && a.user()) return std::make_shared<BookMemberFilter>(BookMember::fromUser(*a.user()));
        return std::make_shared<BookMemberFilter>();
    });
    return p;
}

PaneState startPane(QObject* owner) {
    PaneState s;
    s.period = filterPanelStateProvider().watch(owner);
    s.books = selectBookProvider().get();
    // The Holder ties the shared filter to the owner, so the provider's object stays the same one
    // while the pane lives.
    new state_detail::Holder(owner, std::static_pointer_cast<QObject>(s.books));
    s.members = selectMemberFilter().get();
    new state_detail::Holder(owner, std::static_pointer_cast<QObject>(s.members));
    s.books->copy(*stat_providers::statBookFilterProvider().get(), {.notify = false});
    s.members->copy(stat_providers::statMemberFilterProvider().get().get(), {.notify = false});
    return s;
}

void applyPicked(const std::optional<DateFilter>& period, const BookFilter* books, const BookMemberFilter* members) {
    using namespace stat_providers;
    // The refresh comes last, so a reload it starts sees all the new filters together. A missing
    // period or a null pointer leaves that applied filter as it is.
    if (period) statDateFilterProvider().get()->set(*period);
    if (books) statBookFilterProvider().get()->copy(*books);
    if (members) statMemberFilterProvider().get()->copy(members);
    bumpStatRefresh();
}

bool filterButtonTinted(const DateFilter& period, const BookFilter& books, const BookMemberFilter& members,
                        qint64 currentBookId) {
    // A month or year does not tint by itself, nor does an open range: 3 to 9 March tints, from 3
    // March onwards does not.
    if (!period.isMonthFilter() && !period.isYearFilter() && period.start && period.end) return true;
    if (books.books.size() > 1) return true;
    if (!books.contains(currentBookId)) return true;
    return members.hasValue();
}

} // namespace stat_filter
