#pragma once

#include <QtCore/QString>

// When something last happened, kept in the settings store as milliseconds since the epoch.
namespace functions {

struct GateOptions {
    bool userKV = true; // per-user key; false: a system key shared by all users
};
// Stores the current time in milliseconds under the key.
void recordExpire(const QString& key, const GateOptions& o = {});
// Forgets the stored time: the key counts as expired again.
void clearExpire(const QString& key, const GateOptions& o = {});
// True when the key was never stored, or more than intervalMs have passed since the stored time.
bool isExpired(const QString& key, qint64 intervalMs, const GateOptions& o = {});

} // namespace functions
