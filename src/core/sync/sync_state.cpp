/*
 * Holds the one sync state that screens watch, created on first use.
 */
#include "core/sync/sync_state.h"

StateProvider<SyncState>& syncStateProvider() {
    static StateProvider<SyncState>* p = new StateProvider<SyncState>(SyncState{});
    return *p;
}

void refreshSyncStatus(bool syncing) { syncStateProvider().set(SyncState{syncing, 0}); }
