#include "database/book_dao.h"

#include "core/book_manager.h"
#include "core/database/sqlite_db.h"

std::optional<Book> BookDao::findByUserAndId(std::optional<qint64> bookId, const QString& userId) const {
    if (!bookId) return std::nullopt;
    const QList<Book> list = listAll({QStringLiteral("bookid=?"), QStringLiteral("( userid=? OR memberid=? )")},
                                     {*bookId, userId, userId}, {.limit = 1, .whereEquals = false});
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

qint64 BookDao::totalCount(const QString& userId, int visible) const {
    QStringList wheres{QStringLiteral("(userid=? OR memberid=?)")};
    QVariantList args{userId, userId};
    if (visible != -1) {
        wheres << QStringLiteral("visible=?");
        args << visible;
    }
    const QList<zdb::Row> rows =
        listAllRaw(wheres, args, {.whereEquals = false, .columns = {QStringLiteral("COUNT(bookid) AS n")}});
    return rows.isEmpty() ? 0 : rows.first().value("n", qint64(0));
}

void BookDao::reOrder(QList<Book> list) const {
    for (int i = 0; i < list.size(); ++i)
        list[i].sort = i;
    saveAll(list);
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

void BookMemberDao::saveAll(const QList<BookMember>& members, qint64 bookId) const {
    zdb::Transaction tx(db());
    deleteAll({QStringLiteral("bookid")}, {bookId});
    BaseDao<BookMember>::saveAll(members);
    tx.commit();
}

QList<BookMember> BookMemberDao::listByBook(qint64 bookId) const {
    return listAll({QStringLiteral("bookid")}, {bookId});
}
