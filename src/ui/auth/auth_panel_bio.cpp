/*
 * Builds the lock's biometric panel and starts its checks. The first show event plans one check,
 * and the retry button starts further ones; both go through checkBioAuth(), which hands over the
 * callback given at construction. The other button opens the error sheet.
 */
#include "ui/auth/auth_panel_bio.h"

#include "core/crash/crash_catcher.h"
#include "generated/s.h"
#include "ui/auth/auth_panel_logic.h"
#include "ui/auth/local_auth_error_sheet.h"
#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

AuthPanelBio::AuthPanelBio(std::function<void(bool)> callback, QWidget* parent)
    : QWidget(parent), _callback(std::move(callback)) {
    setObjectName(QStringLiteral("authPanelBio"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::m);
    // This stretch and the equal one at the end keep the hint and the buttons in the vertical
    // middle.
    col->addStretch(1);
    auto* tips = new QLabel(S::of().auth_failed_tips());
    tips->setObjectName(QStringLiteral("authBioTips"));
    tips->setAlignment(Qt::AlignCenter);
    tips->setWordWrap(true);
    col->addWidget(tips);
    _retry = new QPushButton(S::of().auth_bio_retry());
    _retry->setObjectName(QStringLiteral("authBioRetry"));
    _failed = new QPushButton(S::of().auth_failed());
    _failed->setObjectName(QStringLiteral("authBioFailed"));
    for (QPushButton* b : {_retry, _failed}) {
        b->setFlat(true);
        b->setAutoDefault(true); // Enter presses it, as Space does
        b->setCursor(Qt::PointingHandCursor);
        col->addWidget(b, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    connect(_retry, &QPushButton::clicked, this, [this] { checkBioAuth(); });
    connect(_failed, &QPushButton::clicked, this, [this] { LocalAuthErrorSheet::open(this); });
    bindText(tips, textformat::body);
    for (QPushButton* b : {_retry, _failed})
        bindText(b, textformat::body.in(TextColor::Accent));
}

void AuthPanelBio::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A widget gets a show event each time it is shown again; the flag limits the automatic check
    // to the first.
    if (_started) return;
    _started = true;
    QPointer<AuthPanelBio> self(this);
    // Focus is taken once the event loop runs again, after the show event is finished. Both timers
    // do nothing if the panel has been hidden meanwhile.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible()) self->setFocus(Qt::OtherFocusReason);
    });
    QTimer::singleShot(AuthBioCheck::kAutoStartMs, this, [self] {
        if (self && self->isVisible()) self->checkBioAuth();
    });
}

void AuthPanelBio::checkBioAuth() {
    // The check is a coroutine that nobody here waits for, so the click or timer handler returns
    // at once.
    detach(AuthBioCheck::checkBioAuth(AuthBioCheck::Place::BioPanel, _callback),
           QStringLiteral("lock biometric check"));
}
