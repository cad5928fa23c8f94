#pragma once

#include "bean/book.h"
#include "database/base_dao.h"

namespace ports {
class BookLookup;
}
using BookLookup = ports::BookLookup;

class BookDao : public BaseDao<Book> {
public:
    BookDao() : BaseDao<Book>(QStringLiteral("user_book2"), QStringLiteral("bookid")) {}
    std::optional<Book> parseFromDB(const zdb::Row& row) const override { return Book::fromJson(row); }

    // The book when the user owns it or is its member.
    std::optional<Book> findByUserAndId(std::optional<qint64> bookId, const QString& userId) const;
    // The user's own and shared books; visible -1 counts shown and hidden ones.
    qint64 totalCount(const QString& userId, int visible) const;
    // Gives the books "sort" 0, 1, 2 ... in this order and stores them in one transaction;
    // false, storing nothing, when the write fails.
    bool reOrder(QList<Book> list) const;
    // Replaces the stored books that match the query (whereEquals false: the wheres are whole
    // conditions) by the server's list and its members, in one transaction.
    void replaceList(const QStringList& wheres, const QVariantList& args, const QList<Book>& books) const;

    // Lets the book manager find stored books; called once at start-up.
    // The database as the BookLookup service (installed by installServices()).
    static BookLookup& bookLookup();
};

class BookMemberDao : public BaseDao<BookMember> {
public:
    BookMemberDao() : BaseDao<BookMember>(QStringLiteral("book_member")) {}
    std::optional<BookMember> parseFromDB(const zdb::Row& row) const override { return BookMember::fromJson(row); }

    // Replaces the stored members of one book in one transaction: a failing insert keeps the old
    // members.
    void saveAll(const QList<BookMember>& members, qint64 bookId) const;
    QList<BookMember> listByBook(qint64 bookId) const;
};

// Callers store the server's list with saveAll and read it with listAll.
class BookTypeDao : public BaseDao<BookType> {
public:
    BookTypeDao() : BaseDao<BookType>(QStringLiteral("book_type")) {}
    std::optional<BookType> parseFromDB(const zdb::Row& row) const override { return BookType::fromJson(row); }
};
