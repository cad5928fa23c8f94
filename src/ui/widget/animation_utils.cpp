/*
 * Turns a controller's run between 0 and 1 into a sliding child widget. Each controller change
 * makes OffsetAnimation emit a freshly eased offset, and SlideTransition then sets its child's
 * geometry from it. The links to the controller and the animation are guarded pointers, so either
 * may be destroyed before its user.
 */
#include "ui/widget/animation_utils.h"

#include <QtCore/QVariantAnimation>

QEasingCurve easeInOutCurve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return c;
}

QVariantAnimation* makeAnimationController(int durationMs, QObject* parent) {
    auto* a = new QVariantAnimation(parent);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(durationMs);
    return a;
}

// Without a parent the animation belongs to its controller and is deleted with it.
OffsetAnimation::OffsetAnimation(QVariantAnimation* controller, QPointF begin, QPointF end, QEasingCurve curve,
                                 QObject* parent)
    : QObject(parent ? parent : controller), _controller(controller), _begin(begin), _end(end),
      _curve(std::move(curve)) {
    if (controller) connect(controller, &QVariantAnimation::valueChanged, this, [this] { emit valueChanged(value()); });
}

QVariantAnimation* OffsetAnimation::controller() const { return _controller; }

QPointF OffsetAnimation::value() const {
    double t = 0;
    if (_controller) {
        const QVariant v = _controller->currentValue();
        // With no valid current value, the offset is that of the end the direction starts from.
        t = v.isValid() ? v.toDouble() : (_controller->direction() == QAbstractAnimation::Forward ? 0.0 : 1.0);
    }
    t = std::clamp(t, 0.0, 1.0);
    const double k = _curve.valueForProgress(t);
    // From (0, -1) to (0, 0), a k of 0.25 gives (0, -0.75).
    return _begin + (_end - _begin) * k;
}

SlideTransition::SlideTransition(OffsetAnimation* position, QWidget* child, QWidget* parent)
    : QWidget(parent), _position(position), _child(child) {
    // Becoming a child clips the view to this box and hands over its ownership.
    if (_child) _child->setParent(this);
    if (position) connect(position, &OffsetAnimation::valueChanged, this, [this] { place(); });
    place();
}

QSize SlideTransition::sizeHint() const { return _child ? _child->sizeHint() : QWidget::sizeHint(); }
QSize SlideTransition::minimumSizeHint() const {
    return _child ? _child->minimumSizeHint() : QWidget::minimumSizeHint();
}

void SlideTransition::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

void SlideTransition::place() {
    if (!_child) return;
    const QPointF o = _position ? _position->value() : QPointF();
    // The offset scales with this widget's size, so a resize must place the child again. At height
    // 200, (0, -1) puts it at y = -200, wholly out of sight.
    _child->setGeometry(qRound(o.x() * width()), qRound(o.y() * height()), width(), height());
}

OffsetAnimation* AnimationUtils::buildDropDownPanelAnim(QVariantAnimation* controller) {
    return new OffsetAnimation(controller, QPointF(0, -1), QPointF(0, 0), easeInOutCurve());
}
