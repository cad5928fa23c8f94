/*
 * Shows a paged list in one Qt list view whose model wraps the caller's model. Rows puts header,
 * empty-view and footer rows around the items, RowDelegate sizes and paints all of them, and
 * RefreshListView sets widgets on the extra rows and runs the page loads. Changes of the caller's
 * model pass through Rows as inserts and removals, and their signals make the view switch between
 * empty view and footer. Scrolling near the end starts loadMore, which awaits the caller's action
 * while the footer shows a spinner.
 */
#include "widgets/refresh_list_view.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/plain_row_delegate.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>
#include <exception>

namespace refresh_list_view_impl {

// The rows the list shows: [headers][empty view][the caller's items][footer]. The empty view
// and the footer are always there and hidden by turns, so that a page load only inserts rows.
class Rows : public QAbstractListModel {
public:
    explicit Rows(QObject* parent) : QAbstractListModel(parent) {}

    // The reset makes the list drop its index widgets, so applyOptions has to set the header,
    // empty and footer widgets again after this call. The old source is disconnected even when it
    // is the same model; otherwise each signal would be connected twice and an insert counted
    // double.
    void setUp(QAbstractItemModel* source, int headers) {
        beginResetModel();
        if (_source) disconnect(_source, nullptr, this, nullptr);
        _source = source;
        _headers = std::max(0, headers);
        _items = _source ? _source->rowCount() : 0;
        if (_source) listen();
        endResetModel();
    }

