/*
 * Holds three providers and a count of local writes as function statics, created on first use and
 * shared by all callers. refreshAll counts before it bumps, so a watcher reacting to a bump finds
 * the write already counted.
 */
#include "ui/parts/tags/tag_refresh_provider.h"

#include "core/local_writes.h"

namespace tag_refresh {

namespace tag_refresh_provider_impl {
// A counter starts at 0 whenever it is made, so only a change of its value means something, not
// the number itself.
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
    // Returns before get(), so no counter is requested when none is alive.
    if (!provider.isAlive()) return;
    const auto p = provider.get();
    p->set(p->value() + 1);
}

namespace tag_refresh_provider_impl {
LocalWrites& writes() {
    static LocalWrites w;
    return w;
}
} // namespace tag_refresh_provider_impl

const LocalWrites& localWrites() { return tag_refresh_provider_impl::writes(); }

void refreshAll() {
    tag_refresh_provider_impl::writes().count();
    bump(refreshTagListProvider());
    bump(refreshArchiveTagProvider());
    bump(refreshTagsSelectProvider());
}

} // namespace tag_refresh
