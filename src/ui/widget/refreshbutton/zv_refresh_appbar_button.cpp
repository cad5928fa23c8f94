/*
 * Puts a fixed-size, round refresh button into an app bar. The base class holds the busy flag and
 * the tap rule; this class adds the look, a painted icon that gives way to a child spinner. A
 * click goes to callbackOnClick, while a change of the busy flag comes back through
 * refreshStateChanged.
 */
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"

#include "generated/s.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/activity_indicator.h"

#include <QtGui/QPainter>

namespace zv_refresh_appbar_button_impl {
constexpr int kButton = 48; // the bar's icon button
constexpr int kIcon = metrics::size::iconLarge;
constexpr int kSpinnerBox = 20;
} // namespace zv_refresh_appbar_button_impl

ZVRefreshAppBarButton::ZVRefreshAppBarButton(Options o, QWidget* parent)
    : ZVRefreshButtonStateBase(std::move(o), parent) {
    using namespace zv_refresh_appbar_button_impl;
    setObjectName(QStringLiteral("refreshAppBarButton"));
    setToolTip(S::of().common_refresh());
    setAccessibleName(S::of().common_refresh());
    setFixedSize(sizeHint());
    setRing({.ellipse = true, .inset = QMarginsF(3, 3, 3, 3)});
    _spinner = new ActivityIndicator(kSpinnerBox / 2 - 2, this);
    // Centred by the spinner's own measured size, so it shares its middle with the painted icon.
    _spinner->move((kButton - _spinner->width()) / 2, (kButton - _spinner->height()) / 2);
    _spinner->hide();
    connect(this, &QAbstractButton::clicked, this, &ZVRefreshButtonStateBase::callbackOnClick);
    AppTheme::watch(this, [this] {
        _spinner->setColor(AppTheme::current().scheme.onPrimary);
        update();
    });
}

QSize ZVRefreshAppBarButton::sizeHint() const {
    using namespace zv_refresh_appbar_button_impl;
    return {kButton, kButton};
}

// Runs after the base has stored the new flag, so refreshing() already gives the new state.
void ZVRefreshAppBarButton::refreshStateChanged() { _spinner->setVisible(refreshing()); }

void ZVRefreshAppBarButton::paintEvent(QPaintEvent*) {
    using namespace zv_refresh_appbar_button_impl;
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF icon((width() - kIcon) / 2.0, (height() - kIcon) / 2.0, kIcon, kIcon);
    // Draws nothing while busy, but the focus ring below is still painted, so keyboard focus stays
    // visible beside the spinner.
    buildContent(p, icon, t.scheme.onPrimary);
    paintFocusRing(p);
}
