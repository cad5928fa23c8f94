/*
 * Stacks one widget per key in a scroll area and turns mouse and keyboard input on the rows'
 * handles into a new key order. Input arrives through eventFilter: a press starts beginDrag, mouse
 * moves and the auto-scroll timer feed dragTo, and release or Escape ends in drop or cancelDrag.
 * During a drag _from and _to index into _keys, which keeps its old order until the drop; both are
 * -1 otherwise. Row heights go through the reorder arithmetic to become tops, and placeRows
 * applies them at once or as slides.
 */
#include "ui/widget/reorder/reorderable_list_view.h"

#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/reorder/reorder_logic.h"
#include "ui/widget/reorder/sort_handle_widget.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QScrollBar>

namespace reorderable_list_view_impl {
constexpr int kSlideMs = 150;
constexpr int kAutoScrollTickMs = 16;
constexpr int kAutoScrollMaxStep = 12;
} // namespace reorderable_list_view_impl

// setKeys comes last because it parents the built rows to _content and lays them out there.
ReorderableListView::ReorderableListView(Options o, QWidget* parent) : QScrollArea(parent), _o(std::move(o)) {
    using namespace reorderable_list_view_impl;
    setObjectName(QStringLiteral("reorderableList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("reorderableRows"));
    _content->installEventFilter(this);
    setWidget(_content);
    _content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    _autoScroll = new QTimer(this);
    _autoScroll->setInterval(kAutoScrollTickMs);
    connect(_autoScroll, &QTimer::timeout, this, [this] { autoScrollStep(); });
    setKeys(_o.keys);
}

ReorderableListView::~ReorderableListView() = default;

// Reconciles the rows with a new key list. Rows are taken out of _rows as their keys turn up, so
// what remains there afterwards is exactly the rows to remove. A running drag is cancelled first,
// since its indexes refer to the old _keys. The copy matters because moveByKeyboard passes _keys,
// which is cleared below.
void ReorderableListView::setKeys(const QStringList& keysIn) {
    const QStringList keys = keysIn; // may be _keys itself
    if (isDragging()) cancelDrag();
    QHash<QString, QWidget*> kept;
    for (const QString& k : keys) {
        if (kept.contains(k)) continue; // a key is one row
        QWidget* row = _rows.take(k);
        if (!row && _o.itemBuilder) {
            row = _o.itemBuilder(k);
            if (!row) continue;
            row->setParent(_content);
            row->setProperty("reorderKey", k);
            // Handles are found once, when the row is built; a handle added to the row later would
            // not start drags.
            for (SortHandleWidget* h : row->findChildren<SortHandleWidget*>())
                h->installEventFilter(this);
            row->show();
        }
        if (row) kept.insert(k, row);
    }
    for (QWidget* gone : std::as_const(_rows)) {
        // The slide goes first, so no animation outlives its row. The row itself waits for the
        // event loop, as this call may come from one of its own event handlers.
        delete _slides.take(gone);
        gone->deleteLater();
        gone->hide();
    }
    _rows = kept;
    _keys.clear();
    // Keys without a row and repeats are left out, so each entry of _keys has its own row and
    // _rows[key] can be used unchecked elsewhere.
    for (const QString& k : keys)
        if (_rows.contains(k) && !_keys.contains(k)) _keys << k;
    // Tab follows the shown order.
    QWidget* prev = nullptr;
    for (const QString& k : std::as_const(_keys)) {
        for (SortHandleWidget* h : _rows[k]->findChildren<SortHandleWidget*>()) {
            if (prev) QWidget::setTabOrder(prev, h);
            prev = h;
        }
    }
    relayout(false);
}

// Heights in _keys order at the content's current width, so rows with wrapped text must be
// measured again after a width change. Neither minimum may be undercut, hence the largest of the
// three values.
QList<int> ReorderableListView::heights() const {
    QList<int> hs;
    for (const QString& k : _keys) {
        QWidget* row = _rows[k];
        const int w = _content->width();
        int h = row->hasHeightForWidth() ? row->heightForWidth(w) : row->sizeHint().height();
        hs << std::max({h, row->minimumSizeHint().height(), row->minimumHeight()});
    }
    return hs;
}

void ReorderableListView::relayout(bool animate) {
    const QList<int> hs = heights();
    int total = 0;
    for (int h : hs)
        total += h;
    _content->setMinimumHeight(total);
    for (int i = 0; i < _keys.size(); ++i)
        _rows[_keys[i]]->resize(_content->width(), hs[i]);
    // With no drag both indexes are -1, which moved() answers with the unchanged order, so the
    // rows stack plainly. During a drag the gap at _to is kept.
    placeRows(reorder::slotTops(hs, _from, _from >= 0 ? _to : _from), animate);
}

void ReorderableListView::placeRows(const QList<int>& tops, bool animate) {
    using namespace reorderable_list_view_impl;
    for (int i = 0; i < _keys.size(); ++i) {
        QWidget* row = _rows[_keys[i]];
        if (i == _from) continue; // the lifted row follows the pointer
        const QPoint target(0, tops[i]);
        QVariantAnimation* a = _slides.value(row);
        if (!animate) {
            // A slide still running would pull the row away from the place set here.
            if (a) a->stop();
            row->move(target);
            continue;
        }
        if (a && a->endValue().toPoint() == target) continue;
        if (!a) {
            a = new QVariantAnimation(this);
            a->setDuration(kSlideMs);
            a->setEasingCurve(QEasingCurve::OutCubic);
            // The row is the connection's context, so the callback is dropped when the row is
            // destroyed.
            connect(a, &QVariantAnimation::valueChanged, row, [row](const QVariant& v) { row->move(v.toPoint()); });
            _slides.insert(row, a);
        }
        a->stop();
        // Starting from the present position lets a row that is redirected in mid-slide turn
        // without a jump.
        a->setStartValue(row->pos());
        a->setEndValue(target);
        kit::startAnimation(a);
    }
}

int ReorderableListView::indexOfHandle(QObject* handle) const {
    for (int i = 0; i < _keys.size(); ++i)
        if (_rows[_keys[i]]->isAncestorOf(qobject_cast<QWidget*>(handle))) return i;
    return -1;
}

void ReorderableListView::beginDrag(int index, QPoint globalPos) {
    QWidget* row = _rows[_keys[index]];
    _from = index;
    _to = index;
    // The distance from the row's top to the pointer, kept for the whole drag so the row doesn't
    // jump under it. Grabbing at content y 95 a row whose top is 80 gives 15; a pointer at 150
    // then wants the top at 135.
    _grabOffset = _content->mapFromGlobal(globalPos).y() - row->y();
    _lastGlobal = globalPos;
    auto* shadow = new QGraphicsDropShadowEffect(row);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, 2);
    shadow->setColor(AppTheme::current().hintColor);
    row->setGraphicsEffect(shadow);
    row->setAutoFillBackground(true);
    QPalette pal = row->palette();
    pal.setColor(QPalette::Window, AppTheme::current().cardColor);
    row->setPalette(pal);
    // Lifted above its siblings, or the rows sliding past would cover it. The filled background
    // set above keeps them from showing through.
    row->raise();
    _autoScroll->start();
}

// Runs for pointer moves and also for auto-scroll ticks, which repeat the last global position.
// That position is mapped through _content, so it yields a new y once the content has scrolled.
void ReorderableListView::dragTo(QPoint globalPos) {
    if (!isDragging()) return;
    _lastGlobal = globalPos;
    const QList<int> hs = heights();
    int total = 0;
    for (int h : hs)
        total += h;
    QWidget* row = _rows[_keys[_from]];
    // The row stays inside the list; where it lands follows the pointer even past the ends.
    const int wanted = _content->mapFromGlobal(globalPos).y() - _grabOffset;
    row->move(0, std::clamp(wanted, 0, std::max(0, total - hs[_from])));
    // With three rows of 40 and the first one lifted, a wanted top of 45 puts its centre at 65,
    // past the second row's 60, so the target is 1 and the second row slides to 0.
    const int to = reorder::targetIndex(hs, _from, wanted + hs[_from] / 2.0);
    if (to != _to) {
        _to = to;
        placeRows(reorder::slotTops(hs, _from, _to), true);
    }
}

// Shared end of drop and cancelDrag: it removes the lifted look and resets the state but moves
// nothing, so both callers lay out afterwards. Clearing the effect also deletes the shadow.
void ReorderableListView::endDrag() {
    _autoScroll->stop();
    if (_from >= 0 && _from < _keys.size()) {
        QWidget* row = _rows[_keys[_from]];
        row->setGraphicsEffect(nullptr);
        row->setAutoFillBackground(false);
        row->setPalette(QPalette());
    }
    _from = -1;
    _to = -1;
    _dragHandle.clear();
}

void ReorderableListView::drop() {
    // endDrag resets both indexes, so they are copied first.
    const int from = _from, to = _to;
    endDrag();
    if (from != to && from >= 0 && to >= 0) {
        _keys = reorder::moved(_keys, from, to);
        relayout(false);
        // Reported last, when keys() and the row positions already show the new order. A drop on
        // the starting index reports nothing.
        if (_o.onReorder) _o.onReorder(from, to, _keys);
        return;
    }
    relayout(false);
}

void ReorderableListView::cancelDrag() {
    endDrag();
    relayout(false);
}

void ReorderableListView::autoScrollStep() {
    using namespace reorderable_list_view_impl;
    if (!isDragging()) return;
    const int y = viewport()->mapFromGlobal(_lastGlobal).y();
    const int h = viewport()->height();
    int step = 0;
    // The step grows with the depth into the edge band: at y 12 it is 12 * 36 / 48 = 9 pixels up
    // per tick. At y 47 the integer division gives 0, and the max turns that into 1.
    if (y < kAutoScrollEdge)
        step = -std::max(1, kAutoScrollMaxStep * (kAutoScrollEdge - y) / kAutoScrollEdge);
    else if (y > h - kAutoScrollEdge)
        step = std::max(1, kAutoScrollMaxStep * (y - (h - kAutoScrollEdge)) / kAutoScrollEdge);
    if (!step) return;
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(std::clamp(before + std::min(step, kAutoScrollMaxStep), bar->minimum(), bar->maximum()));
    // The content moved under a resting pointer, so the row and its target are worked out again.
    // At the end of the scroll range nothing changed.
    if (bar->value() != before) dragTo(_lastGlobal);
}

// Moves a row by one without a drag. An index of -1 from indexOfHandle, or a step past either end,
// does nothing. setKeys reuses the rows and renews the layout and the Tab order, after which the
// handle is scrolled into view at its new place.
void ReorderableListView::moveByKeyboard(int index, int delta, QWidget* handle) {
    const int to = index + delta;
    if (index < 0 || to < 0 || to >= _keys.size()) return;
    _keys = reorder::moved(_keys, index, to);
    setKeys(_keys);
    if (handle) {
        handle->setFocus(Qt::TabFocusReason);
        ensureWidgetVisible(handle);
    }
    if (_o.onReorder) _o.onReorder(index, to, _keys);
}

bool ReorderableListView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _content) {
        // The row sizes and tops depend on the content's width, so its own resizes need a layout
        // too.
        if (e->type() == QEvent::Resize) relayout(false);
        return QScrollArea::eventFilter(watched, e);
    }
    auto* handle = qobject_cast<SortHandleWidget*>(watched);
    if (!handle) return QScrollArea::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // Another press during a drag is left to the default handling and can't replace the lifted
        // row.
        if (me->button() != Qt::LeftButton || isDragging()) break;
        const int index = indexOfHandle(handle);
        if (index < 0) break;
        // Focus on the handle brings the Escape key to this filter while dragging.
        handle->setFocus(Qt::MouseFocusReason);
        handle->setCursor(Qt::ClosedHandCursor);
        _dragHandle = handle;
        beginDrag(index, me->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        if (isDragging() && handle == _dragHandle) {
            dragTo(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (isDragging() && handle == _dragHandle && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            handle->setCursor(Qt::OpenHandCursor);
            drop();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Escape && isDragging()) {
            handle->setCursor(Qt::OpenHandCursor);
            cancelDrag();
            return true;
        }
        if ((ke->modifiers() & Qt::ControlModifier) && (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) &&
            !isDragging()) {
            // The key is consumed even when the row is already at the end and can't move.
            moveByKeyboard(indexOfHandle(handle), ke->key() == Qt::Key_Up ? -1 : 1, handle);
            return true;
        }
        break;
    }
    default: break;
    }
    return QScrollArea::eventFilter(watched, e);
}

void ReorderableListView::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    relayout(false);
}

// Covers Escape when the key reaches the list itself and not one of the handles.
void ReorderableListView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && isDragging()) {
        cancelDrag();
        return;
    }
    QScrollArea::keyPressEvent(e);
}
