/*
 * Ties a sync run to the signed-in user and to a reset counter kept for the whole process; bumping
 * the counter makes the runs taken before it stale.
 */
#include "core/sync/sync_run.h"

#include "core/account_manager.h"

namespace sync_run_impl {
quint64 g_resetCount = 0;
} // namespace sync_run_impl

quint64 syncResetCount() { return sync_run_impl::g_resetCount; }
void bumpSyncResetCount() { ++sync_run_impl::g_resetCount; }

SyncRun SyncRun::current() { return SyncRun{accountManager().getLoginUserId(), syncResetCount()}; }

bool SyncRun::isCurrent() const {
    return !userId.isEmpty() && userId == accountManager().getLoginUserId() && resetCount == syncResetCount();
}
