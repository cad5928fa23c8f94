/*
 * Holds the statistics page's filter states and reload counter in function-local statics, each
 * built by its lambda when a state is needed. The currency state is tied to the period state: it
 * watches it and clears itself on each change. The setters write a state without touching the
 * counter, so a caller finishes with bumpStatRefresh() to get a reload.
 */
#include "ui/statistics/bill_stat_provider.h"

#include "bean/book.h"
#include "core/book_manager.h"

namespace stat_providers {

AutoDisposeProvider<PeriodState>& statDateFilterProvider() {
    static AutoDisposeProvider<PeriodState> p(
        [] { return std::make_shared<PeriodState>(DateFilter::newMonthFilter()); });
    return p;
}

AutoDisposeProvider<BookFilter>& statBookFilterProvider() {
    static AutoDisposeProvider<BookFilter> p(
        [] { return std::make_shared<BookFilter>(BookManager::instance().currentBook()); });
    return p;
}

AutoDisposeProvider<BookMemberFilter>& statMemberFilterProvider() {
    static AutoDisposeProvider<BookMemberFilter> p([] { return std::make_shared<BookMemberFilter>(); });
    return p;
}

AutoDisposeProvider<CurrencyState>& statCurrencyFilterProvider() {
    static AutoDisposeProvider<CurrencyState> p([] {
        auto currency = std::make_shared<CurrencyState>();
        // The period provider lives at least as long as this one watches it.
        auto period = statDateFilterProvider().get();
        // The lambda must not own the currency state. The state already holds the period through
        // watchState(), and a strong pointer stored in the period's connection would close a cycle
        // that keeps both alive.
        std::weak_ptr<CurrencyState> weak = currency;
        QObject::connect(period.get(), &StateNode::changed, currency.get(), [weak] {
            if (auto c = weak.lock()) c->set(std::nullopt);
        });
        watchState(currency.get(), period);
        return currency;
    });
    return p;
}

AutoDisposeProvider<Counter>& statRefreshProvider() {
    static AutoDisposeProvider<Counter> p([] { return std::make_shared<Counter>(0); });
    return p;
}

std::shared_ptr<BookFilter> holdBooks(QObject* owner) {
    auto books = statBookFilterProvider().get();
    // The Holder takes the owner and a second reference to the filter, so the filter outlives the
    // returned pointer if the caller drops it.
    new state_detail::Holder(owner, std::static_pointer_cast<QObject>(books));
    return books;
}

std::shared_ptr<BookMemberFilter> holdMembers(QObject* owner) {
    auto members = statMemberFilterProvider().get();
    new state_detail::Holder(owner, std::static_pointer_cast<QObject>(members));
    return members;
}

void setStatPeriod(const DateFilter& period) {
    statDateFilterProvider().get()->set(period);
    // Also when the period did not change (set() tells nobody then).
    statCurrencyFilterProvider().get()->set(std::nullopt);
}

void setStatCurrency(const std::optional<CurrencyFilter>& currency) {
    statCurrencyFilterProvider().get()->set(currency);
}

void bumpStatRefresh() {
    auto counter = statRefreshProvider().get();
    // Counting up makes each value differ from the last, for example 4 to 5. set() tells nobody
    // about an equal value, so a constant would trigger only one reload.
    counter->set(counter->value() + 1);
}

} // namespace stat_providers
