/*
 * Fetches a book's members from the server and decides what the book detail page may do with a
 * book. The refusal functions give the text of a toast, or nothing when the action may go on, and
 * change no book. toggleVisible and quitBook carry an action out: they change the local row
 * through BookDao, then tell BookManager and the listening screens. A failed database write is
 * logged and does not stop the rest.
 */
#include "ui/book/book_member_presenter.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/local_writes.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "generated/s.h"
#include "logic/book/book_list_presenter.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

BookMemberPresenterImpl::BookMemberPresenterImpl(BookMemberView* view)
    : _view(std::make_shared<BookMemberView*>(view)) {}

BookMemberPresenterImpl::~BookMemberPresenterImpl() { *_view = nullptr; }

QCoro::Task<std::optional<QList<BookMember>>> BookMemberPresenterImpl::getMembers(QString uid, qint64 bookId) {
    // The request keeps its own reference to the slot, so it can still look there after the
    // presenter is gone. The destructor has then set the slot to null and the view is not called.
    std::shared_ptr<BookMemberView*> view = _view;
    const APIResult result = co_await BookAPI().members(uid, bookId);
    if (!result.isSuccess()) co_return std::nullopt;
    QList<BookMember> list = result.dataAs<QList<BookMember>>().value_or(QList<BookMember>());
    if (BookMemberView* v = *view) v->onGetMembers(list);
    try {
        BookMemberDao().saveAll(list, bookId);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book members: the list could not be stored:" << e.what();
    }
    co_return list;
}

namespace book_detail {

bool canEditBook(const Book& book) { return book.isOwner(); }

std::optional<QString> editRefusal(const Book& book) {
    if (canEditBook(book)) return std::nullopt;
    return S::of().book_can_not_edit_other_book();
}

std::optional<QString> migrateRefusal(const Book& book) {
    if (book.isOwner()) return std::nullopt;
    return S::of().migrate_book_error_only_owner();
}

std::optional<QString> clearRefusal(const Book& book) {
    if (book.isOwner()) return std::nullopt;
    return S::of().error_only_book_owner_can_clear();
}

std::optional<QString> deleteRefusal(const Book& book) {
    // Tested before ownership, so even the owner of book -1 is refused, with the default book's
    // own text.
    if (book.bookid == -1) return S::of().error_can_not_delete_default_book();
    if (book.isOwner()) return std::nullopt;
    return S::of().error_can_not_delete_other_book();
}

std::optional<QString> inviteRefusal(const Book& book) {
    if (!book.isOwner()) return S::of().book_member_invite_only_owner();
    if (book.bookid == -1) return S::of().book_member_not_for_default_book();
    return std::nullopt;
}

std::optional<QString> hideRefusal(const Book& book) {
    if (book.bookid == -1) return S::of().book_hide_except_default();
    return std::nullopt;
}

MemberAction memberAction(const Book& book, const QString& memberId) {
    if (BookMember::canRemoveMember(book.userid, memberId)) return MemberAction::Remove;
    if (BookMember::canQuitBook(book.userid, memberId)) return MemberAction::Quit;
    return MemberAction::None;
}

bool toggleVisible(Book& book) {
    if (const auto refusal = hideRefusal(book)) {
        functions::toast(*refusal);
        return false;
    }
    // 1 becomes 0, and every other value becomes 1.
    book.visible = book.visible == 1 ? 0 : 1;
    BookListPresenterImpl::localWrites().count();
    try {
        BookDao().insertOrReplace(book);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book detail: the book could not be stored:" << e.what();
    }
    if (!book.isVisible()) BookManager::instance().hideBook(book.bookid);
    send(events::bookRefreshLocal, {});
    // The ids are parameters, not captures: a coroutine copies its parameters into its own frame,
    // while captures would die with this temporary lambda at the first suspension.
    detach([](QString uid, qint64 id) -> QCoro::Task<void> { co_await BookAPI().changeVisible(uid, id); }(
                                          AccountManager::instance().getLoginUserId(), book.bookid),
           QStringLiteral("book visibility"));
    return true;
}

QCoro::Task<bool> quitBook(Book book, QString memberId) {
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await BookAPI().removeMember(uid, book.bookid, memberId);
    if (!result.isSuccess()) co_return false;
    // For the owner the book itself stays, so its row is kept. The steps below run only for a
    // member who has left.
    if (book.isBookOwner(uid)) co_return true;
    // Read before the manager drops the book, since afterwards the current id may no longer show
    // that this was the one.
    const bool wasCurrent = BookManager::instance().getCurrentBookId() == book.bookid;
    BookListPresenterImpl::localWrites().count();
    try {
        BookDao().deleteAll({QStringLiteral("bookid")}, {book.bookid});
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book detail: the book row could not be deleted:" << e.what();
    }
    BookManager::instance().deleteBook(book.bookid);
    if (wasCurrent) send(events::billMainRefreshLocal);
    co_return true;
}

} // namespace book_detail
