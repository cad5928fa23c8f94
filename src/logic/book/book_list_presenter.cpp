/*
 * Keeps the user's stored books in step with the server and feeds one view. An unforced refresh
 * shows the local rows first and goes on to the server when they are empty or out of date; the
 * answer is stored, sorted, shown, and then compared with the current book. Two things outlive a
 * presenter: the shared view cell, which a running fetch holds on to, and the process-wide count
 * of local writes, which keeps a fetched list from overwriting a newer change.
 */
#include "logic/book/book_list_presenter.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/local_writes.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QDebug>
#include <algorithm>
#include <qcoro/qcorotask.h>

namespace book_list_presenter {

struct Query {
    QStringList wheres;
    QVariantList args;
};

// The arguments stand in the order of the placeholders: filter 1 gives the user id twice and then
// 1, while -1 leaves the visible condition out. loadFromDB and saveNewBookList both build on this,
// so the rows replaced are chosen by the same conditions as the rows read.
Query queryOf(int filter) {
    const QString uid = AccountManager::instance().getLoginUserId();
    Query q{{QStringLiteral("(userid=? OR memberid=?)")}, {uid, uid}};
    if (filter != -1) {
        q.wheres << QStringLiteral("visible=?");
        q.args << filter;
    }
    return q;
}

// A book without a config and one whose config names no range compare as equal.
std::optional<QString> rangeOf(const Book& b) { return b.config ? b.config->range : std::nullopt; }

LocalWrites& writes() {
    static LocalWrites w;
    return w;
}

} // namespace book_list_presenter

// The view pointer sits in a shared cell of its own, which a running coroutine can hold after the
// presenter is gone.
BookListPresenterImpl::BookListPresenterImpl(BookListView* view) : _view(std::make_shared<BookListView*>(view)) {}

// Empties the cell, so fetches still under way find null and skip the view, though they still
// store their result.
BookListPresenterImpl::~BookListPresenterImpl() { *_view = nullptr; }

LocalWrites& BookListPresenterImpl::localWrites() { return book_list_presenter::writes(); }

QString BookListPresenterImpl::refreshKey(int filter) { return QStringLiteral("book_refresh_%1").arg(filter); }

QList<Book> BookListPresenterImpl::loadFromDB(int filter) {
    const book_list_presenter::Query q = book_list_presenter::queryOf(filter);
    try {
        return BookDao().listAll(q.wheres, q.args,
                                 {.orderCols = {{QStringLiteral("visible"), false},
                                                {QStringLiteral("sort"), true},
                                                {QStringLiteral("createtime"), true}},
                                  .whereEquals = false});
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "books: the local list could not be read:" << e.what();
        return {};
    }
}

bool BookListPresenterImpl::needRefresh(const QList<Book>& list, int filter) {
    if (list.isEmpty()) return true;
    if (filter == -1) {
        return gateOpen(gates::bookList, QStringLiteral("1")) || gateOpen(gates::bookList, QStringLiteral("0"));
    }
    return gateOpen(gates::bookList, QString::number(filter));
}

QCoro::Task<void> BookListPresenterImpl::refresh(int filter, bool force) {
    // Taken before the first suspension, since the presenter may be gone afterwards; the cell is
    // read anew at each handover because the view may have left meanwhile.
    std::shared_ptr<BookListView*> view = _view;
    if (!force) {
        const QList<Book> local = loadFromDB(filter);
        const bool need = needRefresh(local, filter);
        if (BookListView* v = *view) v->onGetList(local, !need);
        if (!need) co_return;
    }
    if (!AccountManager::instance().isLogin()) {
        // Nothing more comes: a waiting spinner stops.
        if (BookListView* v = *view) v->onGetList(std::nullopt, true);
        co_return;
    }
    co_await loadInto(view, filter);
}

QCoro::Task<std::optional<QList<Book>>> BookListPresenterImpl::loadFromAPI(int filter) {
    return loadInto(_view, filter);
}

QCoro::Task<std::optional<QList<Book>>> BookListPresenterImpl::loadInto(std::shared_ptr<BookListView*> view,
                                                                        int filter) {
    const QString uid = AccountManager::instance().getLoginUserId();
    // The list replaces the stored books: one asked for before a local write would undo it.
    const local_writes::Ask ask = [uid, filter](int) { return BookAPI().list(uid, filter); };
    const std::optional<APIResult> result = co_await local_writes::askUncrossed(book_list_presenter::writes(), ask);
    if (!result || !result->isSuccess()) {
        if (BookListView* v = *view) v->onGetList(std::nullopt, true);
        co_return std::nullopt;
    }
    QList<Book> books = result->dataAs<QList<Book>>().value_or(QList<Book>());
    saveNewBookList(books, filter);
    sortBookList(books);
    if (BookListView* v = *view) v->onGetList(books, true);
    checkCurrentBookChange(books);
    co_return books;
}

void BookListPresenterImpl::saveNewBookList(const QList<Book>& books, int filter) {
    const QString uid = AccountManager::instance().getLoginUserId();
    if (uid.isEmpty()) return;
    try {
        const book_list_presenter::Query q = book_list_presenter::queryOf(filter);
        BookDao().replaceList(q.wheres, q.args, books);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "books: the server's list could not be stored:" << e.what();
        return;
    }
    if (books.isEmpty()) return;
    // -1 covers both filters, so both gates are stamped, the same two needRefresh looks at.
    if (filter == -1) {
        gateStamp(gates::bookList, QStringLiteral("1"));
        gateStamp(gates::bookList, QStringLiteral("0"));
    } else {
        gateStamp(gates::bookList, QString::number(filter));
    }
}

void BookListPresenterImpl::sortBookList(QList<Book>& books) {
    std::stable_sort(books.begin(), books.end(), [](const Book& a, const Book& b) {
        if (a.visible != b.visible) return a.visible > b.visible;
        // Two missing sort values count as equal and fall through to the creation time, which
        // keeps the ordering consistent for std::stable_sort. Sort values 2, none, 0 come out as
        // none, 0, 2.
        if (a.sort == b.sort) return a.createtime < b.createtime;
        // A book without a sort value goes first, as the local query puts it.
        if (!a.sort || !b.sort) return !a.sort.has_value();
        return *a.sort < *b.sort;
    });
}

void BookListPresenterImpl::checkCurrentBookChange(const QList<Book>& books) {
    BookManager& manager = BookManager::instance();
    // A copy, because updateCurrentBook below changes what the manager holds and the comparisons
    // need the old name, cover and range.
    const Book previous = manager.currentBook();
    const auto found =
        std::find_if(books.begin(), books.end(), [&](const Book& b) { return b.bookid == previous.bookid; });
    if (found == books.end()) {
        manager.switch2Default();
        return;
    }
    manager.updateCurrentBook(*found);
    // bookSubmit carries the record as it was before; when it is sent, a changed range is not
    // announced separately.
    if (found->name != previous.name || found->cover != previous.cover) {
        send(events::bookSubmit, previous);
        return;
    }
    if (book_list_presenter::rangeOf(*found) != book_list_presenter::rangeOf(previous)) send(events::bookRangeChanged);
}
