/*
 * Shows a row of equal segments with a white thumb that slides to the selected one. Three
 * positions are kept apart: _selected is the chosen segment, _cursor the one the keyboard ring is
 * on, and _thumbPos where the thumb is drawn, which may lie between two segments. Mouse and
 * keyboard only report a choice through _onValueChanged; the selection and the thumb move when
 * setSelected is called. segmentRect is the one source of geometry for placing labels, hit testing
 * and painting.
 */
#include "ui/widget/sliding_segmented_control.h"

#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/animation_utils.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <algorithm>

namespace sliding_segmented_control_impl {
constexpr int kTrackPad = metrics::space::hair;
// Counts only towards the height asked for: place() gives each label the full height inside the
// track.
constexpr int kSegmentPadV = metrics::space::xs;
constexpr int kThumbMs = 200;
} // namespace sliding_segmented_control_impl

SlidingSegmentedControl::SlidingSegmentedControl(QList<CupertinoSegItem*> segments, int selected,
                                                 std::function<void(int)> onValueChanged, QWidget* parent)
    : QWidget(parent), _segments(std::move(segments)), _selected(selected), _cursor(selected), _thumbPos(selected),
      _onValueChanged(std::move(onValueChanged)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (auto* s : _segments) {
        s->setParent(this);
        // Labels let the mouse through, so presses reach the control, which works out the segment
        // from the position.
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // value() gives null for an index out of range, so a start selection such as -1 leads to an
    // empty name and not to a bad access.
    if (!_segments.isEmpty()) setAccessibleName(_segments.value(_selected) ? _segments[_selected]->text() : QString());
    _anim = new QVariantAnimation(this);
    _anim->setDuration(sliding_segmented_control_impl::kThumbMs);
    _anim->setEasingCurve(easeInOutCurve());
    // The animation changes nothing but the thumb's position, in units of segments: 1.5 is halfway
    // between the second and the third.
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _thumbPos = v.toDouble();
        update();
    });
    AppTheme::watch(this, [this] {
        recolor();
        // A theme change can alter the labels' sizes, so the layout is asked to measure again.
        updateGeometry();
        update();
    });
}

// Moves the selection and the ring together without calling _onValueChanged, so an owner can call
// it from that callback without a loop. The current index and those out of range are ignored.
void SlidingSegmentedControl::setSelected(int index) {
    if (index < 0 || index >= _segments.size() || index == _selected) return;
    _selected = index;
    _cursor = index;
    setAccessibleName(_segments[index]->text());
    _anim->stop();
    // The slide starts where the thumb is now: if it is stopped at 0.8 on its way to 2 and 1 is
    // chosen, it runs from 0.8 to 1 without a jump.
    _anim->setStartValue(_thumbPos);
    _anim->setEndValue(double(index));
    if (isVisible()) {
        kit::startAnimation(_anim);
    } else {
        // A hidden control has no slide to show, so the thumb is put in place at once.
        _thumbPos = index;
    }
    recolor();
    update();
}

// The thumb is white in light and dark themes alike, so the selected label gets a fixed colour
// argument rather than the theme's state; the others are given no colour of their own.
void SlidingSegmentedControl::recolor() {
    for (int i = 0; i < _segments.size(); ++i)
        _segments[i]->setColor(i == _selected ? std::optional<QColor>(FontConfigs::getTextColorMain(false))
                                              : std::nullopt);
}

QSize SlidingSegmentedControl::sizeHint() const {
    using namespace sliding_segmented_control_impl;
    int w = 0, h = 0;
    for (auto* s : _segments) {
        w = std::max(w, s->sizeHint().width());
        h = std::max(h, s->sizeHint().height());
    }
    // Every segment gets the width of the widest: labels of 40, 60 and 50 px ask for 180 px plus
    // the padding of the track.
    return {int(_segments.size()) * w + 2 * kTrackPad, h + 2 * kSegmentPadV + 2 * kTrackPad};
}

// Uses the widest narrowWidth of the labels in place of their full width, so the control may
// shrink below its size hint.
QSize SlidingSegmentedControl::minimumSizeHint() const {
    using namespace sliding_segmented_control_impl;
    int each = 0;
    for (auto* s : _segments)
        each = std::max(each, s->narrowWidth());
    return {int(_segments.size()) * each + 2 * kTrackPad, sizeHint().height()};
}

int SlidingSegmentedControl::heightForWidth(int w) const {
    using namespace sliding_segmented_control_impl;
    // At least 1, so an empty control does not divide by zero.
    const int n = std::max<int>(1, _segments.size());
    const int each = (w - 2 * kTrackPad) / n;
    int h = 0;
    for (auto* s : _segments)
        h = std::max(h, s->heightForWidth(each));
    // Labels that wrap can raise the height, but it never falls below the size hint's.
    return std::max(sizeHint().height(), h + 2 * kSegmentPadV + 2 * kTrackPad);
}

