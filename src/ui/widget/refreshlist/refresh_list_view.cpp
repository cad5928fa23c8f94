/*
 * Shows a scrolling list that mixes widget rows (headers, an empty view, a footer) with painted
 * items of the caller's model. Rows presents them as one flat model, ListView measures, places and
 * paints them, and RowDelegate puts padding and separators around what the caller's delegate
 * draws. RefreshListView joins the three through callbacks and translates list rows back to source
 * rows before it calls the handlers in the options. Scrolling near the end starts loadMore, whose
 * state the footer shows; pulling is left to the ZVRefreshIndicator wrapped around the list.
 */
#include "ui/widget/refreshlist/refresh_list_view.h"

#include "ui/base/accessibility.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/plain_row_delegate.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QEasingCurve>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace refresh_list_view_impl {

// The rows the list shows: [headers][empty view][the caller's items][footer]. The empty view
// and the footer are always there and hidden by turns, so that a page load only inserts rows.
class Rows : public QAbstractListModel {
public:
    explicit Rows(QObject* parent) : QAbstractListModel(parent) {}

    void setUp(QAbstractItemModel* source, int headers) {
        beginResetModel();
        // Without this the former model would go on changing _items through the lambdas of
        // listen(). It also keeps a model that is set again from being connected twice.
        if (_source) disconnect(_source, nullptr, this, nullptr);
        _source = source;
        _headers = std::max(0, headers);
        _items = _source ? _source->rowCount() : 0;
        if (_source) listen();
        endResetModel();
    }

    int headers() const { return _headers; }
    int items() const { return _items; }
    int emptyRow() const { return _headers; }
    // With 2 headers and 3 items, rows 0 and 1 are headers, 2 is the empty view, 3 to 5 are the
    // items and 6 is the footer. The result does not depend on _items, so it can be used before
    // and after the count changes.
    int itemRow(int i) const { return _headers + 1 + i; }
    int footerRow() const { return _headers + 1 + _items; }
    bool isItem(int row) const { return row > _headers && row < footerRow(); }
    // Gives an invalid index for header, empty and footer rows; callers use that to tell them from
    // items. Items are read from column 0 of the source.
    QModelIndex toSource(const QModelIndex& i) const {
        return _source && i.isValid() && isItem(i.row()) ? _source->index(i.row() - _headers - 1, 0) : QModelIndex();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The 2 stands for the empty view and the footer, which are in the model even while they
        // are hidden.
        return parent.isValid() ? 0 : _headers + 2 + _items;
    }
    QVariant data(const QModelIndex& i, int role) const override {
        const QModelIndex s = toSource(i);
        return s.isValid() ? s.data(role) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        const QModelIndex s = toSource(i);
        // Items lose the editable flag. The widget rows are enabled but cannot be selected.
        return s.isValid() ? (_source->flags(s) & ~Qt::ItemIsEditable) : Qt::ItemIsEnabled;
    }

private:
    void listen() {
        // Source row numbers are moved to list rows: with one header, an insert at 5 to 7 becomes
        // 7 to 9. Changes below a valid parent are ignored, here and in the matching end signal,
        // so begin and end calls stay paired.
        connect(_source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex& p, int a, int b) {
            if (!p.isValid()) beginInsertRows({}, itemRow(a), itemRow(b));
        });
        connect(_source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& p, int a, int b) {
            if (p.isValid()) return;
            // The count has to be right before endInsertRows, which notifies the view and the
            // other listeners that read items().
            _items += b - a + 1;
            endInsertRows();
        });
        connect(_source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex& p, int a, int b) {
            if (!p.isValid()) beginRemoveRows({}, itemRow(a), itemRow(b));
        });
        connect(_source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& p, int a, int b) {
            if (p.isValid()) return;
            _items -= b - a + 1;
            endRemoveRows();
        });
        // A reset or a new order of the items: the item rows go and come again; the header, empty
        // and footer rows keep their widgets.
        auto dropAll = [this] {
            if (_items == 0) return;
            beginRemoveRows({}, itemRow(0), itemRow(_items - 1));
            _items = 0;
            endRemoveRows();
        };
        // Reads the count afresh from the source, so it must run once the source is in its new
        // state. An empty source inserts nothing, since a range of no rows is not valid.
        auto takeAll = [this] {
            const int n = _source->rowCount();
            if (n == 0) return;
            beginInsertRows({}, itemRow(0), itemRow(n - 1));
            _items = n;
            endInsertRows();
        };
        // The old items leave before the source resets and the new ones come after it, so the view
        // sees a plain removal and a plain insertion.
        connect(_source, &QAbstractItemModel::modelAboutToBeReset, this, dropAll);
        connect(_source, &QAbstractItemModel::modelReset, this, takeAll);
        connect(_source, &QAbstractItemModel::layoutChanged, this, [dropAll, takeAll] {
            dropAll();
            takeAll();
        });
        connect(_source, &QAbstractItemModel::rowsMoved, this, [dropAll, takeAll] {
            dropAll();
            takeAll();
        });
        connect(_source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                    if (a.parent().isValid()) return;
                    Q_EMIT dataChanged(index(itemRow(a.row())), index(itemRow(b.row())), roles);
                });
        connect(_source, &QObject::destroyed, this, [this] {
            // The signal comes out of the dying model's destructor, so nothing may be asked of the
            // model any more; the pointer and the count are simply cleared.
            beginResetModel();
            _source = nullptr;
            _items = 0;
            endResetModel();
        });
    }

    QAbstractItemModel* _source = nullptr;
    int _headers = 0;
    int _items = 0;
};

