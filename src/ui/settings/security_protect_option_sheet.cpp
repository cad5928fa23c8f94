/*
 * Lets the user switch the PIN lock on or off, or drop the local lock altogether. LocalAuthKit
 * holds the type; the sheet keeps no copy and reads it again for each refresh and tap. Switching
 * off is stored at once, while switching on waits for the set-up behind settingsDoors().setPin,
 * which stores the PIN itself. The opener's callback follows a stored change.
 */
#include "ui/settings/security_protect_option_sheet.h"

#include "core/local_auth.h"
#include "generated/s.h"
#include "logic/doors/settings_doors.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

SecurityProtectOptionSheet::SecurityProtectOptionSheet(std::function<void()> onChanged, QWidget* parent)
    : BasePage(parent), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("securityProtectSheet"));
    // Comes before refresh(), which reads the security type from the kit.
    LocalAuthKit::init();
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::s);
    auto* title = themedLabel(s.security_protect_title(), textformat::title.withWeight(600), false);
    title->setObjectName(QStringLiteral("securityProtectTitle"));
    col->addWidget(title);
    col->addWidget(themedLabel(s.security_protect_by_both_hint(), textformat::bodySmall, true));
    col->addSpacing(metrics::space::s);
    // The switch and its row both lead to toggleCode(). The new switch value is ignored, because
    // the stored type decides what a tap does.
    _codeSwitch = new ExcludeSemanticsSwitch({.value = false, .onChanged = [this](bool) { toggleCode(); }});
    _code = new ZVListTile(
        {.title = s.security_protect_by_code(), .trailing = _codeSwitch, .shape = buildOptionBgTop(), .onTap = [this] {
             toggleCode();
         }});
    _code->setObjectName(QStringLiteral("securityCodeRow"));
    _code->setBottomLine(true);
    col->addWidget(_code);
    _none = new ZVListTile(
        {.title = s.security_protect_by_none(), .shape = buildOptionBgBottom(), .onTap = [this] { clearAuth(); }});
    _none->setObjectName(QStringLiteral("securityNoneRow"));
    _none->setAccessibleName(s.security_protect_by_none());
    col->addWidget(_none);
    col->addStretch(1);
    refresh();
    setFocusProxy(_code);
}

void SecurityProtectOptionSheet::refresh() {
    const int type = LocalAuthKit::securityType();
    // Biometrics alone leave the switch off: it stands for the PIN part of the type.
    const bool on = type == LocalAuthKit::Security_Protect_PIN || type == LocalAuthKit::Security_Protect_PIN_BIO;
    _codeSwitch->setValue(on);
    _code->setAccessibleName(semanticsSwitchLabel(S::of().security_protect_by_code(), on));
}

void SecurityProtectOptionSheet::changed() {
    refresh();
    if (_onChanged) _onChanged();
}

void SecurityProtectOptionSheet::toggleCode() {
    const int type = LocalAuthKit::securityType();
    if (type == LocalAuthKit::Security_Protect_PIN) {
        LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
        changed();
        return;
    }
    // Only the PIN part is taken away: PIN with biometrics becomes biometrics alone, not none.
    if (type == LocalAuthKit::Security_Protect_PIN_BIO) {
        LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_BIO);
        changed();
        return;
    }
    // Reached with no PIN in the type. _asking keeps a second tap from starting another set-up
    // while the first is open.
    if (_asking || !settingsDoors().setPin) return;
    _asking = true;
    QPointer<SecurityProtectOptionSheet> self(this);
    // The set-up stores the PIN (type 3 over biometrics, else 2) and shows the toast.
    auto ask = [](QPointer<SecurityProtectOptionSheet> self) -> QCoro::Task<void> {
        const bool stored = co_await settingsDoors().setPin(self);
        // The sheet may be gone when the set-up ends, and _asking must be reset only on a living
        // one. It is reset on a refusal too, so the user can try again.
        if (!self) co_return;
        self->_asking = false;
        if (stored) self->changed();
    };
    detach(ask(self), QStringLiteral("security pin"));
}

void SecurityProtectOptionSheet::clearAuth() {
    if (LocalAuthKit::securityType() != LocalAuthKit::Security_Protect_NONE) {
        LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
        refresh();
        functions::toast(S::of().security_protect_closed());
        // Copied to a local because closing the route may destroy the sheet and _onChanged with
        // it. The callback then runs after the close, on the copy.
        std::function<void()> after = _onChanged;
        if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
        if (after) after();
        return;
    }
    // With no lock set there is nothing to store, so the tap just closes the sheet, without toast
    // or callback.
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
