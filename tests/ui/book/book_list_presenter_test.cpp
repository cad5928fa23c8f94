/*
 * Checks when the book list is asked from the server, which stored rows an answer replaces, how it
 * is sorted and what the view is told. Results are read from the returned optional, the lists kept
 * by RecordingView and the local table, because a load can return a list that never reaches the
 * view, or end without one. The filter argument is 1 for shown books, 0 for hidden ones and -1 for
 * both. The gate tests fix the clock so that ages are exact to the millisecond.
 */
#include "book_fixture.h"
#include "core/local_writes.h"
#include "logic/book/book_list_presenter.h"
#include "support/test_env.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

namespace book_list_presenter_test {

// A view that writes down what it was given.
struct RecordingView : BookListView {
    // An empty optional means the load ended without a list, which differs from a list of no
    // books. final is false when a further delivery is to follow.
    struct Got {
        std::optional<QList<Book>> list;
        bool final;
    };
    QList<Got> got;
    void onGetList(const std::optional<QList<Book>>& list, bool final) override { got.append({list, final}); }
};

QStringList namesOf(const QList<Book>& books) {
    QStringList out;
    for (const Book& b : books)
        out << b.name.value_or("?");
    return out;
}

constexpr qint64 kStart = 1'800'000'000'000;

// Loads the shown books while `writes` books are written here, one while each of the first
// `writes` lists is on its way (each held 200 ms).
std::optional<QList<Book>> loadCrossingWrites(testsupport::StandinSession& st, BookListPresenterImpl& p,
                                              const QString& uid, int writes) {
    // The waits below compare exact counts, so list requests from before this point must not be
    // included.
    st.server().clearRequests();
    st.server().failNext({.path = "book/list", .delayMs = 200, .times = writes});
    std::optional<QList<Book>> got;
    // The closure has to stay alive until the coroutine ends, because the coroutine reaches its
    // captures through it. Calling a temporary lambda here would leave them dangling at the first
    // suspension.
    auto load = [&]() -> QCoro::Task<void> { got = co_await p.loadFromAPI(1); };
    QCoro::Task<void> running = load();
    for (int i = 1; i <= writes; ++i) {
        // Writing only after request i has arrived puts the write between the question and its
        // answer. With writes = 3 the books get the ids 701, 702 and 703.
        EXPECT_TRUE(testenv::waitUntil([&] { return st.server().arrivedCount("book/list") == i; }));
        Book made(700 + i, uid);
        made.name = QStringLiteral("Made here %1").arg(i);
        made.visible = 1;
        BookDao().insertOrReplace(made);
        // The insert above goes straight to the table, so the write is also counted by hand where
        // the presenter keeps its tally of local writes.
        BookListPresenterImpl::localWrites().count();
    }
    QCoro::waitFor(std::move(running));
    return got;
}

} // namespace book_list_presenter_test

using namespace book_list_presenter_test;

TEST_F(BookTest, AllBooksAskTheServerOnlyOnceEitherGateIsOlderThanTwelveHours) {
    Clock::setFixedMs(kStart);
    signIn();
    newServerBook("Trip");
    BookListPresenterImpl p;
    // Loading with -1 stamps the gates of both filters at kStart, and the ages below are measured
    // from there.
    ASSERT_TRUE(run(p.loadFromAPI(-1)));
    const QList<Book> local = BookListPresenterImpl::loadFromDB(-1);
    ASSERT_FALSE(local.isEmpty());

    // Twelve hours are 12 × 3,600,000 = 43,200,000 ms. A stamp of exactly that age is still fresh,
    // and one millisecond more makes it stale.
    Clock::setFixedMs(kStart + 43'200'000);
    EXPECT_FALSE(BookListPresenterImpl::needRefresh(local, -1));
    Clock::setFixedMs(kStart + 43'200'001);
    EXPECT_TRUE(BookListPresenterImpl::needRefresh(local, -1));

    // One fresh gate is not enough for -1.
    gateStamp(gates::bookList, QStringLiteral("1"));
    EXPECT_TRUE(BookListPresenterImpl::needRefresh(local, -1));
    EXPECT_FALSE(BookListPresenterImpl::needRefresh(local, 1));
    // An empty list asks for a refresh even though the gate for 1 was stamped just before.
    EXPECT_TRUE(BookListPresenterImpl::needRefresh({}, 1));
}

TEST_F(BookTest, ANonEmptyLoadOfAllBooksRenewsBothStamps) {
    Clock::setFixedMs(kStart);
    signIn();
    BookListPresenterImpl p;
    ASSERT_TRUE(run(p.loadFromAPI(-1)));
    // The stored value is the load time itself in milliseconds, under a separate key for each
    // filter.
    EXPECT_EQ(KV::getUserInt(BookListPresenterImpl::refreshKey(1)), kStart);
    EXPECT_EQ(KV::getUserInt(BookListPresenterImpl::refreshKey(0)), kStart);
}

