/*
 * Slides a row of an item view to the left to uncover action buttons at its right. One row at a
 * time holds the state: take() moves it to a row, setOffset() is the single place that changes the
 * offset, and animateTo() drives that over time. The event filter turns drags, taps and wheel
 * scrolls on the viewport into these calls, and the row painting reads the result through offset()
 * and paintActions().
 */
#include "ui/widget/list/item_swipe_controller.h"

#include "ui/theme/animation_switch.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <utility>

namespace item_swipe_controller_impl {

constexpr int kSlideMs = 180;
constexpr int kDragStart = 6; // pixels before a press becomes a drag

// The buttons uncovered at the right of box when the row is moved `shown` pixels left.
QList<QRect> buttonRects(const QRect& box, int shown, int count) {
    QList<QRect> out;
    if (count <= 0 || shown <= 0) return out;
    // QRect::right() is one less than this edge, so it is worked out from the width.
    const int edge = box.left() + box.width();
    for (int i = 0; i < count; ++i) {
        // Each edge is computed from the whole width, so rounding leaves no gap: 100 pixels for 3
        // buttons give widths of 33, 33 and 34.
        const int left = edge - shown + i * shown / count;
        const int right = edge - shown + (i + 1) * shown / count;
        out << QRect(left, box.top(), right - left, box.height());
    }
    return out;
}

} // namespace item_swipe_controller_impl

namespace isc = item_swipe_controller_impl;

ItemSwipeController::ItemSwipeController(QAbstractItemView* view, Options o)
    : QObject(view), _view(view), _o(std::move(o)) {
    _anim = new QVariantAnimation(this);
    _anim->setDuration(isc::kSlideMs);
    _anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOffset(v.toDouble()); });
    // An item view receives its mouse and wheel events through the viewport, not on the view
    // itself.
    view->viewport()->installEventFilter(this);
}

QRect ItemSwipeController::boxOf(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return _o.rowRect ? _o.rowRect(index) : _view->visualRect(index);
}

// The open row; none once its row has left the model.
QModelIndex ItemSwipeController::openIndex() const { return _index.isValid() ? QModelIndex(_index) : QModelIndex(); }

// The fully open offset: a row 320 wide with a ratio of 0.5 gives 160. It is 0 without actions or
// once the row is gone, which makes setOffset() clamp to 0.
int ItemSwipeController::actionsWidth() const {
    if (_actions.isEmpty()) return 0;
    return int(boxOf(openIndex()).width() * _ratio);
}

double ItemSwipeController::offset(const QModelIndex& index) const {
    if (!isOpen() || !index.isValid()) return 0;
    // Rows are matched by the key they carry, not by position, so the offset follows a row that
    // moves.
    return index.data(_o.keyRole) == _key ? _offset : 0;
}

// Makes another row the current one. The old row is shut at once, before its index and actions are
// replaced, so its offset cannot carry over to the new row.
void ItemSwipeController::take(const QModelIndex& index) {
    _anim->stop();
    setOffset(0);
    _index = index;
    _key = index.data(_o.keyRole);
    _actions = _o.actions ? _o.actions(index) : QList<SwipeAction>();
    _ratio = _o.widthRatio ? _o.widthRatio(index) : 0.5;
}

void ItemSwipeController::setOffset(double offset) {
    // Callers may pass values out of range, as a drag past either end does; they are held between
    // closed and fully open.
    const double next = std::clamp(offset, 0.0, double(actionsWidth()));
    if (next == _offset) return;
    _offset = next;
    _view->viewport()->update();
}

void ItemSwipeController::animateTo(double target, bool animated) {
    _anim->stop();
    // A view that is not visible jumps straight to the target.
    if (!animated || !_view->isVisible()) {
        setOffset(target);
        return;
    }
    // Starting from the present offset lets a half-open row turn back without a jump.
    _anim->setStartValue(_offset);
    _anim->setEndValue(target);
    kit::startAnimation(_anim);
}

void ItemSwipeController::open(const QModelIndex& index, bool animated) {
    if (!index.isValid()) return;
    // A row that is already current keeps its offset and actions and just moves on to fully open.
    if (index.data(_o.keyRole) != _key || !_index.isValid()) take(index);
    if (!_actions.isEmpty()) animateTo(actionsWidth(), animated);
}

void ItemSwipeController::close(bool animated) { animateTo(0, animated); }

void ItemSwipeController::settle() {
    // With 160 pixels of actions, 81 springs open and 80 springs shut.
    if (_offset > actionsWidth() / 2.0)
        animateTo(actionsWidth(), true);
    else
        close();
}

void ItemSwipeController::trigger(int action) {
    if (action < 0 || action >= _actions.size()) return;
    // A copy is taken because the action may change the list or select another row, replacing
    // _actions while it runs. The row is closed first, without animation.
    const std::function<void()> run = _actions[action].onTap;
    close(false);
    if (run) run();
}

QList<QRect> ItemSwipeController::actionRects() const {
    if (!isOpen()) return {};
    return isc::buttonRects(boxOf(openIndex()), int(_offset), int(_actions.size()));
}

