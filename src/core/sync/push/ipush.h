#pragma once

#include "core/sync/sync_run.h"

namespace QCoro {
template <typename T>
class Task;
}

class IPush {
public:
    virtual ~IPush() = default;
    // The number of records sent in accepted batches.
    virtual QCoro::Task<int> start(bool force, SyncRun run) = 0;
    virtual void stop() = 0;
};
