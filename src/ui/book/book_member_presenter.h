#pragma once

#include "bean/book.h"

#include <QtCore/QList>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

class BookMemberView {
public:
    virtual ~BookMemberView() = default;
    virtual void onGetMembers(const QList<BookMember>& members) = 0;
};

// The members of one book, read from the server on every visit and mirrored locally.
class BookMemberPresenterImpl {
public:
    explicit BookMemberPresenterImpl(BookMemberView* view = nullptr);
    ~BookMemberPresenterImpl();
    BookMemberPresenterImpl(const BookMemberPresenterImpl&) = delete;
    BookMemberPresenterImpl& operator=(const BookMemberPresenterImpl&) = delete;

    // The answered list goes to the view (while it lives) and replaces the local member rows.
    QCoro::Task<std::optional<QList<BookMember>>> getMembers(QString uid, qint64 bookId);

private:
    std::shared_ptr<BookMemberView*> _view;
};

// What the book detail page allows and does, without its widgets.
namespace book_detail {

bool canEditBook(const Book& book);
// The toasts of the detail rows, none when the action may go on.
std::optional<QString> editRefusal(const Book& book);
std::optional<QString> migrateRefusal(const Book& book);
std::optional<QString> clearRefusal(const Book& book);
std::optional<QString> deleteRefusal(const Book& book);
std::optional<QString> inviteRefusal(const Book& book);
std::optional<QString> hideRefusal(const Book& book);

enum class MemberAction { None, Remove, Quit };
MemberAction memberAction(const Book& book, const QString& memberId);

// Flips "visible" locally, moves off the book when it is now hidden and current, tells the
// grids and sends the server's toggle without awaiting it. False for book -1 (toast).
bool toggleVisible(Book& book);

// Removes a member (owner) or leaves the book (member). True on success; after leaving the
// book's row is gone and the book manager has told the screens.
QCoro::Task<bool> quitBook(Book book, QString memberId);

} // namespace book_detail
