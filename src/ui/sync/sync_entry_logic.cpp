/*
 * Decides from the sync state and times in whole seconds whether the entry card shows, what its
 * line says and whether a tap counts.
 */
#include "ui/sync/sync_entry_logic.h"

#include "generated/s.h"

namespace sync_entry_logic {

bool isShown(qint64 lastPullTimeInSec) { return lastPullTimeInSec <= 0; }

QString lineText(const SyncState& state) {
    if (!state.syncing) return QStringLiteral("点击开始同步");
    if (state.count < 1) return S::of().sync_ing() + QStringLiteral("...");
    return S::of().sync_ing() + QStringLiteral("(") + QString::number(state.count) + QStringLiteral(")...");
}

// The comparison is strict: after a pull at 100, a tap at 102 is refused and one at 103 passes.
bool tapMayStart(qint64 nowInSec, qint64 lastPullTimeInSec) { return nowInSec - lastPullTimeInSec > 2; }

} // namespace sync_entry_logic