// Sizes every row, lays the widget rows out and hands the item rows to the caller's delegate;
// adds the separators and the padding.
class RowDelegate : public QStyledItemDelegate, public kit::RowSpeech {
public:
    RowDelegate(Rows* rows, QAbstractItemView* view) : QStyledItemDelegate(view), _rows(rows), _view(view) {}

    QAbstractItemDelegate* inner = nullptr;
    // The padding belongs to the content and scrolls with it. The separator is a height added
    // below rows, and the line is painted inside that height when it is switched on.
    QMargins padding;
    int separator = 0;
    bool line = false;

    void setInner(QAbstractItemDelegate* d) {
        // Setting the same delegate again must not leave two connections, and a replaced one must
        // no longer trigger measuring.
        if (inner) disconnect(inner, nullptr, this, nullptr);
        inner = d;
        if (!inner) return;
        connect(inner, &QAbstractItemDelegate::sizeHintChanged, this, [this](const QModelIndex& s) {
            // The inner delegate knows just the caller's model, so its row number is moved to the
            // list's numbering.
            if (s.isValid() && onRowChanged) onRowChanged(_rows->itemRow(s.row()));
        });
    }
    // A row's size may have changed: the view measures that row alone.
    std::function<void(int row)> onRowChanged;
    void rowChanged(int row) {
        if (onRowChanged) onRowChanged(row);
    }

    // The last row in sight: the footer when there are items, otherwise the empty view, because
    // the other of the two is hidden.
    int lastRow() const { return _rows->items() > 0 ? _rows->footerRow() : _rows->emptyRow(); }
    // The extra room of a row: the separator below it, the padding before the first row and
    // after the last.
    QMargins extra(int row) const {
        // The last row gets the bottom padding in place of a separator, so no gap or line follows
        // the end of the list.
        const bool last = row == lastRow();
        return {padding.left(), row == 0 ? padding.top() : 0, padding.right(), (last ? padding.bottom() : separator)};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int width = _view->viewport()->width();
        const QMargins m = extra(index.row());
        int h = 0;
        if (_rows->isItem(index.row())) {
            if (inner) {
                const int inside = width - m.left() - m.right();
                // The view measures with an option of the inner width already: no copy per row.
                if (option.rect.width() == inside) {
                    h = inner->sizeHint(option, _rows->toSource(index)).height();
                } else {
                    QStyleOptionViewItem o(option);
                    o.rect.setWidth(inside);
                    h = inner->sizeHint(o, _rows->toSource(index)).height();
                }
            }
        } else if (QWidget* w = _view->indexWidget(index)) {
            const int inside = width - m.left() - m.right();
            h = w->hasHeightForWidth() ? w->heightForWidth(inside) : w->sizeHint().height();
            // The limits matter for placeholders: a bare widget's size hint is -1, which becomes 0
            // and then stays within its fixed height. A widget with a minimum height gets at least
            // that much.
            h = std::clamp(std::max(h, 0), w->minimumHeight(), w->maximumHeight());
        }
        return {width, h + m.top() + m.bottom()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QMargins m = extra(index.row());
        // Must take off the same margins that sizeHint added, or the inner delegate would paint
        // into the separator or the padding.
        const QRect inside = option.rect.marginsRemoved(m);
        if (_rows->isItem(index.row()) && inner) {
            QStyleOptionViewItem o(option);
            o.rect = inside;
            // The current row of a focused list keeps its focus state, so the row paints its ring.
            o.state &= ~QStyle::State_Selected;
            inner->paint(p, o, _rows->toSource(index));
        }
        if (line && separator > 0 && index.row() != lastRow()) {
            const ThemeData& t = AppTheme::current();
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(t.dividerColor, t.dividerThickness));
            // Centres the line in the separator strip. A row at 100 with 48 px of content and a
            // separator of 1 has its inside end at 147, so the line lies at 148.5, the middle of
            // that pixel row.
            const double y = inside.bottom() + 1 + separator / 2.0;
            p->drawLine(QPointF(inside.left(), y), QPointF(inside.right() + 1, y));
            p->restore();
        }
    }

