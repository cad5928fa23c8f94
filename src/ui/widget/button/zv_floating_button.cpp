/*
 * Paints a round button and fades it through an opacity effect on the widget. setShownAnimated()
 * records the target in _shown and runs the one shared animation towards it; the finished handler
 * reads that target to decide whether the widget is hidden.
 */
#include "ui/widget/button/zv_floating_button.h"

#include "ui/icons/icon_set.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace zv_floating_button_impl {
constexpr int kSmall = 40;
constexpr int kNormal = 56;
} // namespace zv_floating_button_impl

ZVFloatingButton::ZVFloatingButton(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(_o.tooltip);
    setAccessibleName(_o.tooltip);
    _effect = new QGraphicsOpacityEffect(this);
    _effect->setOpacity(1.0);
    setGraphicsEffect(_effect);
    _fade = new QPropertyAnimation(_effect, "opacity", this);
    connect(_fade, &QPropertyAnimation::finished, this, [this] {
        // The handler serves fades in both directions, so it hides the widget only when the target
        // is still hidden.
        if (!_shown) hide();
    });
    AppTheme::watch(this, [this] { update(); });
}

void ZVFloatingButton::setShownAnimated(bool shown, int durationMs) {
    // With the target unchanged and no fade running, the end state is simply applied again without
    // an animation.
    if (shown == _shown && _fade->state() != QAbstractAnimation::Running) {
        setVisible(shown);
        _effect->setOpacity(shown ? 1.0 : 0.0);
        return;
    }
    _shown = shown;
    // The widget must be visible before a fade in, or none of its steps would be seen.
    if (shown) show();
    _fade->stop();
    _fade->setDuration(std::max(1, durationMs));
    // Starting from the current opacity avoids a jump when a fade is reversed: turned round at
    // 0.4, it runs from 0.4 to 1.0.
    _fade->setStartValue(_effect->opacity());
    _fade->setEndValue(shown ? 1.0 : 0.0);
    kit::startAnimation(_fade);
}

QSize ZVFloatingButton::sizeHint() const {
    const int s = _o.small ? zv_floating_button_impl::kSmall : zv_floating_button_impl::kNormal;
    return {s, s};
}

void ZVFloatingButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side for the smoothed edge, so a widget 56 across holds a
    // disc of 54.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? t.scheme.secondary.darker(110) : t.scheme.secondary);
    p.drawEllipse(r);
    const double g = _o.glyphSize;
    IconSet::paint(p, QRectF(r.center().x() - g / 2, r.center().y() - g / 2, g, g), _o.glyph,
                   AppTheme::color(ColorRole::OnAccent));
    if (hasFocus()) rowpaint::focusRingEllipse(p, QRectF(rect()), {.color = t.scheme.onSecondary});
}
