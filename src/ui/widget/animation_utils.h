#pragma once

#include <QtCore/QEasingCurve>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVariantAnimation;

// The ease-in-out curve of the panels: the cubic (0.42, 0), (0.58, 1).
QEasingCurve easeInOutCurve();

// A controller runs from 0 to 1 (forward) or back (backward) over its duration.
QVariantAnimation* makeAnimationController(int durationMs, QObject* parent);

// Offsets between two points, following a controller through a curve. Offsets are in sizes of the
// moved view: (0, -1) is one height above its place.
class OffsetAnimation : public QObject {
    Q_OBJECT
public:
    OffsetAnimation(QVariantAnimation* controller, QPointF begin, QPointF end, QEasingCurve curve,
                    QObject* parent = nullptr);

    QPointF value() const;
    QVariantAnimation* controller() const;

signals:
    void valueChanged(QPointF offset);

private:
    QPointer<QVariantAnimation> _controller;
    QPointF _begin, _end;
    QEasingCurve _curve;
};

// Shows its child at the animation's offset, clipped to its own box.
class SlideTransition : public QWidget {
    Q_OBJECT
public:
    SlideTransition(OffsetAnimation* position, QWidget* child, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();
    QPointer<OffsetAnimation> _position;
    QWidget* _child;
};

class AnimationUtils {
public:
    // A filter panel dropping down from under a bar: from one panel height above its place to its
    // place, eased in and out, driven by the controller.
    static OffsetAnimation* buildDropDownPanelAnim(QVariantAnimation* controller);
};