    // A press on a part of an item row that the inner delegate acts on itself (a link in a
    // painted text): taken there, and the row's own click is then swallowed.
    std::function<void()> onTaken;
    bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!inner || !_rows->isItem(index.row())) return false;
        QStyleOptionViewItem o(option);
        // The inner delegate must get the same rectangle it painted in, or its hit test on the
        // row's parts would be off by the padding.
        o.rect = option.rect.marginsRemoved(extra(index.row()));
        const QModelIndex source = _rows->toSource(index);
        if (!inner->editorEvent(e, const_cast<QAbstractItemModel*>(source.model()), o, source)) return false;
        if (onTaken) onTaken();
        return true;
    }

    // An item row reads as its inner delegate or the caller's model tells it.
    QString spokenText(const QModelIndex& index) const override {
        const QModelIndex source = _rows->toSource(index);
        if (!source.isValid()) return {};
        // The delegate's own wording wins, then the model's accessible text, then its display
        // text.
        if (const auto* speech = dynamic_cast<const kit::RowSpeech*>(inner)) {
            const QString s = speech->spokenText(source);
            if (!s.isEmpty()) return s;
        }
        const QString a = source.data(Qt::AccessibleTextRole).toString();
        return a.isEmpty() ? source.data(Qt::DisplayRole).toString() : a;
    }
    std::optional<bool> rowChecked(const QModelIndex& index) const override {
        const QModelIndex source = _rows->toSource(index);
        const auto* speech = dynamic_cast<const kit::RowSpeech*>(inner);
        if (!source.isValid() || !speech) return std::nullopt;
        return speech->rowChecked(source);
    }
    std::optional<bool> rowExpanded(const QModelIndex& index) const override {
        const QModelIndex source = _rows->toSource(index);
        const auto* speech = dynamic_cast<const kit::RowSpeech*>(inner);
        if (!source.isValid() || !speech) return std::nullopt;
        return speech->rowExpanded(source);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        // The base view places the row widgets through this call too, so they keep clear of the
        // padding and the separator just as painted rows do.
        editor->setGeometry(option.rect.marginsRemoved(extra(index.row())));
    }

private:
    Rows* _rows;
    QAbstractItemView* _view;
};

// A column of rows of any height, stacked from the top. The height of every row is kept, so
// that a page of inserted rows measures only its own rows and a scroll finds the rows in sight
// by a binary search: the cost of a page load does not grow with the rows before it. Rows
// reported hidden take no room. Rows are measured again when the width changes, on a reset, on
// a data change of the row and when a row widget asks for a new size.
class ListView : public QAbstractItemView {
public:
    // Tells whether a row takes no room at the moment; measure() then gives it height 0.
    std::function<bool(int row)> hidden;
    // Lists the rows whose height comes from a widget; these are measured again when the viewport
    // gets a layout request.
    std::function<QList<int>()> widgetRows;
    // The delegate's padding left and right: rows are measured at the width inside it.
    int inset = 0;
    // A press held still on a row for the platform's press-and-hold time; the click that
    // ends it is swallowed.
    std::function<bool(const QModelIndex&)> longPressed; // true: taken
    // The menu key on the current row, or a right click on a row; true: taken.
    std::function<bool(const QModelIndex&)> menuAsked;
    // When set, the next click is dropped. A long press or a part of the row that handled the
    // mouse sets it; the click handler reads and clears it, and a new press clears it too.
    bool swallowClick = false;