TEST_F(BookTest, AnEmptyAnswerEmptiesThatFiltersRowsAndLeavesTheGateExpired) {
    signIn();
    // The server has no hidden book, so its answer for 0 is empty. That must delete "Old hidden"
    // but leave "Shown", which belongs to the other filter.
    BookDao().saveAll({localBook(7, uid, "Old hidden", 0), localBook(8, uid, "Shown", 1)});
    RecordingView view;
    BookListPresenterImpl p(&view);
    const auto got = run(p.loadFromAPI(0));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->isEmpty());
    EXPECT_TRUE(BookListPresenterImpl::loadFromDB(0).isEmpty());
    EXPECT_EQ(namesOf(BookListPresenterImpl::loadFromDB(1)), QStringList{"Shown"});
    // Without a stamp the gate counts as expired, so the next refresh asks again and an empty
    // answer is not kept for twelve hours.
    EXPECT_FALSE(KV::getUserInt(BookListPresenterImpl::refreshKey(0)));
    ASSERT_EQ(view.got.size(), 1);
    EXPECT_TRUE(view.got[0].final);
}

TEST_F(BookTest, SignedOutTheRefreshShowsLocalRowsAndAsksNothing) {
    // There is no signIn() in this test, so the row has an empty owner to match a session without
    // a user.
    BookDao().saveAll({localBook(3, QString(), "Device book")});
    RecordingView view;
    BookListPresenterImpl p(&view);
    // Both values of the second argument are tried, as neither may lead to a request without a
    // user.
    run(p.refresh(1, false));
    run(p.refresh(1, true));
    EXPECT_EQ(requestsTo("book/list"), 0);
    ASSERT_FALSE(view.got.isEmpty());
    EXPECT_EQ(namesOf(*view.got[0].list), QStringList{"Device book"});
    EXPECT_TRUE(view.got.last().final);
}

TEST_F(BookTest, TheRefreshGivesLocalRowsThenTheServersSortedListAsFinal) {
    // One second for every book: the initial book is made at the first list call, and a later
    // second would sort it after the others.
    Clock::setFixedMs(kStart);
    signIn();
    newServerBook("Trip");
    newServerBook("Home");
    // The server does not know this book. It is part of the first, local delivery and must be gone
    // once the answer has replaced the stored rows.
    BookDao().saveAll({localBook(99, uid, "Gone")});
    RecordingView view;
    BookListPresenterImpl p(&view);
    run(p.refresh(1, false));
    ASSERT_EQ(view.got.size(), 2);
    EXPECT_EQ(namesOf(*view.got[0].list), QStringList{"Gone"});
    EXPECT_FALSE(view.got[0].final);
    EXPECT_EQ(namesOf(*view.got[1].list), (QStringList{"Initial Book", "Trip", "Home"}));
    EXPECT_TRUE(view.got[1].final);
    EXPECT_EQ(namesOf(BookListPresenterImpl::loadFromDB(1)), (QStringList{"Initial Book", "Trip", "Home"}));

    // Fresh gate: only the local rows, final.
    run(p.refresh(1, false));
    // The clock has not moved since the first refresh, so its stamp has an age of zero.
    EXPECT_EQ(view.got.size(), 3);
    EXPECT_TRUE(view.got[2].final);
    EXPECT_EQ(requestsTo("book/list"), 1);
}

// A list asked for before a book was written here does not hold it: it is asked for again, and
// never stored over the write.
TEST_F(BookTest, AListThatCrossesALocalWriteIsAskedForAgain) {
    Clock::setFixedMs(kStart);
    signIn();
    newServerBook("Trip");
    RecordingView view;
    BookListPresenterImpl p(&view);
    // The write crosses the first answer, which is dropped; the second meets no write and is used.
    // "Made here 1" is missing from it because that book exists only on this device.
    const auto got = loadCrossingWrites(standin, p, uid, 1);
    EXPECT_EQ(standin.server().arrivedCount("book/list"), 2);
    ASSERT_TRUE(got);
    EXPECT_EQ(namesOf(*got), (QStringList{"Initial Book", "Trip"}));
    // The dropped answer must not reach the view, so there is one delivery for two requests.
    ASSERT_EQ(view.got.size(), 1);
    EXPECT_EQ(namesOf(*view.got[0].list), namesOf(*got));
}

TEST_F(BookTest, AListThatKeepsCrossingLocalWritesIsNeverStored) {
    signIn();
    newServerBook("Trip");
    RecordingView view;
    BookListPresenterImpl p(&view);
    // A write crosses each of the three tries, so no answer can be used. The view is still called
    // once, with an empty optional, and so learns that the load has ended.
    const auto got = loadCrossingWrites(standin, p, uid, 3);
    EXPECT_EQ(standin.server().arrivedCount("book/list"), 3) << "three tries, then the stored books are kept";
    EXPECT_FALSE(got);
    ASSERT_EQ(view.got.size(), 1);
    EXPECT_FALSE(view.got[0].list);
    EXPECT_EQ(namesOf(BookListPresenterImpl::loadFromDB(1)),
              (QStringList{"Made here 1", "Made here 2", "Made here 3"}));
}

