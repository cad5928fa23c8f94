/*
 * Drives the home page's budget cards through shared state providers. A preview, a book switch or
 * an account change recomputes the card settings; new settings or a new home period raise the
 * refresh value, which serves as the reload signal. load then fills the data provider, first from
 * the local table and then from the server if the gate is open. installHomeBudgetProviders makes
 * the connections and has to run before any of this follows by itself.
 */
#include "logic/budget/home_budget_provider.h"

#include "bean/book.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "logic/budget/budget_helper_logic.h"
#include "logic/budget/home_budget_loader_logic.h"
#include "logic/state/home_state_provider.h"
#include "utils/clock.h"
#include "utils/events.h"

#include <algorithm>

StateProvider<std::optional<BudgetEntrySettings>>& homeBudgetTempSettingProvider() {
    static auto* p = new StateProvider<std::optional<BudgetEntrySettings>>();
    return *p;
}

StateProvider<std::optional<BudgetSetV2>>& homeBudgetDataProvider() {
    static auto* p = new StateProvider<std::optional<BudgetSetV2>>();
    return *p;
}

void recomputeHomeBudgetEnable() {
    const std::optional<BudgetEntrySettings>& preview = homeBudgetTempSettingProvider().value();
    homeBudgetEnableProvider().set(
        preview ? *preview : budget_helper::enableBudgetEntry(BookManager::instance().currentBook().bookid));
}

void resetHomeBudgetRefresh() {
    StateProvider<qint64>& refresh = homeBudgetRefreshProvider();
    // The value must grow for the change to be seen: with the clock and the value both at 1000 it
    // becomes 1001.
    refresh.set(std::max(Clock::nowMs(), refresh.value() + 1));
}

namespace home_budget_provider_impl {
// The list of the last refreshHomeBudgetFromList and the reload mark it set.
struct HeldList {
    std::weak_ptr<const HomePageDataList> list;
    qint64 mark = -1;
};
HeldList& heldList() {
    static HeldList h;
    return h;
}
} // namespace home_budget_provider_impl

void refreshHomeBudgetFromList(const std::shared_ptr<const HomePageDataList>& list) {
    StateProvider<qint64>& refresh = homeBudgetRefreshProvider();
    // Recorded before the set, so that code run by the change already finds it. With the value at
    // 500 the mark is 501; a later reload moves the value on and the mark no longer matches.
    home_budget_provider_impl::heldList() = {list, refresh.value() + 1};
    refresh.set(refresh.value() + 1);
}

void confirmHomeBudgetEntry(const BudgetEntrySettings& settings) {
    budget_helper::switchBudgetEntry(settings.style, settings.type);
    // The settings are stored by now, so dropping the preview makes the recompute read the new
    // ones.
    homeBudgetTempSettingProvider().set(std::nullopt);
    recomputeHomeBudgetEnable();
}

void installHomeBudgetProviders() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QObject::connect(&homeBudgetTempSettingProvider(), &StateNode::changed, [] { recomputeHomeBudgetEnable(); });
    listen(events::bookSwitch, [] { recomputeHomeBudgetEnable(); });
    listen(events::accountChange, [](bool) { recomputeHomeBudgetEnable(); });
    QObject::connect(&homeBudgetEnableProvider(), &StateNode::changed, [] { resetHomeBudgetRefresh(); });
    QObject::connect(&home_providers::homeTimeProvider(), &StateNode::changed, [] { resetHomeBudgetRefresh(); });
    // Comes last, so that the first settings already pass through the connections above.
    recomputeHomeBudgetEnable();
}

namespace home_budget_entry {

namespace home_budget_provider_impl {
int& lastRun() {
    static int run = 0;
    return run;
}
void show(int run, std::optional<BudgetSetV2> set) {
    // A load still waiting for the server as run 1 is dropped here once run 2 has started, so it
    // cannot overwrite the newer set.
    if (run != lastRun()) return;
    homeBudgetDataProvider().update([&](std::optional<BudgetSetV2>& v) { v = std::move(set); });
}
} // namespace home_budget_provider_impl

using namespace home_budget_provider_impl;

QCoro::Task<void> load() {
    const int run = ++lastRun();
    const BudgetEntrySettings settings = homeBudgetEnableProvider().value();
    if (settings.style == 0) {
        show(run, std::nullopt);
        co_return;
    }
    const DateFilter period = home_providers::homeTimeProvider().value();
    const Book book = BookManager::instance().currentBook();
    const HomeBudgetLoader::LoadOptions opts{.budgetSettingType = settings.type};
    // The home's list serves while it is the one a bill was applied to and no other reload came.
    const ::home_budget_provider_impl::HeldList& held = ::home_budget_provider_impl::heldList();
    const std::shared_ptr<const HomePageDataList> list =
        held.mark == homeBudgetRefreshProvider().value() ? held.list.lock() : nullptr;
    const bool current = list && home_providers::homeDataProvider().isAlive() &&
                         home_providers::homeDataProvider().get()->value() == list;
    HomeBudgetLoader::LoadOptions local = opts;
    // Only this immediate read gets the list. The one after the server's answer uses opts without
    // it, since the bills may have changed during the wait.
    if (current) local.homeList = list.get();
    show(run, HomeBudgetLoader::loadFromDB(period, book, local));
    if (!AccountManager::instance().isLogin() || !HomeBudgetLoader::refreshDue(book, period)) co_return;
    std::optional<BudgetSetV2> remote = co_await HomeBudgetLoader::loadFromAPI(period, book, opts);
    if (remote) show(run, std::move(remote));
}

} // namespace home_budget_entry