    ListView() {
        setObjectName(QStringLiteral("refreshListScroll"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setMouseTracking(true);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        AppTheme::watch(this, [this] { viewport()->update(); });
    }

    int measuredRows() const { return int(_heights.size()); }
    int contentHeight() const { return _tops.empty() ? 0 : _tops.back(); }

    // Measures one row again (its widget, its separator or whether it is hidden changed).
    void remeasure(int row) {
        if (row < 0 || row >= measuredRows()) return;
        const QStyleOptionViewItem o = measureOption();
        const int h = measure(row, o);
        // An unchanged height ends the work here, with no new positions, no scroll range and no
        // repaint.
        if (h == _heights[size_t(row)]) return;
        _heights[size_t(row)] = h;
        relayFrom(row);
        changed();
    }

    void setModel(QAbstractItemModel* m) override {
        disconnect(_removed);
        QAbstractItemView::setModel(m);
        // The heights are cut before the rows leave, in rowsAboutToBeRemoved; the scroll range and
        // the repaint wait for this signal, when the model no longer has the rows.
        if (m) _removed = connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { changed(); });
        measureAll();
    }

    QRect visualRect(const QModelIndex& index) const override {
        if (!index.isValid() || index.parent() != rootIndex()) return {};
        const int r = index.row();
        if (r < 0 || r >= measuredRows() || _heights[size_t(r)] <= 0) return {};
        // Turns a content position into a viewport one: a row at 300 with the list scrolled by 120
        // starts at 180. Hidden rows have returned an empty rectangle above.
        return {0, _tops[size_t(r)] - verticalOffset(), viewport()->width(), _heights[size_t(r)]};
    }

    QModelIndex indexAt(const QPoint& p) const override {
        const int r = rowAt(p.y() + verticalOffset());
        return r < 0 || !model() ? QModelIndex() : model()->index(r, 0, rootIndex());
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        const QRect r = visualRect(index);
        if (!r.isValid()) return;
        const int h = viewport()->height();
        int v = verticalScrollBar()->value();
        switch (hint) {
        case PositionAtTop: v += r.top(); break;
        case PositionAtBottom: v += r.bottom() + 1 - h; break;
        case PositionAtCenter: v += r.center().y() - h / 2; break;
        case EnsureVisible:
            if (r.top() < 0)
                v += r.top();
            else if (r.bottom() >= h)
                v += std::min(r.top(), r.bottom() + 1 - h);
            break;
        }
        verticalScrollBar()->setValue(v);
    }

    void doItemsLayout() override {
        // Measured first, because the base layout goes on to update the geometry, which needs the
        // total height.
        measureAll();
        QAbstractItemView::doItemsLayout();
    }

    void reset() override {
        QAbstractItemView::reset();
        // Measured after the base has let go of the old row widgets, so their sizes cannot enter
        // the new heights.
        measureAll();
        changed();
    }

protected:
    // Assistive technology hears the row the keys move to.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QAbstractItemView::currentChanged(current, previous);
        kit::announceCurrentRow(this, current);
    }
    void focusInEvent(QFocusEvent* e) override {
        QAbstractItemView::focusInEvent(e);
        if (currentIndex().isValid()) kit::announceCurrentRow(this, currentIndex());
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
        const int n = measuredRows();
        if (!model() || n == 0) return {};
        auto shown = [this](int r) { return _heights[size_t(r)] > 0; };
        int r = currentIndex().isValid() ? currentIndex().row() : -1;
        int step = 1;
        switch (action) {
        case MoveUp:
        case MovePrevious:
        case MovePageUp: step = -1; break;
        case MoveHome: r = -1; break;
        case MoveEnd:
            r = n;
            step = -1;
            break;
        default: break;
        }
        // Steps over rows of height 0, such as the hidden empty view. Home and End start just
        // outside the list, at -1 and n, so the first step lands on an end row; running off either
        // end leaves the current row as it is.
        for (r += step; r >= 0 && r < n; r += step)
            if (shown(r)) return model()->index(r, 0, rootIndex());
        return currentIndex();
    }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return verticalScrollBar()->value(); }
    bool isIndexHidden(const QModelIndex& index) const override { return hidden && hidden(index.row()); }

    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override {
        if (!model() || !selectionModel()) return;
        const QRect r = rect.normalized();
        const int first = rowAt(r.top() + verticalOffset()), last = rowAt(r.bottom() + verticalOffset());
        if (first < 0 || last < 0) return;
        selectionModel()->select(
            QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())), flags);
    }

    QRegion visualRegionForSelection(const QItemSelection& selection) const override {
        QRegion region;
        for (const QItemSelectionRange& range : selection) {
            if (range.parent() != rootIndex()) continue;
            for (int r = range.top(); r <= range.bottom(); ++r)
                region += visualRect(model()->index(r, 0, rootIndex()));
        }
        return region;
    }

    void rowsInserted(const QModelIndex& parent, int first, int last) override {
        // The kept heights must cover everything before the insertion point, otherwise the new
        // ones could not be put in their place.
        if (parent == rootIndex() && first <= measuredRows()) {
            const QStyleOptionViewItem o = measureOption();
            std::vector<int> added;
            added.reserve(size_t(last - first + 1));
            for (int r = first; r <= last; ++r)
                added.push_back(measure(r, o));
            // Inserted as one block, so the later heights move once. The base call comes
            // afterwards and already finds the new positions.
            _heights.insert(_heights.begin() + first, added.begin(), added.end());
            relayFrom(first);
        }
        QAbstractItemView::rowsInserted(parent, first, last);
        changed();
    }

    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override {
        QAbstractItemView::rowsAboutToBeRemoved(parent, first, last);
        if (parent != rootIndex() || last >= measuredRows()) return;
        // From here until the model finishes the removal, the list of heights is shorter than the
        // model.
        _heights.erase(_heights.begin() + first, _heights.begin() + last + 1);
        relayFrom(first);
    }

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        if (!topLeft.isValid() || topLeft.parent() != rootIndex()) return;
        const int first = topLeft.row(), last = std::min(bottomRight.row(), measuredRows() - 1);
        const QStyleOptionViewItem o = measureOption();
        bool moved = false;
        for (int r = first; r <= last; ++r) {
            const int h = measure(r, o);
            moved |= h != _heights[size_t(r)];
            _heights[size_t(r)] = h;
        }
        // When no height changed, positions and scroll range still hold; repainting the rows is
        // the base call's part.
        if (!moved) return;
        relayFrom(first);
        changed();
    }

    void updateGeometries() override {
        const int h = viewport()->height();
        verticalScrollBar()->setSingleStep(metrics::size::row / 2);
        verticalScrollBar()->setPageStep(std::max(1, h));
        // Content of 1000 in a viewport of 400 can scroll from 0 to 600. Shorter content gives a
        // range of 0.
        verticalScrollBar()->setRange(0, std::max(0, contentHeight() - h));
        // Called last because setRange may pull the scroll value back, and the row widgets are
        // placed from that value.
        QAbstractItemView::updateGeometries();
    }

    // Shifts the painted pixels and the viewport's child widgets together, so row widgets travel
    // with the painted rows.
    void scrollContentsBy(int dx, int dy) override { viewport()->scroll(dx, dy); }

    QSize viewportSizeHint() const override { return {viewport()->width(), contentHeight()}; }

    void resizeEvent(QResizeEvent* e) override {
        QAbstractItemView::resizeEvent(e);
        // A change of height alone cannot alter the rows, so the kept heights stay and just the
        // scroll range is renewed.
        if (viewport()->width() != _measuredWidth) {
            measureAll(); // widths of the rows follow the viewport
            changed();
        } else {
            updateGeometries();
        }
    }

    bool viewportEvent(QEvent* e) override {
        switch (e->type()) {
        case QEvent::LayoutRequest: // a row widget asks for another size
            if (widgetRows)
                for (int r : widgetRows())
                    remeasure(r);
            break;
        case QEvent::Leave: setHover({}); break;
        default: break;
        }
        return QAbstractItemView::viewportEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override {
        // Clears what an earlier press left behind. It must come before the base call at the end,
        // which passes the press to the delegate and may set the flag anew.
        swallowClick = false;
        _holdTimer.stop();
        if (longPressed && e->button() == Qt::LeftButton) {
            _holdIndex = indexAt(e->position().toPoint());
            _holdAt = e->position().toPoint();
            if (_holdIndex.isValid()) {
                // The single-shot flag also marks the timer as connected, so the lambda is
                // attached on the first hold and not again on every press.
                if (!_holdTimer.isSingleShot()) {
                    _holdTimer.setSingleShot(true);
                    connect(&_holdTimer, &QTimer::timeout, this, [this] {
                        // A persistent index follows its row when others are inserted above it
                        // during the hold and turns invalid when the row is removed.
                        const QPersistentModelIndex i = _holdIndex;
                        if (!i.isValid() || !longPressed) return;
                        swallowClick = longPressed(i);
                    });
                }
                _holdTimer.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
            }
        }
        QAbstractItemView::mousePressEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        // Stopped before the base handles the release, so a short press cannot become a long press
        // after its click.
        _holdTimer.stop();
        QAbstractItemView::mouseReleaseEvent(e);
    }

    // Enter, Return and Space open the current row as a click does.
    void keyPressEvent(QKeyEvent* e) override {
        const int k = e->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && e->modifiers() == Qt::NoModifier &&
            currentIndex().isValid()) {
            // A flag left from a long press whose click never came must not swallow this
            // activation.
            swallowClick = false;
            emit clicked(currentIndex());
            e->accept();
            return;
        }
        QAbstractItemView::keyPressEvent(e);
    }

    void contextMenuEvent(QContextMenuEvent* e) override {
        // The keyboard's request has no row under a pointer, so it uses the current one.
        const QModelIndex i = e->reason() == QContextMenuEvent::Mouse ? indexAt(e->pos()) : currentIndex();
        if (i.isValid() && menuAsked && menuAsked(i)) {
            e->accept();
            return;
        }
        QAbstractItemView::contextMenuEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        // Moving as far as a drag start means the press is no longer held still. The distance is
        // taken from where it began.
        if (_holdTimer.isActive() &&
            (e->position().toPoint() - _holdAt).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
            _holdTimer.stop();
        QAbstractItemView::mouseMoveEvent(e);
        setHover(indexAt(e->position().toPoint()));
    }

    void paintEvent(QPaintEvent* e) override {
        if (!model()) return;
        QPainter painter(viewport());
        QStyleOptionViewItem base;
        initViewItemOption(&base);
        const QRect area = e->rect();
        const int off = verticalOffset();
        // Finds the first row to paint by binary search; the loop stops at the first row below the
        // exposed area, so the cost depends on the rows in sight and not on the length of the
        // list.
        int r = rowAt(std::max(0, area.top() + off));
        if (r < 0) return;
        const bool focused = hasFocus();
        for (; r < measuredRows() && _tops[size_t(r)] - off <= area.bottom(); ++r) {
            if (_heights[size_t(r)] <= 0) continue;
            const QModelIndex i = model()->index(r, 0, rootIndex());
            QStyleOptionViewItem o(base);
            o.rect = {0, _tops[size_t(r)] - off, viewport()->width(), _heights[size_t(r)]};
            o.index = i;
            if (!(model()->flags(i) & Qt::ItemIsEnabled)) o.state &= ~QStyle::State_Enabled;
            if (i == _hover) o.state |= QStyle::State_MouseOver;
            if (focused && i == currentIndex()) o.state |= QStyle::State_HasFocus;
            if (selectionModel() && selectionModel()->isSelected(i)) o.state |= QStyle::State_Selected;
            itemDelegateForIndex(i)->paint(&painter, o, i);
        }
    }

private:
    QStyleOptionViewItem measureOption() {
        QStyleOptionViewItem o;
        initViewItemOption(&o);
        // The width already leaves out the side padding, which lets RowDelegate::sizeHint use this
        // option without copying it for each row.
        o.rect = QRect(0, 0, viewport()->width() - inset, 0);
        return o;
    }

    int measure(int row, const QStyleOptionViewItem& o) const {
        if (hidden && hidden(row)) return 0;
        const QModelIndex i = model()->index(row, 0, rootIndex());
        QAbstractItemDelegate* d = itemDelegateForIndex(i);
        // A height below 0 is raised to 0, because the binary search in rowAt needs positions that
        // never decrease.
        return d ? std::max(0, d->sizeHint(o, i).height()) : 0;
    }

    void measureAll() {
        _measuredWidth = viewport()->width();
        const int n = model() ? model()->rowCount(rootIndex()) : 0;
        _heights.assign(size_t(n), 0);
        const QStyleOptionViewItem o = measureOption();
        // Asks every row for its size, so the cost grows with the list. Inserts and data changes
        // measure just the rows they touch.
        for (int r = 0; r < n; ++r)
            _heights[size_t(r)] = measure(r, o);
        relayFrom(0);
    }

    // The tops of every row from this one on.
    void relayFrom(int row) {
        const size_t n = _heights.size();
        // One entry more than there are rows: heights 40, 0 and 60 give tops 0, 40, 40 and 100,
        // and the last one is the content height. Tops up to the given row are kept, so the
        // heights before it must not have changed.
        _tops.resize(n + 1);
        size_t r = size_t(std::clamp(row, 0, int(n)));
        if (r == 0) _tops[0] = 0;
        for (; r < n; ++r)
            _tops[r + 1] = _tops[r] + _heights[r];
    }

    // The row at a height in the content; -1 past the rows.
    int rowAt(int y) const {
        if (y < 0 || y >= contentHeight()) return -1;
        // Takes the last row whose top is not below y. With tops 0, 40, 40 and 100, y = 39 is row
        // 0 and y = 40 is row 2, so the hidden row 1 is never hit.
        const auto it = std::upper_bound(_tops.begin(), _tops.end(), y);
        return int(it - _tops.begin()) - 1;
    }

    void setHover(const QModelIndex& i) {
        if (i == _hover) return;
        // The row that loses the hover is repainted as well as the one that gains it.
        viewport()->update(visualRect(_hover));
        _hover = i;
        viewport()->update(visualRect(_hover));
    }

    void changed() {
        updateGeometries();
        viewport()->update();
    }

    std::vector<int> _heights;
    // Starts with a single 0, so an empty list has a content height of 0 and rowAt finds nothing.
    std::vector<int> _tops{0};
    // -1 matches no real width, so a resize before the first measuring measures all rows.
    int _measuredWidth = -1;
    QPersistentModelIndex _hover;
    QTimer _holdTimer;
    QPersistentModelIndex _holdIndex;
    QPoint _holdAt;
    QMetaObject::Connection _removed;
};

