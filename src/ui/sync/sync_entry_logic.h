#pragma once

#include "core/sync/sync_state.h"

#include <QtCore/QString>

// What the sync entry card shows: nothing once a pull time is stored; otherwise the invitation,
// or the progress of the run with the number of bills received so far.
namespace sync_entry_logic {

bool isShown(qint64 lastPullTimeInSec);
QString lineText(const SyncState& state);
// A tap starts a run only more than 2 s after the last pull time.
bool tapMayStart(qint64 nowInSec, qint64 lastPullTimeInSec);

} // namespace sync_entry_logic
