/*
 * Checks how BookManager chooses, switches, refreshes, hides and deletes the current book, and
 * whom it tells. BookRows plays the book table, the fixture collects three book events from the
 * shared bus, and the inherited ports record sync, shortcut and toast calls. Rows and the stored
 * book id have to be in place before signIn or init, since the start book is looked up then. Id -1
 * stands for the default book, which is used when no stored book fits.
 */
#include "core_ports_fixture.h"

#include "bean/book.h"
#include "utils/event_bus.h"
#include "utils/kv.h"

namespace book_manager_test_impl {

// The local book table as the manager sees it: a book is found for its owner or its member.
class BookRows : public BookLookup {
public:
    // Tests change this list directly, in the place of the code that writes the table.
    QList<Book> rows;
    std::optional<Book> findByUserAndId(qint64 bookId, const QString& userId) override {
        for (const Book& b : rows) {
            // Hidden books are returned as well, so leaving them out is up to the manager.
            if (b.bookid == bookId && (b.userid == userId || b.memberId == userId)) return b;
        }
        return std::nullopt;
    }
};

// With a member set, the book is shared: book(11, "owner", "u1") belongs to owner and is also
// found for u1. A visible of 0 makes it hidden.
Book book(qint64 id, const QString& owner, std::optional<QString> member = std::nullopt, int visible = 1) {
    Book b(id, owner);
    b.name = QStringLiteral("book %1").arg(id);
    b.memberId = std::move(member);
    b.visible = visible;
    return b;
}

class BookManagerTest : public CoreStateTest {
protected:
    void SetUp() override {
        // The base goes first because it resets the manager; the lookup and the listeners are then
        // set on the clean state.
        CoreStateTest::SetUp();
        BookManager::setBookLookup(&rows);
        for (const char* e : {"book.switch", "book.delete", "book_refresh_local"}) {
            const QString event = QString::fromLatin1(e);
            // The event name is captured by value, as the loop variable is gone by the time the
            // callback runs.
            _tokens.append({event, eventBus().addListener(event, [this, event](const QVariant& v) {
                                sent.append({event, v});
                            })});
        }
    }
    void TearDown() override {
        // The callbacks hold this and sit on a bus shared with other tests. One left behind would
        // write into a destroyed fixture.
        for (const auto& [event, token] : _tokens)
            eventBus().removeListener(event, token);
        // The manager has a bare pointer to rows, a member of this fixture, so it must let go
        // before the fixture ends.
        BookManager::setBookLookup(nullptr);
        CoreStateTest::TearDown();
    }
    static BookManager& bm() { return BookManager::instance(); }
    // The names in the order they were sent, for tests that don't look at the values.
    QStringList sentNames() const {
        QStringList out;
        for (const auto& [name, value] : sent)
            out << name;
        return out;
    }

    BookRows rows;
    QList<QPair<QString, QVariant>> sent;
    QList<QPair<QString, EventBus::Token>> _tokens;
};

} // namespace book_manager_test_impl

using namespace book_manager_test_impl;

TEST_F(BookManagerTest, SignedOutHasADefaultBookAndCannotSwitch) {
    bm().init();
    EXPECT_EQ(bm().getCurrentBookId(), -1);
    EXPECT_EQ(bm().currentBook().userid, "");
    // Even a row that matches the empty user id can't be switched to while nobody is signed in.
    rows.rows = {book(5, "")};
    EXPECT_FALSE(bm().switchBook(book(5, "")));
    EXPECT_FALSE(bm().hideBook(-1));
    EXPECT_FALSE(bm().deleteBook(5));
    EXPECT_FALSE(bm().updateCurrentBook(book(-1, "")));
    EXPECT_EQ(bm().getCurrentBookId(), -1);
    // Refused calls are silent: no event and no toast.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(ports.toasts.isEmpty());
}

TEST_F(BookManagerTest, StartBookIsTheStoredOneWhenTheUserMayStillUseIt) {
    // One book for each situation: owned by u1, shared with u1, owned by someone else, and owned
    // but hidden.
    rows.rows = {book(10, "u1"), book(11, "owner", QString("u1")), book(12, "u2"), book(13, "u1", std::nullopt, 0)};
    struct Case {
        const char* name;
        std::optional<qint64> stored;
        qint64 expected;
    } cases[] = {
        {"nothing stored", std::nullopt, -1}, {"own book", 10, 10},    {"shared with the user", 11, 11},
        {"another user's book", 12, -1},      {"hidden book", 13, -1}, {"gone from the database", 99, -1},
    };
    signIn("u1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KV::removeUser("key_current_bookid");
        if (c.stored) KV::saveUserInt("key_current_bookid", *c.stored);
        // One sign-in serves all rows, because init reads the stored id again each time.
        bm().init();
        EXPECT_EQ(bm().getCurrentBookId(), c.expected);
        if (c.expected == -1) {
            // The default book carries the id of the signed-in user, while signed out its owner is
            // empty.
            EXPECT_EQ(bm().currentBook().userid, "u1");
        }
    }

    // A failing database gives the default book.
    class Failing : public BookLookup {
        std::optional<Book> findByUserAndId(qint64, const QString&) override { throw std::runtime_error("disk I/O"); }
    } failing;
    BookManager::setBookLookup(&failing);
    // Book 10 is in rows and would be found there, so the -1 below comes from the exception.
    KV::saveUserInt("key_current_bookid", 10);
    bm().init();
    EXPECT_EQ(bm().getCurrentBookId(), -1);
    // The failing lookup is destroyed at the end of this test body, before TearDown runs, so the
    // manager must stop pointing to it here.
    BookManager::setBookLookup(&rows);
}

