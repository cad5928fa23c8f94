/*
 * Declares the interface of a pull that is started for one run and can be stopped.
 */
#pragma once

#include "core/sync/pull/pull_result.h"
#include "core/sync/sync_run.h"

namespace QCoro {
template <typename T>
class Task;
}

class IPull {
public:
    virtual ~IPull() = default;
    virtual QCoro::Task<PullResult> start(SyncRun run) = 0;
    virtual void stop() = 0;
};
