/*
 * Slides a content widget sideways over a strip of action buttons. An event filter on the content
 * and its descendants turns a press, move and release into a drag, and wheelEvent() does the same
 * for sideways scrolling. Both, like the animation, move the row through setOffset(), which clamps
 * the offset and has place() lay out content and buttons. When a gesture ends, settle() picks open
 * or closed and animateTo() covers the rest. A chosen action closes the row before its callback
 * runs, from a button as from the context menu.
 */
#include "ui/widget/list/swipe_action_row.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QPointer>

#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace swipe_action_row {

constexpr int kSlideMs = 180;
constexpr int kDragStart = 6; // pixels before a press becomes a drag

// The coloured action button behind the row.
class ActionButton : public PressableWidget {
public:
    ActionButton(const SwipeAction& a, QWidget* parent) : PressableWidget(parent), _tone(a.tone) {
        setText(a.text);
        setAccessibleName(a.text);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {textWidth(textformat::body, text()) + 2 * metrics::space::s, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), swipeActionColor(_tone));
        paintText(p, rect().adjusted(metrics::space::xs, 0, -metrics::space::xs, 0), text(),
                  textformat::body.in(TextColor::OnAccent), Qt::AlignCenter);
    }

private:
    SwipeAction::Tone _tone;
};

} // namespace swipe_action_row

QColor swipeActionColor(SwipeAction::Tone tone) {
    if (tone == SwipeAction::Tone::Destructive) return AppTheme::current().scheme.error;
    return QColor::fromRgba(0xFFFF9138);
}

void execSwipeActionMenu(const QList<SwipeAction>& actions, const QPoint& globalPos,
                         const std::function<void()>& beforeRun) {
    QMenu menu;
    menu.setObjectName(QStringLiteral("swipeActionMenu"));
    // Each entry holds its own action: a row rebuilt while the menu is open still gets the choice.
    for (const SwipeAction& a : actions)
        menu.addAction(a.text, &menu, [beforeRun, onTap = a.onTap] {
            if (beforeRun) beforeRun();
            if (onTap) onTap();
        });
    menu.exec(globalPos);
}

SwipeActionRow::SwipeActionRow(QWidget* content, QList<SwipeAction> actions, double widthRatio, QWidget* parent)
    : QWidget(parent), _content(content), _actions(std::move(actions)), _ratio(widthRatio) {
    setObjectName(QStringLiteral("swipeActionRow"));
    for (int i = 0; i < _actions.size(); ++i) {
        auto* b = new swipe_action_row::ActionButton(_actions[i], this);
        b->setObjectName(QStringLiteral("swipeAction%1").arg(i));
        // The button and its action share the index i, which holds because neither list changes
        // after construction.
        connect(b, &QAbstractButton::clicked, this, [this, i] { trigger(i); });
        b->hide();
        _buttons << b;
    }
    _content->setParent(this);
    _content->raise();
    watch(_content);
    _anim = new QVariantAnimation(this);
    _anim->setDuration(swipe_action_row::kSlideMs);
    _anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOffset(v.toDouble()); });
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// Mouse events go to the innermost widget, so a filter on the content alone would miss a press on
// its children.
void SwipeActionRow::watch(QWidget* w) {
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(this);
}

int SwipeActionRow::actionsWidth() const { return _actions.isEmpty() ? 0 : int(width() * _ratio); }

QSize SwipeActionRow::sizeHint() const { return _content->sizeHint(); }

QSize SwipeActionRow::minimumSizeHint() const { return _content->minimumSizeHint(); }

void SwipeActionRow::setOffset(double offset) {
    _offset = std::clamp(offset, 0.0, double(actionsWidth()));
    place();
}

void SwipeActionRow::place() {
    const int w = width();
    const int h = height();
    _content->setGeometry(int(-_offset), 0, w, h);
    const int n = int(_buttons.size());
    if (n == 0) return;
    const int shown = int(_offset);
    // Revealed from the right edge: the buttons share what the content left uncovered.
    for (int i = 0; i < n; ++i) {
        // Both edges come from the same rounded formula, so neighbours meet without gaps: for w
        // 300, shown 100 and three buttons the edges are 200, 233, 266 and 300.
        const int left = w - shown + i * shown / n;
        const int right = w - shown + (i + 1) * shown / n;
        _buttons[i]->setGeometry(left, 0, right - left, h);
        _buttons[i]->setVisible(right > left);
    }
}