TEST_F(BookManagerTest, SwitchingStoresTheBookForThisUserOnly) {
    rows.rows = {book(10, "u1"), book(20, "u1")};
    signIn("u1");
    // Drops what signing in recorded, so that the exact comparison below covers the switch alone.
    ports.calls.clear();

    EXPECT_TRUE(bm().switchBook(book(10, "u1")));
    EXPECT_EQ(bm().getCurrentBookId(), 10);
    // The id goes under the key with the user's prefix, not the bare one.
    EXPECT_EQ(KV::getSysInt("u1_key_current_bookid"), 10);
    EXPECT_FALSE(KV::containsKey("key_current_bookid"));
    EXPECT_EQ(sentNames(), QStringList{"book.switch"});
    EXPECT_EQ(ports.calls, (QStringList{"shortcuts.bookSwitched", QStringLiteral("toast:账本切换完毕")}));

    // The same id again is no switch, even as another object.
    Book again = book(10, "u1");
    again.name = "renamed";
    // Only the id decides whether this is a switch. A changed name goes through updateCurrentBook
    // instead.
    EXPECT_FALSE(bm().switchBook(again));
    EXPECT_EQ(sent.size(), 1);

    EXPECT_TRUE(bm().switchBook(book(20, "u1"), false));
    // The second argument turned the toast off, so the count stays at the one from the first
    // switch.
    EXPECT_EQ(ports.toasts.size(), 1);

    // Another user starts with their own stored book.
    signIn("u2");
    EXPECT_EQ(bm().getCurrentBookId(), -1);
    signIn("u1");
    // The quiet switch was stored too: u1 returns to 20, not to 10.
    EXPECT_EQ(bm().getCurrentBookId(), 20);
}

TEST_F(BookManagerTest, FresherCopyReplacesTheCurrentBookQuietly) {
    rows.rows = {book(10, "u1")};
    // Nobody is signed in yet, so the user's key is written out in full.
    KV::saveSysInt("u1_key_current_bookid", 10);
    signIn("u1");
    ASSERT_EQ(bm().getCurrentBookId(), 10);
    Book fresher = book(10, "u1");
    fresher.name = "new name";
    EXPECT_TRUE(bm().updateCurrentBook(fresher));
    EXPECT_EQ(bm().currentBook().name, "new name");
    // A copy with another id is refused and leaves the current book alone.
    EXPECT_FALSE(bm().updateCurrentBook(book(11, "u1")));
    EXPECT_EQ(bm().getCurrentBookId(), 10);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(BookManagerTest, HidingTheCurrentBookMovesToAVisibleDefault) {
    rows.rows = {book(10, "u1"), book(20, "u1")};
    KV::saveSysInt("u1_key_current_bookid", 10);
    signIn("u1");
    ASSERT_EQ(bm().getCurrentBookId(), 10);

    EXPECT_TRUE(bm().hideBook(20)); // not current: nothing changes
    EXPECT_EQ(bm().getCurrentBookId(), 10);
    EXPECT_TRUE(sent.isEmpty());

    rows.rows[0].visible = 0; // the caller has stored it as hidden
    EXPECT_TRUE(bm().hideBook(10));
    EXPECT_EQ(bm().getCurrentBookId(), -1);
    EXPECT_TRUE(bm().currentBook().isVisible());
    // The fallback is stored as well, replacing the 10 that was there.
    EXPECT_EQ(KV::getSysInt("u1_key_current_bookid"), -1);
    EXPECT_EQ(sentNames(), QStringList{"book.switch"});
    // Listeners hear of the fallback, but unlike a plain switchBook it shows no toast.
    EXPECT_TRUE(ports.toasts.isEmpty());
}

TEST_F(BookManagerTest, DeletingABookAnnouncesItAndFallsBackWhenCurrent) {
    rows.rows = {book(10, "u1"), book(20, "u1")};
    KV::saveSysInt("u1_key_current_bookid", 10);
    signIn("u1");
    ports.calls.clear();

    EXPECT_TRUE(bm().deleteBook(20));
    EXPECT_EQ(bm().getCurrentBookId(), 10);
    ASSERT_EQ(sentNames(), (QStringList{"book.delete", "book_refresh_local"}));
    // The event carries a list of ids, even for a single book.
    EXPECT_EQ(sent[0].second.value<QList<qint64>>(), QList<qint64>{20});
    EXPECT_EQ(sent[1].second.value<QList<int>>(), QList<int>()); // every book list
    EXPECT_EQ(ports.calls, QStringList{"sync.deleteBook:20"});

    sent.clear();
    rows.rows.removeFirst(); // the caller has deleted the row
    EXPECT_TRUE(bm().deleteBook(10));
    EXPECT_EQ(bm().getCurrentBookId(), -1);
    // When the current book is deleted, the switch to the default is announced before the two
    // delete events.
    EXPECT_EQ(sentNames(), (QStringList{"book.switch", "book.delete", "book_refresh_local"}));
    EXPECT_TRUE(ports.toasts.isEmpty());
}
