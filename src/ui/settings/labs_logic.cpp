#include "ui/settings/labs_logic.h"

#include "core/account_manager.h"
#include "core/bills/ledger.h"
#include "core/server_host_config.h"
#include "core/sync/data_syncer_v2.h"
#include "utils/crash/detach.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QCoroTask>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

namespace labs_tools {

StateProvider<bool>& fpsEnabledProvider() {
    static auto* p = new StateProvider<bool>(KV::getSysInt(QString::fromLatin1(kFpsKey)).value_or(0) == 1);
    return *p;
}

bool toggleFps() {
    const bool on = !fpsEnabledProvider().value();
    KV::saveSysInt(QString::fromLatin1(kFpsKey), on ? 1 : 0);
    fpsEnabledProvider().set(on);
    return on;
}

QString selectedRouteLabel() {
    const QString chosen = ServerHostConfig::getSelectHost();
    for (const Host& h : ServerHostConfig::getSelectHostList())
        if (h.address == chosen) return h.label;
    return {};
}

ResetCheck checkReset() {
    if (dataSyncerV2().syncing()) return ResetCheck::Busy;
    if (!gateOpen(gates::resetSync)) return ResetCheck::TooQuick;
    return ResetCheck::Ask;
}

QCoro::Task<qint64> confirmReset(std::function<void()> startSync) {
    gateStamp(gates::resetSync);
    const QString uid = AccountManager::instance().getLoginUserId();
    qint64 total = 0;
    for (;;) {
        // The pull times go before each chunk, saved to disk, and a pull still running saves none:
        // a reset cut short after any chunk leaves a full pull due, which brings every deleted
        // bill back, even when a pull ran between two chunks.
        if (!dataSyncerV2().reset()) throw std::runtime_error("sync reset: the pull times could not be forgotten");
        // Synced rows only, no account moves: the pull that follows brings them and the server's
        // accounts back.
        qint64 n = 0;
        ledger::Write().dropSyncedChunk(uid, kResetChunk, &n).push(false).commit();
        total += n;
        if (n < kResetChunk) break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    if (startSync)
        startSync();
    else
        detach(dataSyncerV2().startSync(), QStringLiteral("sync after reset"));
    co_return total;
}

} // namespace labs_tools
