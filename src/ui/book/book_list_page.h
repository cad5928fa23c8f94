#pragma once

#include "bean/book.h"
#include "logic/book/book_list_presenter.h"
#include "ui/base/base_state.h"

#include <QtWidgets/QListView>
#include <memory>

class BookItemDelegate;
class BookListModel;
class ZVAppBar;
class ZVRefreshAppBarButton;
class QStackedLayout;

// The grid of cards; Enter on a card taps it.
class BookGridView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;
    std::function<void()> onResized;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// The user's books as a grid of covers (filter 1), or the hidden books (filter 0).
class BookListPage : public BasePage, public BookListView {
    Q_OBJECT
public:
    explicit BookListPage(int filter = 1, bool asSheet = false, QWidget* parent = nullptr);
    ~BookListPage() override;
    // A dialog on desktop widths, else a pushed page.
    static void start(const QWidget* context, int filter = 1);

    void onGetList(const std::optional<QList<Book>>& list, bool final) override;
    bool loaded() const { return _loaded; }
    int columns() const { return _columns; }
    const QList<Book>& shown() const { return _list; }
    BookGridView* grid() const { return _grid; }
    // A card's tap: switches to the book and closes, or the toast of a hidden book.
    void tapBook(const Book& book);
    void refresh(bool force);
    // The sheets and dialogs of the bar.
    void showAddSheet();
    void showOptions();
    QCoro::Task<void> copyBook(Book source);

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildActions();
    void relayout();
    int _filter;
    bool _asSheet;
    bool _loaded = false;
    int _columns = 1;
    QList<Book> _list;
    std::unique_ptr<BookListPresenterImpl> _presenter;
    ZVAppBar* _bar = nullptr;
    ZVRefreshAppBarButton* _refresh = nullptr;
    QStackedLayout* _stack = nullptr;
    QWidget* _lazy = nullptr;
    QWidget* _body = nullptr;
    BookGridView* _grid = nullptr;
    BookListModel* _model = nullptr;
    BookItemDelegate* _delegate = nullptr;
    QWidget* _emptyHidden = nullptr;
};
