#pragma once

#include <QCoroTask>
#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QAbstractItemDelegate;
class QEasingCurve;
class QVariantAnimation;
class QAbstractItemModel;
class QAbstractItemView;
class QModelIndex;
class QVBoxLayout;
class ZVRefreshIndicator;

namespace refresh_list_view_impl {
class Rows;
class RowDelegate;
class ListView;
} // namespace refresh_list_view_impl

// The paged list: header rows, the item rows of the caller's model, separators, an empty view,
// and a footer that loads the next page when the list is scrolled near its end and shows an end
// line after the last page. The caller owns the model, the page number and whether more pages
// exist; a page load appends rows to the model and the view lays out only what is shown. Item
// rows are painted by a delegate; headers, the empty view and the footer are widgets.
class RefreshListView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;
    using RowBuilder = std::function<QWidget*(const QWidget* context, int index)>;
    using ViewBuilder = std::function<QWidget*()>;

    struct Options {
        Action onRefresh;  // pull-to-refresh; none when absent
        Action onLoadMore; // loads the next page; awaited
        RowBuilder headerBuilder;
        int headerCount = 0;
        QAbstractItemModel* model = nullptr;       // the item rows; the caller keeps it
        QAbstractItemDelegate* delegate = nullptr; // paints them; a plain themed row when none
        bool hasMore = false;
        ViewBuilder emptyView;  // instead of items and footer when the model has no rows
        ViewBuilder noMoreView; // the footer when no more pages exist
        std::optional<QMargins> padding;
        int separatorHeight = 0;                          // a gap after every row but the last
        bool separatorLine = false;                       // with a divider line drawn in the gap
        std::function<void(int itemRow)> onItemClick;     // a click on an item row
        std::function<void(int itemRow)> onItemLongPress; // a press held on an item row
        // The menu key (the current row) or a right click on an item row: the row's second action.
        std::function<void(int itemRow)> onItemMenu;
    };

    // Loading starts when the list is scrolled to this distance from its end or closer.
    static constexpr int kLoadMoreExtent = 200;

    explicit RefreshListView(Options o, QWidget* parent = nullptr);
    ~RefreshListView() override;

    const Options& options() const { return _o; }
    // Takes new values (the model may change, the headers are built again).
    void setOptions(Options o);
    // After a page came in: whether more pages exist. The item count comes from the model.
    void setHasMore(bool hasMore);
    int itemCount() const;

    bool loadingMore() const { return _loadingMore; }
    // The list; its scroll bar is the list's position: callers may listen to it and move it.
    QAbstractItemView* listView() const;
    // The pull-to-refresh wrapper; null until an onRefresh is given.
    ZVRefreshIndicator* refreshIndicator() const { return _indicator; }

    // Rows of the list: the headers, then the item rows or the empty view, then the footer when
    // there are items.
    int rowCount() const;
    // The widget of a header, empty-view or footer row; null for an item row (painted).
    QWidget* rowWidget(int row) const;
    // Where a row lies in the list's viewport.
    QRect rowRect(int row) const;
    // Scrolls so that the row (as rowRect counts) comes to the top, or as near as the list's end
    // lets it, animated over durationMs along the curve (at once for 0). A new call replaces one
    // still running.
    void scrollToRow(int row, int durationMs, const QEasingCurve& curve);
    // The scroll position the last scrollToRow() moves to.
    int scrollTarget() const { return _scrollTarget; }

    // The footer's current content (indicator, empty box or the end line); null without items.
    QWidget* footerContent() const { return _footerContent; }

    // Loads the next page unless none exists or one is loading; a failure of onLoadMore ends
    // the loading state and is thrown on.
    QCoro::Task<void> loadMore();

signals:
    void loadingMoreChanged(bool loading);

private:
    void applyOptions();
    void applyRefresh();
    void rebuildHeaders();
    void rebuildFooter();
    void syncSpecialRows();
    void onScrolled(int value);
    void setLoadingMore(bool v);

    Options _o;
    bool _loadingMore = false;
    QVBoxLayout* _outer = nullptr;
    refresh_list_view_impl::ListView* _list = nullptr;
    refresh_list_view_impl::Rows* _rows = nullptr;
    refresh_list_view_impl::RowDelegate* _delegate = nullptr;
    QAbstractItemDelegate* _plain = nullptr;
    ZVRefreshIndicator* _indicator = nullptr;
    QList<QPointer<QWidget>> _headers;
    QPointer<QWidget> _empty;
    QPointer<QWidget> _footer;
    QWidget* _footerContent = nullptr;
    QPointer<QVariantAnimation> _scrollAnimation;
    int _scrollTarget = 0;
};
