/*
 * Holds two families of counters, one for edits and one for deposits, each created on first use
 * and shared by its callers. Raising a counter wakes the pages watching that plan id.
 */
#include "ui/savingplan/details/saving_detail_provider.h"

namespace saving_detail_refresh {

namespace saving_detail_provider_impl {

void bump(StateFamily<QString, Counter>& family, const QString& planid) {
    // Without a watcher there is no one to tell; a detail page opened later loads its data on
    // start.
    if (!family.isAlive(planid)) return;
    const auto p = family.get(planid);
    p->set(p->value() + 1);
}

} // namespace saving_detail_provider_impl

StateFamily<QString, Counter>& refreshSavingDetailProvider() {
    static StateFamily<QString, Counter> f([](const QString&) { return std::make_shared<Counter>(0); });
    return f;
}

StateFamily<QString, Counter>& savingDepositProvider() {
    static StateFamily<QString, Counter> f([](const QString&) { return std::make_shared<Counter>(0); });
    return f;
}

void bumpDetail(const QString& planid) { saving_detail_provider_impl::bump(refreshSavingDetailProvider(), planid); }

void bumpDeposit(const QString& planid) { saving_detail_provider_impl::bump(savingDepositProvider(), planid); }

} // namespace saving_detail_refresh
