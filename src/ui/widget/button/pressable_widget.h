#pragma once

#include "ui/widget/list/row_painter.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <optional>

class QPainter;

// The base of every control that is pressed: Tab reaches it, Enter, Return and Space each press it
// once, the focus ring is drawn (by rowpaint::focusRing) only while it has focus, hover and press
// shade it in the theme's colours, and screen readers see a button under its accessible name.
// A subclass paints its face in paintContent(), or keeps its own paintEvent() and calls
// paintFocusRing() last. A control whose action is optional turns pressing off while it has none:
// it then takes no focus and leaves mouse and keys to its parent.
class PressableWidget : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressableWidget(QWidget* parent = nullptr);

    enum class State { Idle, Hovered, Pressed };
    State state() const;
    // The shade over the face for the state now (transparent when idle or disabled).
    QColor stateOverlay() const;

    // Where the ring goes: the whole widget by default, with the corner radius below.
    struct Ring {
        double radius = 4;
        bool ellipse = false;
        QMarginsF inset;
        rowpaint::RingStyle style;
    };
    void setRing(const Ring& ring);

    // The default face shades itself for hover and press; subclasses that paint their own states
    // turn it off.
    void setShadesState(bool on);

    // Off: no focus, no shade, no click; presses and keys go on to the parent. On by default.
    void setPressable(bool on);
    bool isPressable() const { return _pressable; }
    // While clicked() is sent for a mouse release: where the release was (rows with a part of
    // their own, such as a check box or a "more" mark). Empty for a click by key or by code.
    std::optional<QPoint> clickPoint() const { return _clickPoint; }

protected:
    virtual void paintContent(QPainter& p);
    // The ring, when the widget has focus.
    void paintFocusRing(QPainter& p) const;

    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    Ring _ring;
    bool _shades = true;
    bool _hovered = false;
    bool _pressable = true;
    std::optional<QPoint> _clickPoint;
};