    int headers() const { return _headers; }
    int items() const { return _items; }
    // With 2 headers and 5 items the empty view is row 2, the items are rows 3 to 7 and the footer
    // is row 8, which makes 9 rows in all.
    int emptyRow() const { return _headers; }
    int itemRow(int i) const { return _headers + 1 + i; }
    int footerRow() const { return _headers + 1 + _items; }
    bool isItem(int row) const { return row > _headers && row < footerRow(); }
    QAbstractItemModel* source() const { return _source; }
    // Gives an invalid index for header, empty and footer rows; data(), flags() and the click
    // handler rely on that to leave those rows alone.
    QModelIndex toSource(const QModelIndex& i) const {
        return _source && i.isValid() && isItem(i.row()) ? _source->index(i.row() - _headers - 1, 0) : QModelIndex();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : _headers + 2 + _items;
    }
    QVariant data(const QModelIndex& i, int role) const override {
        const QModelIndex s = toSource(i);
        return s.isValid() ? s.data(role) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        const QModelIndex s = toSource(i);
        return s.isValid() ? (_source->flags(s) & ~Qt::ItemIsEditable) : Qt::ItemIsEnabled;
    }

private:
    void listen() {
        // Positions of the source become rows of this model before the base class hears of them:
        // with one header, items 5 to 9 are inserted as rows 7 to 11. Changes below a parent index
        // are ignored, as the list shows top-level rows only.
        connect(_source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex& p, int a, int b) {
            if (!p.isValid()) beginInsertRows({}, itemRow(a), itemRow(b));
        });
        connect(_source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& p, int a, int b) {
            if (p.isValid()) return;
            // The count has to change between the begin and end calls, because the list asks for
            // rowCount() as soon as endInsertRows() announces the rows.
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
            // An empty range would be passed as last before first, which beginRemoveRows does not
            // accept; takeAll returns early for the same reason.
            if (_items == 0) return;
            beginRemoveRows({}, itemRow(0), itemRow(_items - 1));
            _items = 0;
            endRemoveRows();
        };
        auto takeAll = [this] {
            const int n = _source->rowCount();
            if (n == 0) return;
            beginInsertRows({}, itemRow(0), itemRow(n - 1));
            _items = n;
            endInsertRows();
        };
        connect(_source, &QAbstractItemModel::modelAboutToBeReset, this, dropAll);
        connect(_source, &QAbstractItemModel::modelReset, this, takeAll);
        // The source has already changed here, so the rows are removed by the old _items and then
        // counted afresh from the source.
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
        // When destroyed is sent only the QObject part of the source is left, so the pointer and
        // the count are cleared without a call on it.
        connect(_source, &QObject::destroyed, this, [this] {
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
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(Rows* rows, QListView* view) : QStyledItemDelegate(view), _rows(rows), _view(view) {}

    QAbstractItemDelegate* inner = nullptr;
    QMargins padding;
    int separator = 0;
    bool line = false;

    // The delegate reports size changes with an index of the source, which is turned into the row
    // of this model before it is passed on. The former delegate is disconnected so that its
    // signals no longer cause a layout.
    void setInner(QAbstractItemDelegate* d) {
        if (inner) disconnect(inner, nullptr, this, nullptr);
        inner = d;
        if (!inner) return;
        connect(inner, &QAbstractItemDelegate::sizeHintChanged, this, [this](const QModelIndex& s) {
            if (s.isValid()) Q_EMIT sizeHintChanged(_rows->index(_rows->itemRow(s.row())));
        });
    }
    // Makes the list measure its rows again. The extra rows need this call because the list does
    // not follow size changes of index widgets by itself.
    void rowChanged(int row) { Q_EMIT sizeHintChanged(_rows->index(row)); }

    // The footer is hidden while there are no items, so the empty view then ends the list and
    // takes the bottom padding.
    int lastRow() const { return _rows->items() > 0 ? _rows->footerRow() : _rows->emptyRow(); }
    // The extra room of a row: the separator below it, the padding before the first row and
    // after the last.
    QMargins extra(int row) const {
        const bool last = row == lastRow();
        return {padding.left(), row == 0 ? padding.top() : 0, padding.right(), (last ? padding.bottom() : separator)};
    }

    // The content is measured at the width left between the side paddings, then the margins are
    // added. With a viewport of 400 and 16 on both sides, the inner delegate measures at 368; if
    // it answers 48 and the separator is 10, the row is 58 high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int width = _view->viewport()->width();
        const QMargins m = extra(index.row());
        int h = 0;
        if (_rows->isItem(index.row())) {
            if (inner) {
                QStyleOptionViewItem o(option);
                o.rect.setWidth(width - m.left() - m.right());
                h = inner->sizeHint(o, _rows->toSource(index)).height();
            }
        } else if (QWidget* w = _view->indexWidget(index)) {
            const int inside = width - m.left() - m.right();
            h = w->hasHeightForWidth() ? w->heightForWidth(inside) : w->sizeHint().height();
            // A plain widget without a layout hints a height of -1, which is raised to 0 first.
            // The clamp then applies a fixed height, which a size hint alone does not report.
            h = std::clamp(std::max(h, 0), w->minimumHeight(), w->maximumHeight());
        }
        return {width, h + m.top() + m.bottom()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QMargins m = extra(index.row());
        const QRect inside = option.rect.marginsRemoved(m);
        if (_rows->isItem(index.row()) && inner) {
            QStyleOptionViewItem o(option);
            o.rect = inside;
            // Without these two states the inner delegate draws no focus frame or highlight of its
            // own on the row that was last clicked.
            o.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
            inner->paint(p, o, _rows->toSource(index));
        }
        if (line && separator > 0 && index.row() != lastRow()) {
            const ThemeData& t = AppTheme::current();
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(t.dividerColor, t.dividerThickness));
            // QRect::bottom() is the last pixel inside, hence the + 1. The line runs through the
            // middle of the separator: with inside ending at 57 and a separator of 10, y is 63.
            const double y = inside.bottom() + 1 + separator / 2.0;
            p->drawLine(QPointF(inside.left(), y), QPointF(inside.right() + 1, y));
            p->restore();
        }
    }

    // The list also places index widgets through this method, so header, empty and footer widgets
    // keep clear of the padding and the separator as painted items do.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        editor->setGeometry(option.rect.marginsRemoved(extra(index.row())));
    }

private:
    Rows* _rows;
    QListView* _view;
};

class ListView : public QListView {
public:
    ListView() {
        setObjectName(QStringLiteral("refreshListScroll"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Scroll bar values are pixels in this mode. onScrolled compares them with
        // kLoadMoreExtent, which would otherwise count rows.
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(QAbstractItemView::NoSelection);
        setResizeMode(QListView::Adjust);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setMouseTracking(true);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        // paint() reads the divider colour each time, so a repaint is enough to follow a new
        // theme.
        AppTheme::watch(this, [this] { viewport()->update(); });
    }
    // Index widgets of rows hidden by turns.
    void resizeEvent(QResizeEvent* e) override {
        QListView::resizeEvent(e);
        scheduleDelayedItemsLayout(); // widths of the rows follow the viewport
    }
};

// A load started by scrolling: nobody awaits it, so its failure ends here.
QCoro::Task<void> loadMoreFromScroll(RefreshListView* view) {
    try {
        co_await view->loadMore();
    } catch (const std::exception& e) {
        qWarning("RefreshListView: loading the next page failed: %s", e.what());
    } catch (...) {
        qWarning("RefreshListView: loading the next page failed");
    }
}

// A widget of no height for a row or footer that has nothing to show; the row still exists and
// keeps its number.
QWidget* emptyBox(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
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
    _list->setModel(_rows);
    _delegate = new RowDelegate(_rows, _list);
    _list->setItemDelegate(_delegate);
    _plain = new PlainRowDelegate(this);
    _outer->addWidget(_list);
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &RefreshListView::onScrolled);
    // Rows has updated its item count before these signals are sent, so syncSpecialRows decides by
    // the new count.
    connect(_rows, &QAbstractItemModel::rowsInserted, this, &RefreshListView::syncSpecialRows);
    connect(_rows, &QAbstractItemModel::rowsRemoved, this, &RefreshListView::syncSpecialRows);
    connect(_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // Clicks on header, empty or footer rows map to an invalid index and end here; the caller
        // gets the row number of its own model.
        const QModelIndex s = _rows->toSource(i);
        if (s.isValid() && _o.onItemClick) _o.onItemClick(s.row());
    });
    applyRefresh();
    applyOptions();
}

RefreshListView::~RefreshListView() = default;

QListView* RefreshListView::listView() const { return _list; }

int RefreshListView::itemCount() const { return _rows->items(); }

void RefreshListView::setOptions(Options o) {
    _o = std::move(o);
    applyRefresh();
    applyOptions();
}

// Replaces only the footer content, so unlike setOptions it keeps the rows and their widgets.
void RefreshListView::setHasMore(bool hasMore) {
    if (_o.hasMore == hasMore) return;
    _o.hasMore = hasMore;
    rebuildFooter();
}

// The wrapper is made when an onRefresh first arrives and is kept from then on. Options without
// onRefresh later only switch pulling off, so the list is not moved between parents again.
void RefreshListView::applyRefresh() {
    if (_indicator) {
        _indicator->setOnRefresh(_o.onRefresh);
        _indicator->setPullEnabled(bool(_o.onRefresh));
        return;
    }
    if (!_o.onRefresh) return;
    _outer->removeWidget(_list);
    _indicator = new ZVRefreshIndicator({.child = _list, .enabled = true, .onRefresh = _o.onRefresh});
    _outer->addWidget(_indicator);
}

void RefreshListView::applyOptions() {
    _delegate->padding = _o.padding.value_or(QMargins());
    _delegate->separator = std::max(0, _o.separatorHeight);
    _delegate->line = _o.separatorLine;
    _delegate->setInner(_o.delegate ? _o.delegate : _plain);
    // The reset in setUp makes the list delete the old footer together with its content. Both
    // pointers are cleared first, so that rebuildFooter does not touch a widget that is already on
    // its way out.
    _footer = nullptr;
    _footerContent = nullptr;
    _rows->setUp(_o.model, _o.headerCount); // the view lets go of the old row widgets
    rebuildHeaders();
    if (_o.emptyView) {
        _empty = _o.emptyView();
    } else {
        _empty = emptyBox("refreshListBlank");
    }
    // setIndexWidget hands the widget over to the list, which deletes it on the next reset; this
    // class therefore never deletes row widgets itself.
    _list->setIndexWidget(_rows->index(_rows->emptyRow()), _empty);
    _footer = new QWidget;
    _footer->setObjectName(QStringLiteral("refreshListFooter"));
    auto* l = new QVBoxLayout(_footer);
    l->setContentsMargins(0, 0, 0, 0);
    _list->setIndexWidget(_rows->index(_rows->footerRow()), _footer);
    rebuildFooter();
    // A model reset sends neither rowsInserted nor rowsRemoved, so the choice between empty view
    // and footer has to be made by hand here.
    syncSpecialRows();
}

void RefreshListView::rebuildHeaders() {
    _headers.clear();
    for (int i = 0; i < _rows->headers(); ++i) {
        QWidget* w = _o.headerBuilder ? _o.headerBuilder(this, i) : nullptr;
        // A missing builder or a null result still gets a widget, so that _headers stays in step
        // with the row numbers.
        if (!w) w = emptyBox("refreshListBlank");
        _headers << w;
        _list->setIndexWidget(_rows->index(i), w);
    }
}

// Keeps just one of the two rows visible. The size change is sent because lastRow() may have
// moved, and the bottom padding with it.
void RefreshListView::syncSpecialRows() {
    const bool items = _rows->items() > 0;
    _list->setRowHidden(_rows->emptyRow(), items);
    _list->setRowHidden(_rows->footerRow(), !items);
    _delegate->rowChanged(_rows->emptyRow());
}

// Counts the rows without the hidden one: 2 headers and 5 items give 8, and 2 headers without
// items give 3.
int RefreshListView::rowCount() const { return _rows->headers() + (_rows->items() > 0 ? _rows->items() + 1 : 1); }

// Item rows are painted by the delegate and have no widget, so they give null just like a row out
// of range.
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
    // With 2 headers, row 3 here is the second item, which is row 4 in the model.
    if (row >= _rows->headers() && _rows->items() > 0) r = row + 1; // past the hidden empty row
    return _list->visualRect(_rows->index(r));
}

