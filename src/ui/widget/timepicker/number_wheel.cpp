/*
 * Paints a column of numbers around a middle row and turns input into movement of a WheelModel.
 * Handlers that move the model note the value beforehand and pass it to report(), which repaints
 * and emits valueChanged if the middle value differs. setValue() and setRange() bypass report(),
 * so an owner can write values back from a valueChanged slot without starting a loop.
 */
#include "ui/widget/timepicker/number_wheel.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/timepicker/utils/date_picker_scroll_behavior.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <cmath>

// The model is built from _o, not from o, which has been moved from by then. This relies on _o
// being declared before _model.
NumberWheel::NumberWheel(Options o, QWidget* parent)
    : QWidget(parent), _o(std::move(o)), _model(_o.min, _o.max, _o.value, _o.looping),
      _devices(DatePickerScrollBehavior::defaultDragDevices()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    AppTheme::watch(this, [this] { update(); });
}

void NumberWheel::setValue(int v) {
    _model.setValue(v);
    update();
}

void NumberWheel::setRange(int min, int max) {
    _model.setRange(min, max);
    update();
}

void NumberWheel::setCenter(Center c) {
    if (_center == c) return;
    _center = c;
    update();
}

QString NumberWheel::labelOf(int v) const {
    if (_o.label) return _o.label(v);
    // Pads to the digits of the largest value: with a maximum of 59, 7 reads "07".
    return QString::number(v).rightJustified(QString::number(_model.max()).size(), QLatin1Char('0'));
}

QStringList NumberWheel::visibleLabels() const {
    QStringList out;
    const int half = _o.visibleRows / 2;
    for (int r = -half; r <= half; ++r) {
        bool ok = true;
        const int v = _model.valueAt(r, &ok);
        // A row past the end of a wheel that does not loop gives an empty text, so the list keeps
        // one entry per visible row.
        out << (ok ? labelOf(v) : QString());
    }
    return out;
}

QSize NumberWheel::sizeHint() const { return {_o.itemWidth, _o.rowHeight * _o.visibleRows}; }

QSize NumberWheel::minimumSizeHint() const { return {metrics::size::row, _o.rowHeight * _o.visibleRows}; }

void NumberWheel::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int half = _o.visibleRows / 2;
    const double midTop = (height() - _o.rowHeight) / 2.0;
    QFont base = font();
    base.setPointSizeF(_o.fontSize * 0.75);
    // One row more than visible is drawn at each end, to fill the gap that opens there while a
    // drag has shifted the rows.
    for (int r = -half - 1; r <= half + 1; ++r) {
        bool ok = true;
        const int v = _model.valueAt(r, &ok);
        if (!ok) continue;
        // At a height of 210 with rows of 42, midTop is 84, so the row above the middle starts at
        // 42, or at 52 when dragged down by 10.
        const QRectF row(0, midTop + r * _o.rowHeight + _model.offset(), width(), _o.rowHeight);
        const bool centred = r == 0;
        QFont f = base;
        QColor c = t.hintColor;
        const QString text = labelOf(v);
        const QRectF textRect = row.adjusted(metrics::space::xs, 0, -metrics::space::xs, 0);
        if (centred) {
            c = t.bodyLarge.color;
            // A plain wheel gets the accent colour only while it has keyboard focus, which is why
            // both focus handlers ask for a repaint.
            if (_center != Center::plain || hasFocus()) {
                f.setWeight(QFont::Medium);
                c = t.scheme.secondary;
            }
            if (_center == Center::accentBox) {
                const QFontMetricsF fm(f);
                const double w = fm.horizontalAdvance(text) + 2;
                const double h = fm.height() + 4;
                // The box follows the wheel's alignment, so it sits where the bare text would have
                // been.
                double x = textRect.left();
                if (_o.alignment & Qt::AlignRight)
                    x = textRect.right() - w;
                else if (_o.alignment & Qt::AlignHCenter)
                    x = textRect.center().x() - w / 2;
                const QRectF box(x, row.center().y() - h / 2, w, h);
                p.setPen(Qt::NoPen);
                p.setBrush(t.scheme.secondary);
                p.drawRoundedRect(box, metrics::radius::s, metrics::radius::s);
                c = t.scheme.onSecondary;
                p.setFont(f);
                p.setPen(c);
                p.drawText(box, Qt::AlignCenter, text);
                continue;
            }
        }
        p.setFont(f);
        p.setPen(c);
        p.drawText(textRect, int(_o.alignment | Qt::AlignVCenter), text);
    }
}

