/*
 * Keeps the time of an event under a key and tells whether an interval has passed since, in the
 * user's store or the shared one.
 */
#include "utils/time_stamps.h"

#include "utils/clock.h"
#include "utils/kv.h"

namespace functions {

void recordExpire(const QString& key, const GateOptions& o) {
    const qint64 now = Clock::nowMs();
    if (o.userKV)
        KV::saveUserInt(key, now);
    else
        KV::_setInt(key, now);
}

void clearExpire(const QString& key, const GateOptions& o) {
    if (o.userKV)
        KV::removeUser(key);
    else
        KV::_remove(key);
}

bool isExpired(const QString& key, qint64 intervalMs, const GateOptions& o) {
    const std::optional<qint64> stored = o.userKV ? KV::getUserInt(key) : KV::getSysInt(key);
    if (!stored) return true;
    // Strictly greater: with an interval of 60000, exactly 60000 ms later is still closed.
    return Clock::nowMs() - *stored > intervalMs;
}

} // namespace functions
