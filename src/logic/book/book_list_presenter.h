#pragma once

#include "bean/book.h"

#include <QtCore/QList>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What a book list shows: a list (none after a failed server load) and whether more may follow.
class BookListView {
public:
    virtual ~BookListView() = default;
    virtual void onGetList(const std::optional<QList<Book>>& list, bool final) = 0;
};

// The one reader of the signed-in user's books: the local rows, when the server must be asked
// again, the server's list stored locally, and the check of the current book after each fetch.
// Filters: 1 shown books, 0 hidden books, -1 all (shown first).
class LocalWrites;

class BookListPresenterImpl {
public:
    explicit BookListPresenterImpl(BookListView* view = nullptr);
    ~BookListPresenterImpl();
    BookListPresenterImpl(const BookListPresenterImpl&) = delete;
    BookListPresenterImpl& operator=(const BookListPresenterImpl&) = delete;

    // The user's local books of the filter, shown first, then by sort and creation time.
    static QList<Book> loadFromDB(int filter);
    // An empty list, or the filter's gate (both gates for -1) expired.
    static bool needRefresh(const QList<Book>& list, int filter);
    // Local rows first (final when no refresh is needed), then, signed in, the server's list.
    QCoro::Task<void> refresh(int filter, bool force);
    // The server's list: stored, sorted, handed to the view as final, then the current-book check.
    // None on failure (the view gets none as final).
    QCoro::Task<std::optional<QList<Book>>> loadFromAPI(int filter);
    // Replaces the local books of the filter with these in one transaction; a book's members are
    // replaced only when its list is present and not empty. Stamps the gate of a non-empty list.
    static void saveNewBookList(const QList<Book>& books, int filter);
    static QString refreshKey(int filter);

    // Local writes of books: a server list fetched across one is asked for again (up to three
    // times), never stored over the write.
    static LocalWrites& localWrites();

    // Shown before hidden, then by sort, then by creation time (stable).
    static void sortBookList(QList<Book>& books);
    // After a server list: switches away from a current book the list no longer holds, takes
    // the fresh record, and tells of a new name or cover ("book.submit") or period rule.
    static void checkCurrentBookChange(const QList<Book>& books);

private:
    // Uses only the shared view cell, so the presenter may go while the call runs.
    static QCoro::Task<std::optional<QList<Book>>> loadInto(std::shared_ptr<BookListView*> view, int filter);
    std::shared_ptr<BookListView*> _view;
};
