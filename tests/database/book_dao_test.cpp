/*
 * Exercises the DAOs for books, book members, book types, cards and key-value rows against a real
 * SQLite database, then follows a stored book through the core managers. Each test starts with its
 * own empty data folder from DbTest, saves a handful of rows and reads them back through the same
 * DAO. Ids and amounts are picked so that a wrong row or order changes the expected result. The
 * last test also changes process-wide singletons, so it has to undo that itself before it ends.
 */
#include "db_fixture.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/book_dao.h"
#include "database/card_dao.h"
#include "database/kv_dao.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <algorithm>

namespace book_dao_test_impl {

// Builds a book whose name follows from its id, so id 77 gives "book 77". With no member given,
// the book belongs to its owner alone.
Book bookRow(qint64 id, const QString& owner, std::optional<QString> member = std::nullopt, int visible = 1) {
    Book b(id, owner);
    b.name = QStringLiteral("book %1").arg(id);
    b.memberId = std::move(member);
    b.visible = visible;
    return b;
}

} // namespace book_dao_test_impl

using namespace book_dao_test_impl;

TEST_F(DbTest, BooksAreFoundByOwnerOrMember) {
    BookDao dao;
    // Seen from u1, book 1 is owned, book 2 is shared through the member id, book 3 is foreign,
    // and book 4 is owned but hidden.
    dao.saveAll({bookRow(1, "u1"), bookRow(2, "u2", "u1"), bookRow(3, "u2"), bookRow(4, "u1", std::nullopt, 0)});
    EXPECT_EQ(dao.findByUserAndId(1, "u1")->bookid, 1);
    EXPECT_EQ(dao.findByUserAndId(2, "u1")->bookid, 2);
    EXPECT_FALSE(dao.findByUserAndId(3, "u1"));
    EXPECT_FALSE(dao.findByUserAndId(std::nullopt, "u1"));
    // A user id is a value, never part of the statement.
    EXPECT_FALSE(dao.findByUserAndId(3, "x' OR '1'='1"));

    // The second argument filters on visibility, and -1 means no filter: books 1, 2 and 4 give 3,
    // the visible 1 and 2 give 2, the hidden 4 gives 1.
    EXPECT_EQ(dao.totalCount("u1", -1), 3);
    EXPECT_EQ(dao.totalCount("u1", 1), 2);
    EXPECT_EQ(dao.totalCount("u1", 0), 1);
    EXPECT_EQ(dao.totalCount("nobody", -1), 0);

    // The sort value is the position in the list passed in, counted from 0, and not the order of
    // ids.
    dao.reOrder({bookRow(4, "u1"), bookRow(1, "u1"), bookRow(2, "u2", "u1")});
    EXPECT_EQ(dao.findById(4)->sort, 0);
    EXPECT_EQ(dao.findById(1)->sort, 1);
    EXPECT_EQ(dao.findById(2)->sort, 2);
}

TEST_F(DbTest, MembersOfABookAreReplacedTogether) {
    BookMemberDao dao;
    // The second argument names the book whose members are replaced. The row for book 2 is still
    // stored, and the next call for book 1 leaves it alone.
    dao.saveAll({BookMember(1, "a", "u1"), BookMember(1, "b", "u2"), BookMember(2, "c", "u3")}, 1);
    dao.saveAll({BookMember(1, "b2", "u2")}, 1);
    const auto members = dao.listByBook(1);
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0].name, "b2");
    EXPECT_EQ(dao.listByBook(2).size(), 1);

    // A failing insert keeps the members that were there.
    db().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON book_member WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(dao.saveAll({BookMember(1, "x", "u9"), BookMember(1, "y", "bad")}, 1), zdb::SqlError);
    EXPECT_EQ(dao.listByBook(1).size(), 1);

    // An empty list still clears book 1, because the book comes from the argument and not from the
    // rows.
    dao.saveAll({}, 1);
    EXPECT_TRUE(dao.listByBook(1).isEmpty());
    EXPECT_EQ(dao.listByBook(2).size(), 1);
}

TEST_F(DbTest, BookTypesAndCards) {
    BookType t;
    t.type = 3;
    t.name = "Travel";
    BookTypeDao().saveAll({t}, {.clearAllAtFirst = true});
    ASSERT_EQ(BookTypeDao().listAll().size(), 1);
    EXPECT_EQ(BookTypeDao().listAll()[0].name, "Travel");

    auto card = [](qint64 id) {
        Card c;
        c.id = id;
        c.userid = "u1";
        c.cardno = QString::number(id * 1111);
        c.images = QStringList{"a.jpg"};
        return c;
    };
    CardDao cards;
    // Nothing was saved before this call, so reOrder also stores the cards. Cards 3, 1, 2 get the
    // sort values 0, 1, 2, and the ascending read returns them in that order.
    cards.reOrder({card(3), card(1), card(2)});
    const auto stored = cards.listAll({}, {}, {.orderCols = {{"sort", true}}});
    QList<qint64> order;
    for (const Card& c : stored)
        order << *c.id;
    EXPECT_EQ(order, (QList<qint64>{3, 1, 2}));
    EXPECT_EQ(stored[0].images, QStringList{"a.jpg"});
}

TEST_F(DbTest, KeyValuesKeepOneRowPerKey) {
    KVDao dao;
    auto kv = [](const QString& k, const QString& v) {
        KeyValue x;
        x.key = k;
        x.value = v;
        return x;
    };
    EXPECT_TRUE(dao.insertOrReplace(kv(KVDao::kBookCovers, "[1]")));
    EXPECT_TRUE(dao.update(kv(KVDao::kBookCovers, "[2]")));
    // Two rows with the same key in one batch: the later one wins, so "a" ends as "2" and the
    // table holds two rows in total.
    dao.saveAll({kv("a", "1"), kv("a", "2")});
    EXPECT_EQ(dao.findById(QString(KVDao::kBookCovers))->value, "[2]");
    EXPECT_EQ(dao.findById(QString("a"))->value, "2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM key_value"), 2);
    EXPECT_FALSE(dao.findById(QString("missing")));
}

TEST_F(DbTest, BookManagerFindsAStoredBookThroughTheLookup) {
    BookDao().saveAll({bookRow(77, "u2", "u1")});
    auto user = std::make_shared<User>();
    user->id = "u1";
    // The user, the session id and the saved book id must all be in place before init(), which is
    // expected to end up with book 77 as the current one.
    AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
    Session::setUserIdForTest("u1");
    KV::saveUserInt(BookManager::kCurrentBookKey, 77);

    BookManager::setBookLookup(&BookDao::bookLookup());
    BookManager::instance().init();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), 77);
    EXPECT_EQ(BookManager::instance().currentBook().name, "book 77");

    // These singletons outlive the test, so what was set above is taken back here. The key is
    // removed while u1 is still the session's user, the same state in which it was saved.
    KV::removeUser(BookManager::kCurrentBookKey);
    BookManager::setBookLookup(nullptr);
    BookManager::instance().resetForTest();
    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
}
