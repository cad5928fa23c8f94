/*
 * Reads and stores books and their members through the base DAO, with ownership spelled out as SQL
 * conditions on userid and memberid. Storing a server list replaces the matching books first and
 * then the members of the listed books, inside one outer transaction. The lookup by book and user
 * is also offered through the BookLookup interface, so code that knows just that interface can
 * reach the table.
 */
#include "database/book_dao.h"

#include "utils/core_ports.h"
#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

std::optional<Book> BookDao::findByUserAndId(std::optional<qint64> bookId, const QString& userId) const {
    if (!bookId) return std::nullopt;
    // The placeholders are filled in order across both conditions, so userId is passed twice, once
    // for the owner and once for the member.
    const QList<Book> list = listAll({QStringLiteral("bookid=?"), QStringLiteral("( userid=? OR memberid=? )")},
                                     {*bookId, userId, userId}, {.limit = 1, .whereEquals = false});
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

void BookDao::replaceList(const QStringList& wheres, const QVariantList& args, const QList<Book>& books) const {
    zdb::Transaction tx(db());
    deleteAll(wheres, args, false);
    saveAll(books);
    BookMemberDao members;
    // A book that arrives without members, or with an empty list, leaves its stored member rows as
    // they are.
    for (const Book& b : books)
        if (b.members && !b.members->isEmpty()) members.saveAll(*b.members, b.bookid);
    tx.commit();
}

namespace book_dao_impl {

// The user's own and shared books, of one visibility unless it is -1.
struct UserBooks {
    QStringList wheres;
    QVariantList args;
};
UserBooks userBooks(const QString& userId, int visible) {
    UserBooks q{{QStringLiteral("(userid=? OR memberid=?)")}, {userId, userId}};
    if (visible != -1) {
        // Condition and argument are added together because they are matched by position.
        q.wheres << QStringLiteral("visible=?");
        q.args << visible;
    }
    return q;
}

} // namespace book_dao_impl

qint64 BookDao::totalCount(const QString& userId, int visible) const {
    const book_dao_impl::UserBooks q = book_dao_impl::userBooks(userId, visible);
    const QList<zdb::Row> rows =
        listAllRaw(q.wheres, q.args, {.whereEquals = false, .columns = {QStringLiteral("COUNT(bookid) AS n")}});
    return rows.isEmpty() ? 0 : rows.first().value("n", qint64(0));
}

bool BookDao::reOrder(QList<Book> list) const {
    for (int i = 0; i < list.size(); ++i)
        list[i].sort = i;
    try {
        saveAll(list);
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "books: the new order could not be stored:" << e.what();
        return false;
    }
}

namespace book_dao_impl {

class StoredBooks : public BookLookup {
public:
    std::optional<Book> findByUserAndId(qint64 bookId, const QString& userId) override {
        return BookDao().findByUserAndId(bookId, userId);
    }
};

} // namespace book_dao_impl

using namespace book_dao_impl;

BookLookup& BookDao::bookLookup() {
    static StoredBooks books;
    return books;
}

// The bookId picks the rows to delete; the new rows go in with the ids they already carry, so both
// must name the same book. An empty list clears the book's members.
void BookMemberDao::saveAll(const QList<BookMember>& members, qint64 bookId) const {
    zdb::Transaction tx(db());
    deleteAll({QStringLiteral("bookid")}, {bookId});
    BaseDao<BookMember>::saveAll(members);
    tx.commit();
}

QList<BookMember> BookMemberDao::listByBook(qint64 bookId) const {
    return listAll({QStringLiteral("bookid")}, {bookId});
}
