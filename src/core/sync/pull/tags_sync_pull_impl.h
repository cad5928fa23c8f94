#pragma once

#include "core/sync/pull/base_sync_pull.h"

struct TagsSyncResult;

// The tag pull: one request for the tags changed or deleted since "tags_sync_time" (local
// milliseconds, taken just before the last successful request was sent).
class TagsSyncPullImpl : public BaseSyncPull {
public:
    static inline const char* const kTimeKey = "tags_sync_time";

    using BaseSyncPull::start;
    QCoro::Task<PullResult> start();
    QCoro::Task<PullResult> doSync(SyncRun run) override;
    // Deletions, then insert-or-replace of the updated tags, in one transaction.
    static bool saveSyncResult(const TagsSyncResult& result);

protected:
    const char* failureLogPrefix() const override { return "tag sync failed:"; }
};
