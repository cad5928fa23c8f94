/*
 * Shares one counter whose change tells its watchers to load the saving plans again.
 */
#include "ui/savingplan/home/saving_plan_home_provider.h"

namespace saving_home_refresh {

AutoDisposeProvider<Counter>& refreshSavingHomeProvider() {
    static AutoDisposeProvider<Counter> p([] { return std::make_shared<Counter>(0); });
    return p;
}

void bump() {
    auto& provider = refreshSavingHomeProvider();
    // Without a live provider there is no watcher to tell.
    if (!provider.isAlive()) return;
    const auto p = provider.get();
    p->set(p->value() + 1);
}

} // namespace saving_home_refresh
