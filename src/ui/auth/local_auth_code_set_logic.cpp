/*
 * Collects a PIN in two entries of four digits and hands it over once both agree. Keys go to the
 * first entry until it is full, then to the second, and the view is redrawn from the step, the
 * count and the error flag. Storing is a separate static step for the caller to run with the
 * finished PIN.
 */
#include "ui/auth/local_auth_code_set_logic.h"

#include "core/local_auth.h"
#include "generated/s.h"
#include "utils/ui_hooks.h"

namespace local_auth_code_set_logic_impl {

// Digits do not outlive the set-up in this object.
void wipe(QString& s) {
    s.fill(u'0');
    s.clear();
}

} // namespace local_auth_code_set_logic_impl

LocalAuthCodeSetLogic::LocalAuthCodeSetLogic(ILocalAuthCodeSetView* view,
                                             std::function<void(const QString&)> onCompleted)
    : _view(view), _onCompleted(std::move(onCompleted)) {}

LocalAuthCodeSetLogic::~LocalAuthCodeSetLogic() {
    local_auth_code_set_logic_impl::wipe(_first);
    local_auth_code_set_logic_impl::wipe(_second);
}

void LocalAuthCodeSetLogic::onKey(const QString& digit) {
    if (_completed) return;
    if (digit.size() != 1 || digit.at(0) < u'0' || digit.at(0) > u'9') return;
    if (_step == 1) {
        if (_first.size() >= kDigits) return;
        _first.append(digit);
        // From here filled() counts the second entry, so the render after the fourth digit shows
        // step 2 with 0 marks.
        if (_first.size() == kDigits) _step = 2;
        render();
        return;
    }
    if (_second.size() >= kDigits) return;
    _second.append(digit);
    if (_second.size() < kDigits) {
        render();
        return;
    }
    if (_second == _first) {
        _completed = true;
        // The callback may lead to this object's destruction, so it gets a local copy and no
        // member is used after it.
        const QString pin = _first;
        local_auth_code_set_logic_impl::wipe(_second);
        if (_onCompleted) _onCompleted(pin);
        return;
    }
    local_auth_code_set_logic_impl::wipe(_second);
    _error = true;
    render();
}

void LocalAuthCodeSetLogic::render() {
    if (_view) _view->showStep(_step, filled(), _error);
}

bool LocalAuthCodeSetLogic::storeChosenPin(const QString& pin) {
    const int type = LocalAuthKit::securityType() == LocalAuthKit::Security_Protect_BIO
                         ? LocalAuthKit::Security_Protect_PIN_BIO
                         : LocalAuthKit::Security_Protect_PIN;
    // A refused save returns before the toast, which therefore appears only after a successful
    // one.
    if (!LocalAuthKit::saveSecurityType(type, pin)) return false;
    functions::toast(S::of().security_protect_opened());
    return true;
}
