/*
 * Holds the reload signals of the home page's budget and weekly cards, and fires both when a
 * synchronisation reports moved bills.
 */
#include "logic/state/home_refresh_provider.h"

#include "utils/events.h"

namespace home_refresh_provider_impl {
std::function<void()>& weeklyRefresh() {
    static std::function<void()> f;
    return f;
}
EventBus::Token& syncToken() {
    static EventBus::Token t = 0;
    return t;
}
} // namespace home_refresh_provider_impl

StateProvider<qint64>& homeBudgetRefreshProvider() {
    // Allocated once and not deleted, so the provider stays valid while other statics are torn
    // down at exit.
    static StateProvider<qint64>* p = new StateProvider<qint64>(0);
    return *p;
}

StateProvider<BudgetEntrySettings>& homeBudgetEnableProvider() {
    static StateProvider<BudgetEntrySettings>* p = new StateProvider<BudgetEntrySettings>();
    return *p;
}

void setWeeklyEntryStatRefresh(std::function<void()> refresh) {
    home_refresh_provider_impl::weeklyRefresh() = std::move(refresh);
}

void refreshWeeklyEntryStat() {
    if (const auto& f = home_refresh_provider_impl::weeklyRefresh()) f();
}

void listenForSyncedBills() {
    EventBus::Token& token = home_refresh_provider_impl::syncToken();
    // A repeated call replaces the earlier listener, so one synchronisation does not reload the
    // cards twice.
    if (token) unlisten(events::billOnSyncSuccess, token);
    token = listen(events::billOnSyncSuccess, [](const QList<int>& moved) {
        // The first element alone decides; an empty list counts as nothing moved.
        if (moved.isEmpty() || moved.first() <= 0) return;
        homeBudgetRefreshProvider().set(homeBudgetRefreshProvider().value() + 1);
        refreshWeeklyEntryStat();
    });
}
