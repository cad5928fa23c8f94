/*
 * Holds the shared signals for reloading home cards: a counter that widgets observe, and one
 * replaceable callback.
 */
#include "ui/home/home_refresh_provider.h"

namespace home_refresh_provider_impl {
std::function<void()>& weeklyRefresh() {
    static std::function<void()> f;
    return f;
}
} // namespace home_refresh_provider_impl

StateProvider<int>& homeBudgetRefreshProvider() {
    static StateProvider<int>* p = new StateProvider<int>(0);
    return *p;
}

void setWeeklyEntryStatRefresh(std::function<void()> refresh) {
    // A later install replaces the earlier callback; installing an empty function makes the
    // refresh do nothing again.
    home_refresh_provider_impl::weeklyRefresh() = std::move(refresh);
}

void refreshWeeklyEntryStat() {
    if (const auto& f = home_refresh_provider_impl::weeklyRefresh()) f();
}
