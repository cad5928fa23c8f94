/*
 * Adds hover, keyboard, focus and an on/off switch for pressing to Qt's abstract button. The event
 * handlers keep the flags and ask for repaints; state() derives the current state from them, and
 * painting lays the shade, the text and then the ring over each other. With pressing off, the
 * mouse and key handlers bypass the button logic so that the events can reach the parent.
 */
#include "ui/widget/button/pressable_widget.h"

#include "ui/theme/app_theme.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace pressable_impl {
constexpr double kHoverAlpha = 0.04, kPressedAlpha = 0.10;
}

PressableWidget::PressableWidget(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

PressableWidget::State PressableWidget::state() const {
    // The order sets the priority: a disabled or unpressable widget is idle even under the mouse,
    // and a press wins over hover.
    if (!isEnabled() || !_pressable) return State::Idle;
    if (isDown()) return State::Pressed;
    return _hovered ? State::Hovered : State::Idle;
}

QColor PressableWidget::stateOverlay() const {
    QColor c = AppTheme::current().scheme.onSurface;
    switch (state()) {
    case State::Idle: return Qt::transparent;
    case State::Hovered: c.setAlphaF(float(pressable_impl::kHoverAlpha)); break;
    case State::Pressed: c.setAlphaF(float(pressable_impl::kPressedAlpha)); break;
    }
    return c;
}

void PressableWidget::setRing(const Ring& ring) {
    _ring = ring;
    update();
}

void PressableWidget::setShadesState(bool on) {
    _shades = on;
    update();
}

void PressableWidget::setPressable(bool on) {
    _pressable = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Switching off in the middle of a press must release the button, or it would stay down with
    // no release handled to lift it. The widget remains enabled throughout.
    if (!on) setDown(false);
    update();
}

void PressableWidget::paintContent(QPainter& p) {
    if (_shades) {
        const QColor shade = stateOverlay();
        if (shade.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            // The shade uses the ring's inset and shape, so both follow the same outline.
            const QRectF r = QRectF(rect()).marginsRemoved(_ring.inset);
            if (_ring.ellipse)
                p.drawEllipse(r);
            else
                p.drawRoundedRect(r, _ring.radius, _ring.radius);
        }
    }
    if (!text().isEmpty()) {
        p.setPen(AppTheme::current().scheme.onSurface);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}

void PressableWidget::paintFocusRing(QPainter& p) const {
    if (!hasFocus()) return;
    const QRectF r = QRectF(rect()).marginsRemoved(_ring.inset);
    if (_ring.ellipse)
        rowpaint::focusRingEllipse(p, r, _ring.style);
    else
        rowpaint::focusRing(p, r, _ring.radius, _ring.style);
}

void PressableWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintContent(p);
    paintFocusRing(p);
}

void PressableWidget::keyPressEvent(QKeyEvent* e) {
    // QWidget's handler is called directly, since the one in QAbstractButton would still react to
    // Space. The release handler needs the same bypass.
    if (!_pressable) return QWidget::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Holding the key down clicks once: auto-repeated presses are skipped but still accepted,
        // so they do not travel on to the parent.
        if (isEnabled() && !e->isAutoRepeat()) click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void PressableWidget::keyReleaseEvent(QKeyEvent* e) {
    if (!_pressable) return QWidget::keyReleaseEvent(e);
    QAbstractButton::keyReleaseEvent(e);
}

void PressableWidget::mousePressEvent(QMouseEvent* e) {
    if (!_pressable) return e->ignore();
    QAbstractButton::mousePressEvent(e);
}

void PressableWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!_pressable) return e->ignore();
    QAbstractButton::mouseMoveEvent(e);
}

void PressableWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!_pressable) return e->ignore();
    // The point is set before the base handler because clicked() is emitted inside that call, and
    // it is cleared right after so that a later click by key finds it empty.
    _clickPoint = e->position().toPoint();
    const QPointer<PressableWidget> self(this); // the click may close what holds it
    QAbstractButton::mouseReleaseEvent(e);
    if (self) _clickPoint.reset();
}

void PressableWidget::focusInEvent(QFocusEvent* e) {
    QAbstractButton::focusInEvent(e);
    update();
}

void PressableWidget::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    update();
}

void PressableWidget::enterEvent(QEnterEvent* e) {
    _hovered = true;
    QAbstractButton::enterEvent(e);
    update();
}

void PressableWidget::leaveEvent(QEvent* e) {
    // The flag changes before the repaint is requested, since state() reads it while painting.
    _hovered = false;
    QAbstractButton::leaveEvent(e);
    update();
}
