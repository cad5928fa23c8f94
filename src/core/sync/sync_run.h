#pragma once

#include <QtCore/QString>

// Who a run works for and under which reset. A run that is no longer current (the user signed
// out or switched, or the sync state was reset) still stores what it received but saves no
// sync times.
struct SyncRun {
    QString userId;
    quint64 resetCount = 0;

    static SyncRun current();
    bool isCurrent() const;
};

quint64 syncResetCount();
void bumpSyncResetCount();
