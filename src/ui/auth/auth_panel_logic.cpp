/*
 * Decides what the lock page shows and runs its two checks, without any widgets. Four taps on the
 * PIN pad start a coroutine that has the code compared on a worker, and the outcome comes back
 * through checked(), which either ends the entry or empties it. The view gets a count of marks and
 * the error flag, not the digits. The biometric check is a separate coroutine that keeps no state,
 * and signing out also drops the lock type.
 */
#include "ui/auth/auth_panel_logic.h"

#include "core/account_manager.h"
#include "core/local_auth.h"
#include "generated/s.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

LockContent LocalAuthPageLogic::content() {
    return contentFor(LocalAuthKit::securityType(), LocalAuthKit::lockOffersSignOutOnly());
}

// pinUnreadable matters just for the two types with a PIN: PIN plus biometrics with an unreadable
// record gives SignOutOnly, while the pure biometric type gives Bio either way.
LockContent LocalAuthPageLogic::contentFor(int type, bool pinUnreadable) {
    switch (type) {
    case LocalAuthKit::Security_Protect_BIO: return LockContent::Bio;
    case LocalAuthKit::Security_Protect_PIN: return pinUnreadable ? LockContent::SignOutOnly : LockContent::Code;
    case LocalAuthKit::Security_Protect_PIN_BIO:
        return pinUnreadable ? LockContent::SignOutOnly : LockContent::CodeWithBio;
    default: return LockContent::None;
    }
}

AuthPanelCodeLogic::AuthPanelCodeLogic(IAuthPanelCodeView* view, QString record, std::function<void(bool)> callback)
    : _view(view), _record(std::move(record)), _callback(std::move(callback)) {}

void AuthPanelCodeLogic::onTapNumber(int digit) {
    if (_finished || _checking || digit < 0 || digit > 9) return;
    if (_entered.size() >= kDigits) return;
    _entered.append(QChar(u'0' + digit));
    render();
    if (_entered.size() < kDigits) return;
    // Set before the coroutine starts, because it runs at once up to its first suspension; set
    // afterwards, it could overwrite the reset in checked() and block the pad.
    _checking = true;
    detach(check(_alive, this, _record, _entered), QStringLiteral("lock PIN check"));
}

// Static, with its arguments held by value, so the pad may be destroyed during the wait; self is
// touched only after the alive token proves the pad still exists.
QCoro::Task<void> AuthPanelCodeLogic::check(std::weak_ptr<int> alive, AuthPanelCodeLogic* self, QString record,
                                            QString digits) {
    const bool match = co_await LocalAuthKit::matchesSecurityCodeOnWorker(std::move(record), std::move(digits));
    if (alive.expired()) co_return;
    self->checked(match);
}

void AuthPanelCodeLogic::checked(bool match) {
    _checking = false;
    if (match) {
        // Further keys are ignored until the page goes; the marks stay filled.
        _finished = true;
        if (_callback) _callback(true);
        return;
    }
    _entered.fill(u'0');
    _entered.clear();
    _error = true;
    render();
}

void AuthPanelCodeLogic::onDelete() {
    if (_finished || _checking || _entered.isEmpty()) return;
    _entered.chop(1);
    render();
}

bool AuthPanelCodeLogic::onKeyPressed(int key, const QString& label) {
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        onDelete();
        return true;
    }
    bool ok = false;
    const int value = label.trimmed().toInt(&ok);
    // The length test rejects labels such as "07", which toInt() would turn into 7.
    if (!ok || value < 0 || value > 9 || label.trimmed().size() != 1) {
        // Only the key's code goes to the log: a label may be a typed character.
        qCDebug(lcUi) << "lock keypad: key without a digit ignored, code" << key;
        return false;
    }
    onTapNumber(value);
    return true;
}

void AuthPanelCodeLogic::render() {
    if (_view) _view->showEntry(filled(), _error);
}

QCoro::Task<void> AuthBioCheck::checkBioAuth(Place place, std::function<void(bool)> callback) {
    const Qt::Alignment gravity =
        place == Place::BioPanel ? (Qt::AlignTop | Qt::AlignHCenter) : (Qt::AlignBottom | Qt::AlignHCenter);
    const int result = co_await LocalAuthKit::showBioAuth(gravity);
    // Results other than 1 and -1 show no toast but still report false.
    if (result == -1) functions::toast(S::of().bio_verify_failed(), {.gravity = gravity});
    if (callback) callback(result == 1);
}

void LocalAuthErrorLogic::clearAndLogOut() {
    LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
    AccountManager::instance().onLogout();
}