void SwipeActionRow::animateTo(double target, bool animated) {
    // Stopped first, or a slide still running would overwrite the new offset on its next tick.
    _anim->stop();
    if (!animated || !isVisible()) {
        setOffset(target);
        return;
    }
    _anim->setStartValue(_offset);
    _anim->setEndValue(target);
    kit::startAnimation(_anim);
}

void SwipeActionRow::open(bool animated) {
    if (!_actions.isEmpty() && isEnabled()) animateTo(actionsWidth(), animated);
}

void SwipeActionRow::close(bool animated) { animateTo(0, animated); }

void SwipeActionRow::trigger(int index) {
    if (index < 0 || index >= _actions.size()) return;
    close(false);
    if (const auto& f = _actions[index].onTap) f();
}

void SwipeActionRow::settle() {
    // Exactly half closes: of 120 px, 60 slides back and 61 opens.
    if (_offset > actionsWidth() / 2.0)
        open();
    else
        close();
}

bool SwipeActionRow::eventFilter(QObject* watched, QEvent* e) {
    if (!isEnabled() || _actions.isEmpty()) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::ChildAdded:
        // Children added later are watched too, together with those they already hold.
        if (auto* ce = static_cast<QChildEvent*>(e); ce->child()->isWidgetType())
            watch(static_cast<QWidget*>(ce->child()));
        break;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) break;
        _pressed = true;
        _dragging = false;
        _pressPos = me->globalPosition();
        _pressOffset = _offset;
        // The slide stops where it is, and a drag goes on from the offset saved above. The press
        // itself still reaches the control.
        _anim->stop();
        break;
    }
    case QEvent::MouseMove: {
        if (!_pressed) break;
        auto* me = static_cast<QMouseEvent*>(e);
        // Global positions, because the content moves under the pointer during a drag and local
        // ones would shift with it.
        const double dx = me->globalPosition().x() - _pressPos.x();
        // The move must also be more sideways than vertical: 8 px across and 3 down starts a drag,
        // 8 across and 10 down does not.
        if (!_dragging && std::abs(dx) >= swipe_action_row::kDragStart &&
            std::abs(dx) > std::abs(me->globalPosition().y() - _pressPos.y()))
            _dragging = true;
        if (_dragging) {
            setOffset(_pressOffset - dx);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!_pressed) break;
        // Cleared before the release sent below, which passes through this filter again and would
        // otherwise be handled as a second one.
        _pressed = false;
        if (_dragging) {
            _dragging = false;
            settle();
            // A drag is no tap: the pressed control hears a release outside itself.
            auto* me = static_cast<QMouseEvent*>(e);
            QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-1, -1), me->globalPosition(), me->button(),
                                me->buttons(), me->modifiers());
            QApplication::sendEvent(watched, &outside);
            return true;
        }
        if (isOpen()) {
            close();
            return true; // a tap on an open row closes it
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

void SwipeActionRow::wheelEvent(QWheelEvent* e) {
    // Without pixel deltas the angle is scaled down, so a 120-unit notch moves 30 px. A purely
    // vertical scroll gives 0 and is left to the base class, so an enclosing list can scroll.
    const int dx = !e->pixelDelta().isNull() ? e->pixelDelta().x() : e->angleDelta().x() / 4;
    if (dx == 0 || !isEnabled() || _actions.isEmpty()) {
        QWidget::wheelEvent(e);
        return;
    }
    _anim->stop();
    setOffset(_offset - dx);
    // A device without phases sends no end event, so each of its steps settles at once.
    if (e->phase() == Qt::ScrollEnd || e->phase() == Qt::NoScrollPhase) settle();
    e->accept();
}

void SwipeActionRow::contextMenuEvent(QContextMenuEvent* e) {
    if (!isEnabled() || _actions.isEmpty()) return;
    // The menu runs its own event loop, in which the row may be deleted; the guarded pointer then
    // turns null and the close is skipped.
    QPointer<SwipeActionRow> self(this);
    execSwipeActionMenu(_actions, e->globalPos(), [self] {
        if (self) self->close(false);
    });
}

void SwipeActionRow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A narrower row has a smaller actions strip, so the offset is cut to fit before the layout.
    _offset = std::min(_offset, double(actionsWidth()));
    place();
}