TEST_F(BookTest, AViewGoneBeforeTheAnswerIsNotCalled) {
    signIn();
    RecordingView view;
    auto p = std::make_unique<BookListPresenterImpl>(&view);
    // The load starts while the presenter exists and ends after it is destroyed. It must still
    // return its list, but may not call the view on the way.
    QCoro::Task<std::optional<QList<Book>>> task = p->loadFromAPI(1);
    p.reset();
    EXPECT_TRUE(run(std::move(task)));
    EXPECT_TRUE(view.got.isEmpty());
}

TEST_F(BookTest, ABookWithoutMembersInTheListKeepsItsStoredMembers) {
    signIn();
    // Book 5 has a stored member and arrives with a member list that is present but empty; saving
    // must not take that as an order to delete. Book 6 shows that a filled list is stored.
    BookMemberDao().saveAll({BookMember(5, QStringLiteral("Bo"), QStringLiteral("u-bo"))}, 5);
    Book withEmpty = localBook(5, uid, "Shared");
    withEmpty.members = QList<BookMember>();
    Book withMembers = localBook(6, uid, "Other");
    withMembers.members = QList<BookMember>{BookMember(6, QStringLiteral("Cy"), QStringLiteral("u-cy"))};
    BookListPresenterImpl::saveNewBookList({withEmpty, withMembers}, 1);
    EXPECT_EQ(BookMemberDao().listByBook(5).size(), 1);
    ASSERT_EQ(BookMemberDao().listByBook(6).size(), 1);
    EXPECT_EQ(BookMemberDao().listByBook(6).first().id, QStringLiteral("u-cy"));
}

TEST_F(BookTest, TheServerListIsSortedShownFirstThenBySortThenByCreationTime) {
    // "hidden" has the lowest sort, 0, and still comes last, so visibility outranks sort. "none"
    // has no sort and goes before the sorted books. The two books with sort 1 are split by
    // creation time, where id 0 is three seconds earlier than id 3.
    QList<Book> books{localBook(1, "u", "hidden", 0, 0), localBook(2, "u", "s2", 1, 2),
                      localBook(3, "u", "s1 late", 1, 1), localBook(4, "u", "none", 1, std::nullopt),
                      localBook(0, "u", "s1 early", 1, 1)};
    BookListPresenterImpl::sortBookList(books);
    EXPECT_EQ(namesOf(books), (QStringList{"none", "s1 early", "s1 late", "s2", "hidden"}));
}

TEST_F(BookTest, TheCurrentBookCheckTellsWhatChanged) {
    struct Case {
        const char* what;
        // Receives a list with the initial book at index 0 and the current book, id 5, at index 1,
        // and edits it into the answer to be checked.
        std::function<void(QList<Book>&)> change;
        QStringList events;
        qint64 currentAfter;
    };
    const QList<Case> cases{
        {"missing", [](QList<Book>& l) { l.removeAt(1); }, {"book.switch"}, -1},
        {"new name", [](QList<Book>& l) { l[1].name = QStringLiteral("Renamed"); }, {"book.submit"}, 5},
        {"range only", [](QList<Book>& l) { l[1].config = BookConfig(QStringLiteral("y")); }, {"book.rangechanged"}, 5},
        {"unchanged", [](QList<Book>&) {}, {}, 5},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book current = localBook(5, uid, "Trip");
        current.cover = std::nullopt;
        BookDao().saveAll({localBook(-1, uid, "Initial Book"), current});
        // Makes each row start again with book 5 as the current one, also after the "missing" row
        // has left -1 there.
        BookManager::instance().resetForTest();
        BookManager::instance().switchBook(current, false);
        testsupport::services().calls.clear();
        QList<Book> list{localBook(-1, uid, "Initial Book"), current};
        c.change(list);
        // In the "missing" row the table has to agree with the list, so book 5 is deleted there
        // too.
        if (c.currentAfter == -1) BookDao().deleteAll({QStringLiteral("bookid")}, {5});
        heard.clear();
        record({"book.switch", "book.submit", "book.rangechanged"});
        BookListPresenterImpl::checkCurrentBookChange(list);
        EXPECT_EQ(heardNames(), c.events);
        EXPECT_EQ(BookManager::instance().getCurrentBookId(), c.currentAfter);
        EXPECT_TRUE(toasts().isEmpty());
        // record() runs again in the next round, and listeners left over from this one would note
        // each event twice. Emptying _tokens keeps TearDown from removing them a second time.
        for (const auto& [name, t] : _tokens)
            eventBus().removeListener(name, t);
        _tokens.clear();
    }
}
