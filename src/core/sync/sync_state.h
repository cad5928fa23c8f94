#pragma once

#include "utils/state/state.h"

// What screens watch of synchronisation: whether a run is going on and how many bills the bill
// pull has received so far in it.
struct SyncState {
    bool syncing = false;
    int count = 0;
    bool operator==(const SyncState& o) const { return syncing == o.syncing && count == o.count; }
};

StateProvider<SyncState>& syncStateProvider();

// Sets the state to (syncing, 0).
void refreshSyncStatus(bool syncing);