QRect SlidingSegmentedControl::segmentRect(int index) const {
    using namespace sliding_segmented_control_impl;
    const QRect inner = rect().adjusted(kTrackPad, kTrackPad, -kTrackPad, -kTrackPad);
    const int n = std::max<int>(1, _segments.size());
    // Both edges are multiplied before dividing, so neighbours share an edge and no pixel is lost:
    // 100 px in three parts has edges at 0, 33, 66 and 100, giving widths of 33, 33 and 34.
    const int x0 = inner.left() + inner.width() * index / n;
    const int x1 = inner.left() + inner.width() * (index + 1) / n;
    return {x0, inner.top(), x1 - x0, inner.height()};
}

// Shifts the first segment's box by a fraction of its width, so the thumb can stand between
// segments: 33 px at position 1.5 moves it by 49.5.
QRectF SlidingSegmentedControl::thumbRect() const {
    const QRect first = segmentRect(0);
    return QRectF(first).translated(first.width() * _thumbPos, 0);
}

void SlidingSegmentedControl::place() {
    for (int i = 0; i < _segments.size(); ++i)
        _segments[i]->setGeometry(segmentRect(i));
}

void SlidingSegmentedControl::resizeEvent(QResizeEvent*) {
    place();
    // Not every container asks heightForWidth; a minimum height makes each give the room.
    const int need = heightForWidth(width());
    // Setting the minimum may cause another resize. The height needed depends on the width, so the
    // next pass finds the same value and stops here.
    if (minimumHeight() != need) setMinimumHeight(need);
}

void SlidingSegmentedControl::paintEvent(QPaintEvent*) {
    // A height given late (after the minimum grew) may reach the paint before the labels moved.
    if (!_segments.isEmpty() && _segments[0]->geometry() != segmentRect(0)) place();
    // Drawn from back to front: track, wash of a pressed segment, shadow, thumb, focus ring. The
    // labels are child widgets and so appear on top of it all.
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor track = t.hintColor;
    track.setAlphaF(t.isDark() ? 0.35 : 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    if (_pressed >= 0 && _pressed != _selected) {
        QColor wash = t.hintColor;
        wash.setAlphaF(0.15);
        p.setBrush(wash);
        p.drawRoundedRect(QRectF(segmentRect(_pressed)), metrics::radius::m - 1, metrics::radius::m - 1);
    }
    const QRectF thumb = thumbRect();
    QColor shadow = Qt::black;
    shadow.setAlphaF(0.12);
    p.setBrush(shadow);
    p.drawRoundedRect(thumb.translated(0, 1), metrics::radius::m - 1, metrics::radius::m - 1);
    p.setBrush(QColor(Qt::white));
    p.drawRoundedRect(thumb, metrics::radius::m - 1, metrics::radius::m - 1);
    if (hasFocus() && _cursor >= 0 && _cursor < _segments.size())
        rowpaint::focusRing(p, QRectF(segmentRect(_cursor)), metrics::radius::m - 2);
}

// Returns -1 for a point on the track's padding, which the mouse handlers treat as no segment.
int SlidingSegmentedControl::segmentAt(const QPoint& pos) const {
    for (int i = 0; i < _segments.size(); ++i)
        if (segmentRect(i).contains(pos)) return i;
    return -1;
}

void SlidingSegmentedControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    _pressed = segmentAt(e->position().toPoint());
    update();
}

// A click counts only when the left button is released over the segment it was pressed on; sliding
// off before release cancels it. _pressed is cleared first, so the wash goes away in either case.
void SlidingSegmentedControl::mouseReleaseEvent(QMouseEvent* e) {
    const int was = _pressed;
    _pressed = -1;
    update();
    if (e->button() != Qt::LeftButton || was < 0 || segmentAt(e->position().toPoint()) != was) return;
    _cursor = was;
    if (was != _selected && _onValueChanged) _onValueChanged(was);
}

void SlidingSegmentedControl::focusInEvent(QFocusEvent* e) {
    // The ring starts again at the selected segment, dropping a cursor moved earlier but not
    // confirmed.
    _cursor = _selected;
    QWidget::focusInEvent(e);
    update();
}

// The arrows move only the ring; Space, Return or Enter reports the segment under it. Other keys
// go to QWidget.
void SlidingSegmentedControl::keyPressEvent(QKeyEvent* e) {
    const int n = _segments.size();
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = (e->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft) ? 1 : -1;
        _cursor = std::clamp(_cursor + step, 0, n - 1);
        update();
        e->accept();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (_cursor >= 0 && _cursor < n && _cursor != _selected && _onValueChanged) _onValueChanged(_cursor);
        // Accepted even when nothing changed, so the key does not travel on to a parent widget.
        e->accept();
        return;
    default: QWidget::keyPressEvent(e);
    }
}