// Several rows crossed in one event give a single signal with the final value; a drag within a row
// only repaints.
void NumberWheel::report(int before) {
    update();
    if (_model.value() != before) emit valueChanged(_model.value());
}

void NumberWheel::mousePressEvent(QMouseEvent* e) {
    _moved = false;
    _dragging = DatePickerScrollBehavior::canDrag(_devices, e);
    _lastY = e->position().y();
    // Sent on the press, before it is known whether a drag follows, so a drag also counts as a tap
    // for whoever listens.
    emit tapped();
    e->accept();
}

void NumberWheel::mouseMoveEvent(QMouseEvent* e) {
    if (!_dragging) return;
    const double dy = e->position().y() - _lastY;
    _lastY = e->position().y();
    if (std::abs(dy) > 0) _moved = true;
    const int before = _model.value();
    _model.drag(dy, _o.rowHeight);
    report(before);
}

void NumberWheel::mouseReleaseEvent(QMouseEvent* e) {
    const int before = _model.value();
    if (_dragging && _moved) {
        _model.snap(_o.rowHeight);
    } else if (!_moved) {
        // A tap on a row above or below the middle brings that row to the middle.
        const double midTop = (height() - _o.rowHeight) / 2.0;
        // floor() matters above the middle: with midTop at 84 and rows of 42, a tap at 74 gives
        // -0.24, which must become row -1, while a plain cast would make it 0. The bound below
        // leaves out a release beyond the visible rows.
        const int rows = int(std::floor((e->position().y() - midTop) / _o.rowHeight));
        if (rows != 0 && std::abs(rows) <= _o.visibleRows / 2) {
            bool ok = true;
            // Asked first because step() would clamp: on a wheel that does not loop, a tap on an
            // empty row would otherwise jump to the end value.
            _model.valueAt(rows, &ok);
            if (ok) _model.step(rows);
        }
    }
    _dragging = false;
    report(before);
}

void NumberWheel::wheelEvent(QWheelEvent* e) {
    const int before = _model.value();
    if (!e->pixelDelta().isNull() && DatePickerScrollBehavior::canDrag(_devices, e)) {
        // A trackpad swipe scrolls the rows like a drag and snaps when it stops.
        _model.drag(e->pixelDelta().y(), _o.rowHeight);
        if (e->phase() == Qt::ScrollEnd || e->phase() == Qt::NoScrollPhase) _model.snap(_o.rowHeight);
    } else {
        // 120 units are one notch of a common mouse wheel. Finer wheels send less at a time, so
        // the rest is carried over: three events of 40 make one step. Turning up is positive and
        // goes to smaller values.
        _angleAccum += e->angleDelta().y();
        while (_angleAccum >= 120) {
            _model.step(-1);
            _angleAccum -= 120;
        }
        while (_angleAccum <= -120) {
            _model.step(1);
            _angleAccum += 120;
        }
    }
    // Accepting keeps the event from also scrolling a parent.
    e->accept();
    report(before);
}

void NumberWheel::keyPressEvent(QKeyEvent* e) {
    const int before = _model.value();
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp: _model.step(-1); break;
    case Qt::Key_Down:
    case Qt::Key_PageDown: _model.step(1); break;
    // Other keys go to QWidget, which ignores them so that a parent can handle them.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
    report(before);
}

void NumberWheel::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void NumberWheel::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}