int ItemSwipeController::actionAt(const QPoint& pos) const {
    const QList<QRect> rects = actionRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos)) return i;
    return -1;
}

void ItemSwipeController::paintActions(QPainter& p, const QRect& rect, const QModelIndex& index) const {
    // The offset is 0 for a row that is not the open one, so this can be called for every row
    // painted.
    const int shown = int(offset(index));
    if (shown <= 0) return;
    const QList<QRect> rects = isc::buttonRects(rect, shown, int(_actions.size()));
    for (int i = 0; i < rects.size(); ++i) {
        p.fillRect(rects[i], swipeActionColor(_actions[i].tone));
        paintText(p, rects[i].adjusted(metrics::space::xs, 0, -metrics::space::xs, 0), _actions[i].text,
                  textformat::body.in(TextColor::OnAccent), Qt::AlignCenter);
    }
}

void ItemSwipeController::openMenu(const QModelIndex& index, const QPoint& globalPos) {
    // The actions are asked for afresh, so opening a menu leaves the row that is currently slid
    // open as it is.
    const QList<SwipeAction> actions = _o.actions ? _o.actions(index) : QList<SwipeAction>();
    if (actions.isEmpty()) return;
    QPointer<ItemSwipeController> self(this);
    execSwipeActionMenu(actions, globalPos, [self] {
        // The controller may be destroyed while the menu is up.
        if (self) self->close(false);
    });
}

bool ItemSwipeController::eventFilter(QObject* watched, QEvent* e) {
    // The release made below comes back through this filter and must reach the view untouched.
    if (_forwarding || !_view->isEnabled()) return QObject::eventFilter(watched, e);
    // A drag or a tap that closed a row is no click: the view hears a release outside every row.
    auto releaseOutside = [this, watched](QMouseEvent* me) {
        QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-1, -1), me->globalPosition(), me->button(),
                            me->buttons(), me->modifiers());
        // The view did get the press, so it needs a release to end it. sendEvent() returns after
        // delivery, so the flag covers just this one event.
        _forwarding = true;
        QApplication::sendEvent(watched, &outside);
        _forwarding = false;
    };
    auto slides = [this](const QModelIndex& i) { return i.isValid() && _o.actions && !_o.actions(i).isEmpty(); };
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) break;
        _pressAction = actionAt(me->position().toPoint());
        // A press on a button is kept from the view, so it neither selects nor clicks the row.
        if (_pressAction >= 0) return true;
        _pressed = true;
        _dragging = false;
        _pressPos = me->position();
        _pressIndex = _view->indexAt(me->position().toPoint());
        // A drag on a row that is already partly open continues from this offset.
        _pressOffset = offset(_pressIndex);
        _anim->stop();
        break;
    }
    case QEvent::MouseMove: {
        if (!_pressed) break;
        auto* me = static_cast<QMouseEvent*>(e);
        const double dx = me->position().x() - _pressPos.x();
        // The move must be at least 6 pixels and more sideways than up or down; anything else
        // stays with the view. The actions are asked for last, once the distance fits.
        if (!_dragging && std::abs(dx) >= isc::kDragStart &&
            std::abs(dx) > std::abs(me->position().y() - _pressPos.y()) && slides(_pressIndex)) {
            _dragging = true;
            // Taking a row resets its offset, so this is done only for a closed one.
            if (offset(_pressIndex) <= 0) take(_pressIndex);
        }
        if (_dragging) {
            // Moving left makes dx negative: from 0, a dx of -30 uncovers 30 pixels.
            setOffset(_pressOffset - dx);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (_pressAction >= 0) {
            // The pressed button is cleared before its action runs, and the action runs only if
            // the release is over the same button.
            const int pressed = std::exchange(_pressAction, -1);
            if (actionAt(me->position().toPoint()) == pressed) trigger(pressed);
            return true;
        }
        if (!_pressed) break;
        _pressed = false;
        if (_dragging) {
            _dragging = false;
            settle();
            releaseOutside(me);
            return true;
        }
        if (isOpen()) {
            close(); // a tap while a row is open closes it
            releaseOutside(me);
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        const QPoint px = we->pixelDelta(), angle = we->angleDelta();
        // Pixel deltas are used when the device gives them; otherwise an angle step of 120 counts
        // as 30 pixels.
        const int dx = !px.isNull() ? px.x() : angle.x() / 4;
        const int dy = !px.isNull() ? px.y() : angle.y() / 4;
        // Scrolling that is mainly vertical is left to the view.
        if (dx == 0 || std::abs(dx) <= std::abs(dy)) break;
        const QModelIndex i = _view->indexAt(we->position().toPoint());
        if (!slides(i)) break;
        if (offset(i) <= 0) take(i);
        _anim->stop();
        setOffset(_offset - dx);
        // A plain mouse wheel reports no phases and so no end, which is why each of its steps
        // settles by itself.
        if (we->phase() == Qt::ScrollEnd || we->phase() == Qt::NoScrollPhase) settle();
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, e);
}
