#pragma once

#include <QCoroTask>
#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class ZVRefreshIndicator;

// The paged list: header rows, item rows, separators, an empty view, and a footer that loads
// the next page when the list is scrolled near its end and shows an end line after the last
// page. The caller owns the rows, the page number and whether more pages exist, and sets new
// counts after each page; the view builds its rows from the builders.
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
        RowBuilder itemBuilder;
        RowBuilder separatorBuilder; // the separator after row index
        int headerCount = 0;
        int itemCount = 0;
        bool hasMore = false;
        ViewBuilder emptyView;  // instead of items and footer when itemCount is 0
        ViewBuilder noMoreView; // the footer when no more pages exist
        std::optional<QMargins> padding;
    };

    // Loading starts when the list is scrolled to this distance from its end or closer.
    static constexpr int kLoadMoreExtent = 200;

    explicit RefreshListView(Options o, QWidget* parent = nullptr);
    ~RefreshListView() override;

    const Options& options() const { return _o; }
    // Builds the list again with new values.
    void setOptions(Options o);
    // Builds the list again after the caller's data changed, e.g. a page came in.
    void setCounts(int itemCount, bool hasMore);

    bool loadingMore() const { return _loadingMore; }
    // The list's scroll position lives here: callers may listen to it and move it.
    QScrollArea* scrollArea() const { return _scroll; }
    // The pull-to-refresh wrapper; null until an onRefresh is given.
    ZVRefreshIndicator* refreshIndicator() const { return _indicator; }

    // Rows as built, separators left out: headers, then the items or the empty view, then the
    // footer when there are items.
    int rowCount() const { return int(_rows.size()); }
    QWidget* rowAt(int index) const;
    QList<QWidget*> separators() const { return _separators; }
    // The footer's current content (indicator, empty box or the end line); null without items.
    QWidget* footerContent() const { return _footerContent; }

    // Loads the next page unless none exists or one is loading; a failure of onLoadMore ends
    // the loading state and is thrown on.
    QCoro::Task<void> loadMore();

signals:
    void loadingMoreChanged(bool loading);

private:
    void rebuild();
    QWidget* buildRow(int index);
    void rebuildFooter();
    void onScrolled(int value);
    void setLoadingMore(bool v);
    void applyRefresh();

    Options _o;
    bool _loadingMore = false;
    QVBoxLayout* _outer = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _list = nullptr;
    ZVRefreshIndicator* _indicator = nullptr;
    QList<QWidget*> _rows;
    QList<QWidget*> _separators;
    QWidget* _footer = nullptr;
    QWidget* _footerContent = nullptr;
};