// A load started by scrolling: nobody awaits it, so its failure ends here.
QCoro::Task<void> loadMoreFromScroll(RefreshListView* view) {
    try {
        co_await view->loadMore();
    } catch (const std::exception& e) {
        qCWarning(lcUi, "RefreshListView: loading the next page failed: %s", e.what());
    } catch (...) {
        qCWarning(lcUi, "RefreshListView: loading the next page failed");
    }
}

QWidget* emptyBox(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    // Stands in where no widget was supplied, so that the row still has one. It adds no height of
    // its own.
    w->setFixedHeight(0);
    return w;
}

} // namespace refresh_list_view_impl

using namespace refresh_list_view_impl;

RefreshListView::RefreshListView(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("refreshListView"));
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _list = new ListView;
    _rows = new Rows(this);
    // The view gets the model before the two row signals below are connected. Its own slots
    // therefore run first, and syncSpecialRows finds the heights already in line with the model.
    _list->setModel(_rows);
    _delegate = new RowDelegate(_rows, _list);
    _delegate->onRowChanged = [this](int row) { _list->remeasure(row); };
    _delegate->onTaken = [this] { _list->swallowClick = true; };
    _list->hidden = [this](int row) {
        // One of the two rows is always hidden: the empty view when there are items, the footer
        // when there are none.
        const bool items = _rows->items() > 0;
        return (row == _rows->emptyRow() && items) || (row == _rows->footerRow() && !items);
    };
    _list->widgetRows = [this] {
        QList<int> rows;
        for (int i = 0; i < _rows->headers(); ++i)
            rows << i;
        rows << _rows->emptyRow() << _rows->footerRow();
        return rows;
    };
    _list->setItemDelegate(_delegate);
    _plain = new PlainRowDelegate(this);
    _outer->addWidget(_list);
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &RefreshListView::onScrolled);
    connect(_rows, &QAbstractItemModel::rowsInserted, this, &RefreshListView::syncSpecialRows);
    connect(_rows, &QAbstractItemModel::rowsRemoved, this, &RefreshListView::syncSpecialRows);
    _list->longPressed = [this](const QModelIndex& i) {
        const QModelIndex s = _rows->toSource(i);
        // Returning false without a handler leaves the click alive, so a long hold then still
        // opens the item.
        if (!s.isValid() || !_o.onItemLongPress) return false;
        _o.onItemLongPress(s.row());
        return true;
    };
    _list->menuAsked = [this](const QModelIndex& i) {
        const QModelIndex s = _rows->toSource(i);
        if (!s.isValid() || !_o.onItemMenu) return false;
        _o.onItemMenu(s.row());
        return true;
    };
    connect(_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // Reads and clears the flag in one step, so just one click is lost.
        if (std::exchange(_list->swallowClick, false)) return;
        const QModelIndex s = _rows->toSource(i);
        if (s.isValid() && _o.onItemClick) _o.onItemClick(s.row());
    });
    applyRefresh();
    applyOptions();
}

