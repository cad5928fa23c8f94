/*
 * Fetches the user's books from the server, keeps a local copy and hands the caller the sorted
 * list. loadFromAPI awaits the server's reply and passes the books to saveNewBookList before
 * sorting them, so storing never waits on the caller. A failed request returns before any local
 * row or stamp is touched.
 */
#include "ui/book/book_list_presenter.h"

#include "core/account_manager.h"
#include "core/database/sqlite_db.h"
#include "core/network/api/book_api.h"
#include "core/time_gates.h"
#include "database/book_dao.h"
#include "database/db_provider.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <algorithm>
#include <qcoro/qcorotask.h>

QCoro::Task<std::optional<QList<Book>>> BookListPresenterImpl::loadFromAPI(int visible) {
    const QString uid = AccountManager::instance().getLoginUserId();
    BookAPI api;
    const APIResult result = co_await api.list(uid, visible);
    if (!result.isSuccess()) co_return std::nullopt;
    QList<Book> books = result.dataAs<QList<Book>>().value_or(QList<Book>());
    saveNewBookList(books, visible);
    // The sort is stable and a missing sort value counts as 0: books with sort 2, none and 0 come
    // out as second, third, first.
    std::stable_sort(books.begin(), books.end(),
                     [](const Book& a, const Book& b) { return a.sort.value_or(0) < b.sort.value_or(0); });
    co_return books;
}

void BookListPresenterImpl::saveNewBookList(const QList<Book>& books, int visible) {
    const QString uid = AccountManager::instance().getLoginUserId();
    // With no signed-in user there is no owner whose rows could be replaced, so nothing is deleted
    // or stamped.
    if (uid.isEmpty()) return;
    try {
        BookDao dao;
        BookMemberDao members;
        zdb::Transaction tx(DBProvider::db().database());
        dao.deleteOfUser(uid, visible);
        dao.saveAll(books);
        for (const Book& b : books) {
            if (b.members) members.saveAll(*b.members, b.bookid);
        }
        // Reached only when the delete, the books and their members were all written without an
        // exception.
        tx.commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "books: the server's list could not be stored:" << e.what();
        // Leaving here skips the stamps below, so a list that failed to store does not count as
        // refreshed.
        return;
    }
    if (books.isEmpty()) return;
    // A fetch with -1 covers both visibilities, so the stamps of "1" and "0" are both set; a fetch
    // with 0 stamps just "0".
    if (visible == -1) {
        gateStamp(gates::bookList, QStringLiteral("1"));
        gateStamp(gates::bookList, QStringLiteral("0"));
    } else {
        gateStamp(gates::bookList, QString::number(visible));
    }
}
