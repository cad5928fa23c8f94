/*
 * Runs operations on whole books in a fixed order: the server is asked first, and local data
 * changes only after it accepts. A refusal therefore ends the task with the local books and bills
 * as they were, apart from the push that precedes a migration. Once the server has accepted, a
 * failed local write is logged and, except when saving an order, the operation still reports
 * success. The date and choice checks are plain functions without state, which the pages call
 * before they start a task.
 */
#include "ui/book/book_maintenance_logic.h"

#include "bean/user_log.h"
#include "core/account_manager.h"
#include "core/bills/bill_batch_operations.h"
#include "core/bills/ledger.h"
#include "core/book_manager.h"
#include "core/local_writes.h"
#include "core/network/api/book_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "logic/book/book_list_presenter.h"
#include "logic/category/manage_presenter.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

namespace book_maintenance_impl {

QString userId() { return AccountManager::instance().getLoginUserId(); }

} // namespace book_maintenance_impl

namespace book_maintenance {

using book_maintenance_impl::userId;

QCoro::Task<SaveOrder> saveOrder(const QList<Book>& books) {
    QList<qint64> ids;
    for (const Book& b : books)
        ids << b.bookid;
    // The position in the list is the order itself: the ids go out in list order, and the same
    // list is then given to the local store.
    const APIResult result = co_await BookAPI().reorder(userId(), ids);
    if (!result.isSuccess()) co_return SaveOrder::Refused;
    BookListPresenterImpl::localWrites().count();
    if (!BookDao().reOrder(books)) {
        qCWarning(lcUi) << "book order: the server took the order but it could not be stored locally";
        co_return SaveOrder::NotStored;
    }
    // Sent only after the local write succeeded, so whoever reloads from the database on this
    // event finds the new order.
    send(events::bookRefreshLocal, {1});
    co_return SaveOrder::Saved;
}

QCoro::Task<std::optional<Book>> copyBook(qint64 bookId) {
    const APIResult result = co_await BookAPI().copy(userId(), bookId);
    if (!result.isSuccess()) co_return std::nullopt;
    std::optional<Book> book = result.dataAs<Book>();
    if (!book) co_return std::nullopt;
    BookListPresenterImpl::localWrites().count();
    try {
        // A failure here is only logged, because the book already exists on the server; the caller
        // still receives it.
        BookDao().insertOrReplace(*book);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book copy: the new book could not be stored:" << e.what();
    }
    ports::shortcutsBookChanged();
    co_return book;
}

DayRange dayRange(const QDate& first, const QDate& last) {
    // Both ends are inclusive and use local time. When first and last are the same day, the range
    // runs from 00:00:00 to 23:59:59, which is 86399 seconds apart on a day without a clock
    // change.
    return {QDateTime(first, QTime(0, 0, 0)).toSecsSinceEpoch(), QDateTime(last, QTime(23, 59, 59)).toSecsSinceEpoch()};
}

std::optional<QString> startDateError(const QDate& picked, const std::optional<QDate>& end) {
    // The comparison is strict, so a range of one day is allowed: with the end on 10 May, a start
    // on 10 May passes and 11 May gives the error. Without an end, every start passes.
    if (end && picked > *end) return S::of().error_end_date_before_start_date();
    return std::nullopt;
}

std::optional<QString> endDateError(const QDate& picked, const std::optional<QDate>& start) {
    if (start && picked < *start) return S::of().error_end_date_before_start_date();
    return std::nullopt;
}

QCoro::Task<bool> clearBook(const std::optional<Book>& book, const QDate& first, const QDate& last) {
    const DayRange range = dayRange(first, last);
    // Without a book, -1 goes to the server and to the local delete alike, so both work on the
    // same selection.
    const qint64 bookId = book ? book->bookid : -1;
    const QString uid = userId();
    const APIResult result = co_await BookAPI().clearBook(uid, bookId, range.start, range.end);
    if (!result.isSuccess()) co_return false;
    try {
        // The server cleared its bills and its accounts with them: no local account moves.
        ledger::Write().clearBook(uid, bookId, range.start, range.end).refreshLists().push(false).commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book clear: the local bills could not be deleted:" << e.what();
    }
    try {
        // Has its own try block, so the log entry is written even when the local bills could not
        // be deleted, since the server has cleared them either way.
        UserLogDao().insertOrReplace(UserLog::newClearBookLog(book ? &*book : nullptr, range.start, range.end));
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book clear: the user log could not be written:" << e.what();
    }
    co_return true;
}

std::optional<QString> migrateError(const std::optional<Book>& source, const std::optional<Book>& target) {
    // The source is checked first, so when both books are missing the user is told about the
    // source.
    if (!source) return S::of().migrate_book_error_no_source_book();
    if (!target) return S::of().migrate_book_error_no_target_book();
    return std::nullopt;
}

QCoro::Task<bool> migrateBook(const Book& source, const Book& target) {
    const QString uid = userId();
    // What waits locally reaches the server before it moves the book's bills.
    const bool pushed = co_await bill_batch_operations::pushWaitingBills();
    // Both conditions are needed: even after a push that reports success, one bill of the source
    // still waiting stops the migration. The server has not been asked to move anything at this
    // point, so the user can simply try again.
    if (!pushed || BillDao().waitingCountOfBook(uid, source.bookid) > 0) {
        qCWarning(lcUi) << "book migration: the waiting bills could not be pushed first";
        co_return false;
    }
    const APIResult result = co_await BookAPI().migrateBook(uid, source.bookid, target.bookid);
    if (!result.isSuccess()) co_return false;
    try {
        // The bills moved on the server, their accounts unchanged; the sync below brings them back.
        ledger::Write().dropSyncedOfBook(uid, source.bookid).push(false).commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book migration: the moved bills could not be deleted locally:" << e.what();
    }
    // The category refresh and the sync run detached: the result is returned without waiting for
    // them. The id is a parameter and not a capture because the lambda object is gone after this
    // statement, while parameters are kept in the coroutine's own frame.
    detach(
        [](qint64 id) -> QCoro::Task<void> {
            ManagePresenter presenter;
            co_await presenter.refresh(id, -1);
        }(target.bookid),
        QStringLiteral("book migration categories"));
    detach([]() -> QCoro::Task<void> { co_await dataSyncerV2().startSync(); }(), QStringLiteral("book migration sync"));
    co_return true;
}

QCoro::Task<bool> deleteBook(const Book& book) {
    const APIResult result = co_await BookAPI().deleteBook(userId(), book.bookid);
    if (!result.isSuccess()) co_return false;
    BookListPresenterImpl::localWrites().count();
    try {
        BookDao().deleteAll({QStringLiteral("bookid")}, {book.bookid});
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book delete: the local row could not be deleted:" << e.what();
    }
    // Runs even when the local row could not be deleted, because the book no longer exists on the
    // server.
    BookManager::instance().deleteBook(book.bookid);
    co_return true;
}

} // namespace book_maintenance