RefreshListView::~RefreshListView() = default;

QAbstractItemView* RefreshListView::listView() const { return _list; }

int RefreshListView::itemCount() const { return _rows->items(); }

void RefreshListView::setOptions(Options o) {
    // New options renew the whole list, including header, empty and footer widgets; setHasMore is
    // the lighter way when just that flag changes.
    _o = std::move(o);
    applyRefresh();
    applyOptions();
}

void RefreshListView::setHasMore(bool hasMore) {
    if (_o.hasMore == hasMore) return;
    _o.hasMore = hasMore;
    rebuildFooter();
}

void RefreshListView::applyRefresh() {
    if (_indicator) {
        // Once made, the indicator stays around the list. Options without a refresh action just
        // switch its pulling off.
        _indicator->setOnRefresh(_o.onRefresh);
        _indicator->setPullEnabled(bool(_o.onRefresh));
        return;
    }
    if (!_o.onRefresh) return;
    // The list leaves this layout first, because the indicator's own layout takes it over as its
    // child.
    _outer->removeWidget(_list);
    _indicator = new ZVRefreshIndicator({.child = _list, .enabled = true, .onRefresh = _o.onRefresh});
    _outer->addWidget(_indicator);
}

void RefreshListView::applyOptions() {
    // Padding, separator and inner delegate must be in place before setUp, whose reset measures
    // rows with them.
    _delegate->padding = _o.padding.value_or(QMargins());
    _list->inset = _delegate->padding.left() + _delegate->padding.right();
    _delegate->separator = std::max(0, _o.separatorHeight);
    _delegate->line = _o.separatorLine;
    _delegate->setInner(_o.delegate ? _o.delegate : _plain);
    // The reset below removes the old row widgets. With _footer null, rebuildFooter does nothing
    // until the new footer exists.
    _footer = nullptr;
    _footerContent = nullptr;
    _rows->setUp(_o.model, _o.headerCount); // the view lets go of the old row widgets
    rebuildHeaders();
    if (_o.emptyView) {
        _empty = _o.emptyView();
    } else {
        _empty = emptyBox("refreshListBlank");
    }
    _list->setIndexWidget(_rows->index(_rows->emptyRow()), _empty);
    _footer = new QWidget;
    _footer->setObjectName(QStringLiteral("refreshListFooter"));
    auto* l = new QVBoxLayout(_footer);
    l->setContentsMargins(0, 0, 0, 0);
    _list->setIndexWidget(_rows->index(_rows->footerRow()), _footer);
    rebuildFooter();
    syncSpecialRows();
}

