/*
 * Draws a chevron on a padded, rounded background and runs a callback when clicked. The painted
 * background comes from a stored colour instead of straight from the theme: a theme change starts
 * an animation that moves this colour to the new surface colour, and each step repaints. The
 * chevron and the hover tint are read from the theme at paint time, so they switch at once.
 */
#include "ui/widget/datepicker/month_switch_arrow_button.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/animation_utils.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace month_switch_arrow_button_impl {
constexpr int kPadH = metrics::space::s;
constexpr int kPadV = metrics::space::xs;
constexpr int kFadeMs = 200;
} // namespace month_switch_arrow_button_impl

MonthSwitchArrowButton::MonthSwitchArrowButton(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover tint in paintEvent()
    // relies on.
    setAttribute(Qt::WA_Hover);
    const QString name = _o.left ? S::of().a11y_previous() : S::of().a11y_next();
    setAccessibleName(name);
    setToolTip(name);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_o.onTap) _o.onTap();
    });
    // Set before the theme watcher is registered, as the watcher compares the new colour with it.
    _fill = AppTheme::current().scheme.surface;
    _fade = new QVariantAnimation(this);
    _fade->setDuration(month_switch_arrow_button_impl::kFadeMs);
    _fade->setEasingCurve(easeInOutCurve());
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _fill = v.value<QColor>();
        update();
    });
    AppTheme::watch(this, [this] {
        const QColor to = AppTheme::current().scheme.surface;
        // With the background unchanged there is nothing to fade, but the chevron colour may
        // differ, so a repaint is still needed.
        if (to == _fill) return update();
        _fade->stop();
        // Starts from the colour on screen, so a theme change halfway through a fade carries on
        // from the blended colour without a jump.
        _fade->setStartValue(_fill);
        _fade->setEndValue(to);
        kit::startAnimation(_fade);
    });
}

QString MonthSwitchArrowButton::glyph() const {
    return _o.left ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
}

QColor MonthSwitchArrowButton::arrowColor() const {
    const ThemeData& t = AppTheme::current();
    return isEnabled() ? t.bodyLarge.color : t.disabledColor;
}

QSize MonthSwitchArrowButton::sizeHint() const {
    using namespace month_switch_arrow_button_impl;
    return {metrics::size::icon + 2 * kPadH, metrics::size::icon + 2 * kPadV};
}

void MonthSwitchArrowButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const RoundCorners corners = buildRoundCorner();
    BoxDecoration{.color = _fill, .corners = corners}.paint(p, QRectF(rect()));
    // The tint lies over the background and under the chevron. Pressed wins over hovered: 0.2
    // opacity against 0.08.
    if (isDown() || underMouse()) {
        QColor ink = t.hintColor;
        ink.setAlphaF(isDown() ? 0.2 : 0.08);
        BoxDecoration{.color = ink, .corners = corners}.paint(p, QRectF(rect()));
    }
    const double s = metrics::size::icon;
    IconSet::paint(p, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s), glyph(), arrowColor());
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::m - 1);
}
