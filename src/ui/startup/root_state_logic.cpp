/*
 * Decides when the lock is due and when the bill entry opens by itself. The last inactive time
 * goes to needAuth, and rebuildRequested tells the view to ask again. Start-up without a lock, or
 * a successful unlock, leads to the delayed quick open.
 */
#include "ui/startup/root_state_logic.h"

#include "core/local_auth.h"
#include "utils/clock.h"
#include "utils/kv.h"

#include <QtCore/QTimer>

RootStateLogic::RootStateLogic(Deps deps, QObject* parent) : QObject(parent), _deps(std::move(deps)) {
    if (!_deps.lockNotSet) _deps.lockNotSet = [] { return LocalAuthKit::isNotSet(); };
    if (!_deps.needAuth) _deps.needAuth = [](qint64 t) { return LocalAuthKit::needAuth(t); };
    if (!_deps.isQuickOpen) _deps.isQuickOpen = [] { return KV::getUserBool(QStringLiteral("isQuickOpen")); };
}

void RootStateLogic::start() {
    if (_deps.lockNotSet()) loadQuickOpen();
}

bool RootStateLogic::shouldShowLock() const { return !_deps.lockNotSet() && _deps.needAuth(_lastInactiveMs); }

void RootStateLogic::onAuthFinished(bool success) {
    // Set before the signal, because listeners call shouldShowLock(), which reads it. A failure
    // puts back the initial -1.
    _lastInactiveMs = success ? Clock::nowMs() : -1;
    emit rebuildRequested();
    if (success) loadQuickOpen();
}

void RootStateLogic::onInactive() { _lastInactiveMs = Clock::nowMs(); }

void RootStateLogic::onResumed() {
    if (_deps.needAuth(_lastInactiveMs)) emit rebuildRequested();
}

void RootStateLogic::setUrlFlag() { _urlFlag = true; }

void RootStateLogic::loadQuickOpen() {
    if (!_deps.isQuickOpen()) return;
    QPointer<RootStateLogic> self(this);
    QTimer::singleShot(kQuickOpenDelayMs, this, [self] {
        if (!self) return;
        // The flag is used up here: a link arriving within the 250 ms delay cancels this one
        // opening.
        if (self->_urlFlag) {
            self->_urlFlag = false;
            return;
        }
        if (self->_deps.openBillEntry) self->_deps.openBillEntry();
    });
}
