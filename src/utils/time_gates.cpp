/*
 * Applies the time stamp functions to a refresh gate, adding the suffix to its key and choosing
 * the per-user or shared store from its perUser flag.
 */
#include "utils/time_gates.h"

#include "utils/app_helper.h"
#include "utils/kv.h"
#include "utils/time_stamps.h"

QString gateBaseKey(const RefreshGate& gate, const QString& suffix) { return QString::fromLatin1(gate.key) + suffix; }

QString gateKey(const RefreshGate& gate, const QString& suffix) {
    const QString base = gateBaseKey(gate, suffix);
    return gate.perUser ? KV::_getUserKey(base) : base;
}

qint64 gateInterval(const RefreshGate& gate) { return gate.interval(app_helper::isNetworkPeakPeriod()); }

bool gateOpen(const RefreshGate& gate, const QString& suffix) {
    return gateOpenWithin(gate, gateInterval(gate), suffix);
}

bool gateOpenWithin(const RefreshGate& gate, qint64 intervalMs, const QString& suffix) {
    // Passes the unconverted base key, since userKV already selects the store. gateStamp and
    // gateClear must pass the same pair, or they would change a different entry.
    return functions::isExpired(gateBaseKey(gate, suffix), intervalMs, {.userKV = gate.perUser});
}

void gateStamp(const RefreshGate& gate, const QString& suffix) {
    functions::recordExpire(gateBaseKey(gate, suffix), {.userKV = gate.perUser});
}

void gateClear(const RefreshGate& gate, const QString& suffix) {
    functions::clearExpire(gateBaseKey(gate, suffix), {.userKV = gate.perUser});
}
