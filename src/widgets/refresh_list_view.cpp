#include "widgets/refresh_list_view.h"

#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <exception>

namespace {

QWidget* emptyBox(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    w->setFixedHeight(0);
    return w;
}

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

} // namespace

RefreshListView::RefreshListView(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("refreshListView"));
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("refreshListScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("refreshListContent"));
    _list = new QVBoxLayout(_content);
    _list->setSpacing(0);
    _scroll->setWidget(_content);
    _scroll->viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false); // after setWidget, which turns it on
    _outer->addWidget(_scroll);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RefreshListView::onScrolled);
    applyRefresh();
    rebuild();
}

RefreshListView::~RefreshListView() = default;

void RefreshListView::setOptions(Options o) {
    _o = std::move(o);
    applyRefresh();
    rebuild();
}

void RefreshListView::setCounts(int itemCount, bool hasMore) {
    _o.itemCount = itemCount;
    _o.hasMore = hasMore;
    rebuild();
}

void RefreshListView::applyRefresh() {
    if (_indicator) {
        _indicator->setOnRefresh(_o.onRefresh);
        _indicator->setPullEnabled(bool(_o.onRefresh));
        return;
    }
    if (!_o.onRefresh) return;
    _outer->removeWidget(_scroll);
    _indicator = new ZVRefreshIndicator({.child = _scroll, .enabled = true, .onRefresh = _o.onRefresh});
    _outer->addWidget(_indicator);
}

QWidget* RefreshListView::rowAt(int index) const {
    return index >= 0 && index < _rows.size() ? _rows.at(index) : nullptr;
}

void RefreshListView::rebuild() {
    while (QLayoutItem* it = _list->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater(); // a row may be the sender of what made the caller rebuild
        }
        delete it;
    }
    _rows.clear();
    _separators.clear();
    _footer = nullptr;
    _footerContent = nullptr;
    _list->setContentsMargins(_o.padding.value_or(QMargins()));
    const int headers = std::max(0, _o.headerCount);
    const int items = std::max(0, _o.itemCount);
    const int count = headers + items + 1;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && _o.separatorBuilder) {
            if (QWidget* s = _o.separatorBuilder(this, i - 1)) {
                _list->addWidget(s);
                _separators << s;
            }
        }
        QWidget* row = buildRow(i);
        _list->addWidget(row);
        _rows << row;
    }
    _list->addStretch(1);
}

QWidget* RefreshListView::buildRow(int i) {
    const int headers = std::max(0, _o.headerCount);
    const int items = std::max(0, _o.itemCount);
    QWidget* w = nullptr;
    if (i < headers) {
        w = _o.headerBuilder ? _o.headerBuilder(this, i) : nullptr;
    } else if (items == 0) {
        w = _o.emptyView ? _o.emptyView() : nullptr;
    } else if (i == headers + items) {
        _footer = new QWidget;
        _footer->setObjectName(QStringLiteral("refreshListFooter"));
        auto* l = new QVBoxLayout(_footer);
        l->setContentsMargins(0, 0, 0, 0);
        rebuildFooter();
        return _footer;
    } else {
        w = _o.itemBuilder ? _o.itemBuilder(this, i - headers) : nullptr;
    }
    return w ? w : emptyBox("refreshListBlank");
}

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
        l->setContentsMargins(0, 16, 0, 16);
        l->addWidget(new ActivityIndicator(10), 0, Qt::AlignCenter); // 24 by 24
    } else if (_o.hasMore) {
        c = emptyBox("loadMoreIdle");
    } else {
        c = _o.noMoreView ? _o.noMoreView() : nullptr;
        if (!c) c = emptyBox("refreshListNoMoreBlank");
    }
    _footer->layout()->addWidget(c);
    _footerContent = c;
}

void RefreshListView::onScrolled(int value) {
    if (!_o.hasMore || _loadingMore || _o.itemCount <= 0) return;
    if (value >= _scroll->verticalScrollBar()->maximum() - kLoadMoreExtent) loadMoreFromScroll(this);
}

void RefreshListView::setLoadingMore(bool v) {
    _loadingMore = v;
    rebuildFooter();
    emit loadingMoreChanged(v);
}

QCoro::Task<void> RefreshListView::loadMore() {
    if (!_o.hasMore || _loadingMore || !_o.onLoadMore) co_return;
    QPointer<RefreshListView> self(this);
    Action action = _o.onLoadMore; // lives in this frame while the caller's coroutine runs
    setLoadingMore(true);
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) self->setLoadingMore(false);
    if (failure) std::rethrow_exception(failure);
}