void RefreshListView::rebuildHeaders() {
    _headers.clear();
    for (int i = 0; i < _rows->headers(); ++i) {
        QWidget* w = _o.headerBuilder ? _o.headerBuilder(this, i) : nullptr;
        // A builder may return null; the placeholder keeps _headers in step with the row numbers.
        if (!w) w = emptyBox("refreshListBlank");
        _headers << w;
        _list->setIndexWidget(_rows->index(i), w);
    }
}

void RefreshListView::syncSpecialRows() {
    // The empty row shows without items, the footer with them.
    _list->remeasure(_rows->emptyRow());
    _list->remeasure(_rows->footerRow());
}

// Counts rows as seen from outside, without the hidden one: 2 headers and 3 items make 6 with the
// footer, and 2 headers without items make 3 with the empty view.
int RefreshListView::rowCount() const { return _rows->headers() + (_rows->items() > 0 ? _rows->items() + 1 : 1); }

// Takes the same outside numbering as rowCount. Item rows are painted and have no widget, so they
// give null.
QWidget* RefreshListView::rowWidget(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    if (row < _rows->headers()) return _headers.value(row);
    if (_rows->items() == 0) return _empty;
    if (row == rowCount() - 1) return _footer;
    return nullptr;
}

QRect RefreshListView::rowRect(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    int r = row;
    if (row >= _rows->headers() && _rows->items() > 0) r = row + 1; // past the hidden empty row
    return _list->visualRect(_rows->index(r));
}