// A running load comes before hasMore, and the end view is built only when neither holds. The old
// content is hidden at once because deleteLater keeps it alive until control is back in the event
// loop.
void RefreshListView::rebuildFooter() {
    if (!_footer) return;
    if (_footerContent) {
        _footer->layout()->removeWidget(_footerContent);
        _footerContent->hide();
        _footerContent->deleteLater();
    }
    QWidget* c = nullptr;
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
    // The layout takes in the new content first, so that the measuring started by rowChanged finds
    // the footer's new height.
    _footer->layout()->activate();
    _delegate->rowChanged(_rows->footerRow());
}

void RefreshListView::onScrolled(int value) {
    if (!_o.hasMore || _loadingMore || _rows->items() <= 0) return;
    // With a maximum of 1000 the load starts from 800 on. A QCoro task runs at once up to its
    // first suspension, so dropping the returned task does not stop the load.
    if (value >= _list->verticalScrollBar()->maximum() - kLoadMoreExtent) loadMoreFromScroll(this);
}

// The flag is set before rebuildFooter, which reads it, and the signal comes last, so listeners
// already find the new footer.
void RefreshListView::setLoadingMore(bool v) {
    _loadingMore = v;
    rebuildFooter();
    emit loadingMoreChanged(v);
}

QCoro::Task<void> RefreshListView::loadMore() {
    if (!_o.hasMore || _loadingMore || !_o.onLoadMore) co_return;
    // The view may be destroyed while the action is awaited; after the co_await only self and the
    // locals of this frame may be used.
    QPointer<RefreshListView> self(this);
    Action action = _o.onLoadMore; // lives in this frame while the caller's coroutine runs
    // Set before the first suspension, so scroll events that arrive during the load find
    // _loadingMore true and start no second one.
    setLoadingMore(true);
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // The failure is kept until the loading state has ended and then thrown on; otherwise the
        // spinner would stay and block further loads.
        failure = std::current_exception();
    }
    if (self) self->setLoadingMore(false);
    if (failure) std::rethrow_exception(failure);
}
