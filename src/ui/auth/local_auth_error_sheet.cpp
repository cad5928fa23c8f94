/*
 * Builds the panel that offers signing out when the lock cannot be passed, either as a sheet with
 * a close button or as a fixed part of the lock page. The sign-out button runs the shared logic
 * that clears the lock type and logs out, then closes the sheet if there is one. Whether _close
 * exists tells the two uses apart after construction.
 */
#include "ui/auth/local_auth_error_sheet.h"

#include "generated/s.h"
#include "ui/auth/auth_panel_logic.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/auth/pin_code_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/tipssheet/tips_sheet_frame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

LocalAuthErrorSheet::LocalAuthErrorSheet(bool withClose, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("localAuthErrorSheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, metrics::space::xl, 0, metrics::space::l);
    col->setSpacing(metrics::space::l);
    col->addWidget(buildAuthAsset(QStringLiteral("assets/guide/error.svg"), 120), 0, Qt::AlignHCenter);
    auto* guide = new QLabel(S::of().auth_failed_guide());
    guide->setObjectName(QStringLiteral("authFailedGuide"));
    guide->setWordWrap(true);
    guide->setAlignment(Qt::AlignCenter);
    guide->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    col->addWidget(guide);
    _logout = buildSimpleSheetConfirmButtonWidget(S::of().logout(), [this] { _clearAndLogOut(); });
    _logout->setObjectName(QStringLiteral("sheetConfirm"));
    _logout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(_logout);
    if (withClose) {
        // Built with an empty action; the closing is connected to clicked below, with this widget
        // as the context, so the connection ends with it.
        _close = buildSimpleSheetConfirmButtonWidget(
            S::of().common_close(), {}, [] { return AppTheme::color(ColorRole::PlainButton); },
            [] { return colorOf(textformat::body); });
        _close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(_close, &QPushButton::clicked, this, [this] {
            if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
        });
        col->addWidget(_close);
    }
    col->addWidget(buildSafeAreaEmpty());
    bindText(guide, textformat::body);
}

void LocalAuthErrorSheet::open(const QWidget* context) {
    openSheet(context, [] { return new LocalAuthErrorSheet(true); });
}

void LocalAuthErrorSheet::_clearAndLogOut() {
    // Logging out may tear down the widgets around this sheet, so a guarded pointer is taken
    // before the call and tested first afterwards. Reading _close without that test could touch a
    // deleted object. A null _close means the panel lies on the lock page, where no route is to be
    // closed.
    QPointer<LocalAuthErrorSheet> self(this);
    LocalAuthErrorLogic::clearAndLogOut();
    if (!self || !_close) return;
    if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
}
