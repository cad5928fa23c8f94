#pragma once

#include "utils/state/state.h"

class LocalWrites;

// The three counters through which tag screens tell each other to reload. Each lives while a
// screen watches it; a bump adds 1, and a watcher reloads on every change.
namespace tag_refresh {

using Counter = StateProvider<int>;

AutoDisposeProvider<Counter>& refreshTagListProvider();
AutoDisposeProvider<Counter>& refreshArchiveTagProvider();
AutoDisposeProvider<Counter>& refreshTagsSelectProvider();

// Adds 1 to a counter that is watched; nothing when nobody watches it.
void bump(AutoDisposeProvider<Counter>& provider);
// Bumps the tag list, the archived list and the chooser, in this order. Callers call it after a
// local write of tags, so it also counts those writes.
void refreshAll();
// Counts every refreshAll: a full list fetched across one predates a local write and must not
// replace the stored tags.
const LocalWrites& localWrites();

} // namespace tag_refresh
