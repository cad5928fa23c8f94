/*
 * Signals tag changes through three shared counters: refreshAll() adds one to each counter that is
 * alive and also keeps a running total of its own calls, which localWrites() reads.
 */
#include "ui/tags/tag_refresh_provider.h"

namespace tag_refresh {

namespace tag_refresh_provider_impl {
AutoDisposeProvider<Counter>::Factory counterFactory() {
    return [] { return std::make_shared<Counter>(0); };
}
} // namespace tag_refresh_provider_impl

AutoDisposeProvider<Counter>& refreshTagListProvider() {
    static AutoDisposeProvider<Counter> p(tag_refresh_provider_impl::counterFactory());
    return p;
}

AutoDisposeProvider<Counter>& refreshArchiveTagProvider() {
    static AutoDisposeProvider<Counter> p(tag_refresh_provider_impl::counterFactory());
    return p;
}

AutoDisposeProvider<Counter>& refreshTagsSelectProvider() {
    static AutoDisposeProvider<Counter> p(tag_refresh_provider_impl::counterFactory());
    return p;
}

void bump(AutoDisposeProvider<Counter>& provider) {
    // A counter that is not alive is left alone, so get() is not called on it merely to raise a
    // number.
    if (!provider.isAlive()) return;
    const auto p = provider.get();
    p->set(p->value() + 1);
}

namespace tag_refresh_provider_impl {
quint64& writeCount() {
    static quint64 n = 0;
    return n;
}
} // namespace tag_refresh_provider_impl

quint64 localWrites() { return tag_refresh_provider_impl::writeCount(); }

void refreshAll() {
    // Counted before the bumps and even when no counter is alive, so code that a bump sets off
    // already reads the new total.
    ++tag_refresh_provider_impl::writeCount();
    bump(refreshTagListProvider());
    bump(refreshArchiveTagProvider());
    bump(refreshTagsSelectProvider());
}

} // namespace tag_refresh