void RefreshListView::scrollToRow(int row, int durationMs, const QEasingCurve& curve) {
    const QRect r = rowRect(row);
    if (!r.isValid()) return;
    QScrollBar* bar = _list->verticalScrollBar();
    const int from = bar->value();
    // The rectangle is relative to the viewport, so the scroll value is added to it. At 100, with
    // the row's top at 250 and a maximum of 300, the target 350 becomes 300, and the row then
    // stops short of the top edge.
    _scrollTarget = std::clamp(from + r.top(), bar->minimum(), bar->maximum());
    // A scroll still running has to end first, or the two animations would set the bar in turns.
    if (_scrollAnimation) _scrollAnimation->stop();
    if (durationMs <= 0 || from == _scrollTarget) {
        bar->setValue(_scrollTarget);
        return;
    }
    auto* a = new QVariantAnimation(this);
    a->setStartValue(from);
    a->setEndValue(_scrollTarget);
    a->setDuration(durationMs);
    a->setEasingCurve(curve);
    connect(a, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    _scrollAnimation = a;
    kit::startAnimation(a, QAbstractAnimation::DeleteWhenStopped);
}

void RefreshListView::rebuildFooter() {
    if (!_footer) return;
    if (_footerContent) {
        // Removed and hidden right away, because deleteLater leaves it alive until the event loop
        // runs and it would still count in the footer's height.
        _footer->layout()->removeWidget(_footerContent);
        _footerContent->hide();
        _footerContent->deleteLater();
    }
    QWidget* c = nullptr;
    // Loading wins over hasMore: the spinner stays until the load ends, whatever the flag says
    // meanwhile.
    if (_loadingMore) {
        c = new QWidget;
        c->setObjectName(QStringLiteral("loadMoreIndicator"));
        auto* l = new QVBoxLayout(c);
        l->setContentsMargins(0, metrics::space::l, 0, metrics::space::l);
        l->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignCenter);
    } else if (_o.hasMore) {
        c = emptyBox("loadMoreIdle");
    } else {
        c = _o.noMoreView ? _o.noMoreView() : nullptr;
        if (!c) c = emptyBox("refreshListNoMoreBlank");
    }
    _footer->layout()->addWidget(c);
    _footerContent = c;
    // Lays the footer out now, because the next line measures the row and would otherwise get the
    // size of the former content.
    _footer->layout()->activate();
    _delegate->rowChanged(_rows->footerRow());
}

void RefreshListView::onScrolled(int value) {
    // Scrolling sends this for every step; the loading flag keeps one approach to the end from
    // starting many loads. An empty list loads nothing from here.
    if (!_o.hasMore || _loadingMore || _rows->items() <= 0) return;
    if (value >= _list->verticalScrollBar()->maximum() - kLoadMoreExtent) detach(loadMoreFromScroll(this), "more rows");
}

void RefreshListView::setLoadingMore(bool v) {
    // Set before the footer is rebuilt, which picks its content by this flag, and before the
    // signal, whose listeners may read it.
    _loadingMore = v;
    rebuildFooter();
    emit loadingMoreChanged(v);
}

QCoro::Task<void> RefreshListView::loadMore() {
    // A call while a load is running returns at once and does not wait for that load.
    if (!_o.hasMore || _loadingMore || !_o.onLoadMore) co_return;
    // The view may be destroyed while the action is suspended, so its members are touched
    // afterwards just through this pointer.
    QPointer<RefreshListView> self(this);
    Action action = _o.onLoadMore; // lives in this frame while the caller's coroutine runs
    setLoadingMore(true);
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // Kept until the loading state has been taken back. The caller then gets the failure with
        // the footer already out of its spinner.
        failure = std::current_exception();
    }
    if (self) self->setLoadingMore(false);
    if (failure) std::rethrow_exception(failure);
}
