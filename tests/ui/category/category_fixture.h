#pragma once

#include "bean/book.h"
#include "bean/category.h"
#include "core/network/api/book_api.h"
#include "database/category_dao.h"
#include "support/standin_fixture.h"

// The stand-in fixture with the books and category rows the category tests use.
class CategoryTest : public StandinTest {
protected:
    // A book of the signed-in user on the stand-in.
    qint64 newBook(const QString& name = QStringLiteral("Trip"));

    // A category row of the local table.
    static Category cate(qint64 id, const QString& name, int type, qint64 bookId, const QString& owner,
                         qint64 parentId = -1, int sort = 0) {
        Category c(name, type);
        c.id = id;
        c.bookId = bookId;
        c.userid = owner;
        c.parentId = parentId;
        c.level = parentId > 0 ? 2 : 1;
        c.sort = sort;
        c.editable = 1;
        return c;
    }
};

inline qint64 CategoryTest::newBook(const QString& name) {
    auto book = run(BookAPI().submit(
                        uid, BookAPI::buildSubmitValues(name, std::nullopt, std::nullopt, std::nullopt, std::nullopt)))
                    .dataAs<Book>();
    EXPECT_TRUE(book);
    return book ? book->bookid : -1;
}
