#include "bean/bill.h"
#include "bill_store.h"
#include "book_fixture.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "logic/book/book_list_presenter.h"
#include "standin_store.h"
#include "ui/book/book_invite_logic.h"
#include "ui/book/book_maintenance_logic.h"

#include <QtCore/QDateTime>

namespace book_maintenance_test {

using Json = nlohmann::ordered_json;

// The id is text while the book id and times are numbers, and one time fills all three time
// fields. The tests use status 1 for a synced bill, 2 for one waiting to be pushed and 0 for a
// deleted one.
Json billJson(qint64 id, const QString& uid, qint64 bookId, qint64 time, int status, double money = 5) {
    return Json{{"id", std::to_string(id)},
                {"userid", uid.toStdString()},
                {"bookid", bookId},
                {"type", 0},
                {"money", money},
                {"status", status},
                {"time", time},
                {"createtime", time},
                {"updatetime", time},
                {"assetid", -1}};
}

void putLocal(const Json& bill) {
    std::optional<Bill> b = Bill::fromJson(bill);
    // A failed assertion ends only this helper; the test that called it is marked as failed but
    // goes on.
    ASSERT_TRUE(b);
    BillDao().insertOrReplace(*b);
}

QList<qint64> localIds(qint64 bookId) {
    QList<qint64> out;
    for (const Bill& b : BillDao().listAll({QStringLiteral("bookid")}, {bookId}))
        out << b.id;
    // Sorting makes the result comparable with a fixed list, whatever order the table returns.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace book_maintenance_test

using namespace book_maintenance_test;

TEST_F(BookTest, SavingTheOrderStoresSortsInTheShownOrderAndRefreshesOnlyShownBooks) {
    signIn();
    const Book a = newServerBook("A");
    const Book b = newServerBook("B");
    Book initial = localBook(-1, uid, "Initial Book");
    BookDao().saveAll({a, b, initial});
    record({"book_refresh_local"});
    // The given order B, initial, A has to become the sorts 0, 1 and 2, and the server gets the
    // same order as one bracketed list of ids with -1 in the middle.
    EXPECT_EQ(run(book_maintenance::saveOrder({b, initial, a})), book_maintenance::SaveOrder::Saved);
    EXPECT_EQ(lastField("book/reorder", "v"), QStringLiteral("[%1,-1,%2]").arg(b.bookid).arg(a.bookid).toStdString());
    QStringList names;
    QList<int> sorts;
    for (const Book& x : BookListPresenterImpl::loadFromDB(1)) {
        names << *x.name;
        // A missing sort turns into -9, which cannot be taken for one of the expected values.
        sorts << x.sort.value_or(-9);
    }
    EXPECT_EQ(names, (QStringList{"B", "Initial Book", "A"}));
    EXPECT_EQ(sorts, (QList<int>{0, 1, 2}));
    ASSERT_EQ(heard.size(), 1);
    // The event carries the filters to reload. Only 1 is named, so a list of hidden books has no
    // reason to refresh.
    EXPECT_EQ(heard[0].second.value<QList<int>>(), QList<int>{1});

    // The server's next list keeps that order.
    const auto listed = run(BookListPresenterImpl().loadFromAPI(1));
    ASSERT_TRUE(listed);
    QStringList again;
    for (const Book& x : *listed)
        again << *x.name;
    EXPECT_EQ(again, (QStringList{"B", "Initial Book", "A"}));
}

TEST_F(BookTest, ARefusedOrderChangesNothingOnEitherSide) {
    signIn();
    const Book a = newServerBook("A");
    const Book b = newServerBook("B");
    BookDao().saveAll({a, b});
    const auto before = run(BookListPresenterImpl().loadFromAPI(1));
    ASSERT_TRUE(before);
    Book foreign = localBook(9999, "someone", "Not mine");
    // One order contains a book of another user, the other names B twice. Each must be refused as
    // a whole, with no part of it stored.
    for (const QList<Book>& order : {QList<Book>{b, foreign, a}, QList<Book>{b, a, b}}) {
        EXPECT_EQ(run(book_maintenance::saveOrder(order)), book_maintenance::SaveOrder::Refused);
    }
    EXPECT_EQ(BookDao().findByUserAndId(a.bookid, uid)->sort, a.sort);
    const auto listed = run(BookListPresenterImpl().loadFromAPI(1));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), before->size());
    for (qsizetype i = 0; i < listed->size(); ++i)
        EXPECT_EQ(listed->at(i).bookid, before->at(i).bookid) << i;
}

TEST_F(BookTest, AMembersOrderOfASharedBookSurvivesTheNextList) {
    const QString ann = signIn();
    const Book shared = newServerBook("Shared");
    // Ann's order before Bo does anything, kept to compare with her list at the end.
    const auto before = run(BookListPresenterImpl().loadFromAPI(1));
    ASSERT_TRUE(before);
    const auto code = run(book_invite::inviteCode(shared.bookid));
    ASSERT_TRUE(code);
    signIn("bo@example.com", "Bo");
    ASSERT_TRUE(run(book_invite::join(*code)));
    Book mine = localBook(-1, uid, "Initial Book");
    // join() has stored Bo's row, so the order is saved with the joined book as this device holds
    // it.
    Book joined = *BookDao().findByUserAndId(shared.bookid, uid);
    // Bo puts the shared book before his initial one. The order belongs to the member and not to
    // the book, so his next list must show it while Ann's stays as it was.
    ASSERT_EQ(run(book_maintenance::saveOrder({joined, mine})), book_maintenance::SaveOrder::Saved);
    const auto listed = run(BookListPresenterImpl().loadFromAPI(1));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2);
    EXPECT_EQ(listed->at(0).bookid, shared.bookid);
    EXPECT_EQ(listed->at(1).bookid, -1);
    // The owner's own order is not touched.
    useAccount(ann.toStdString());
    const auto owners = run(BookListPresenterImpl().loadFromAPI(1));
    ASSERT_TRUE(owners);
    ASSERT_EQ(owners->size(), before->size());
    for (qsizetype i = 0; i < owners->size(); ++i)
        EXPECT_EQ(owners->at(i).bookid, before->at(i).bookid) << i;
}

TEST_F(BookTest, ClearingOneDayRemovesItsLastSecondOnBothSides) {
    signIn();
    const Book trip = newServerBook("Trip");
    const QDate day(2026, 3, 14);
    // QDateTime without a zone means local time, so the limits of the day follow the time zone of
    // the machine running the test.
    const qint64 last = QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch();
    const qint64 first = QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
    const qint64 next = last + 1;
    // Bills 1 and 2 lie on the first and last second of the day and must go. Bills 3 and 4 are one
    // second outside at either end and must stay.
    for (auto [id, time] : {std::pair<qint64, qint64>{1, first}, {2, last}, {3, next}, {4, first - 1}}) {
        standin.server().putBillAs(uid.toStdString(), billJson(id, uid, trip.bookid, time, 1));
        putLocal(billJson(id, uid, trip.bookid, time, 1));
    }
    record({"bill.main_refresh_local"});
    // The same date as start and end clears that one day, because the end date is included up to
    // 23:59:59.
    ASSERT_TRUE(run(book_maintenance::clearBook(trip, day, day)));
    EXPECT_EQ(localIds(trip.bookid), (QList<qint64>{3, 4}));
    {
        std::lock_guard lock(standin.server().store().mutex());
        QStringList left;
        for (const auto& b : standin::listBillsOfBook(standin.server().store(), trip.bookid, uid.toStdString()))
            left << QString::fromStdString(b.id);
        // This sorts as text, which equals number order only because the ids have one digit.
        left.sort();
        EXPECT_EQ(left, (QStringList{"3", "4"}));
    }
    EXPECT_EQ(heardNames(), QStringList{"bill.main_refresh_local"});
    const QList<UserLog> logs = UserLogDao().listAll();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].tag, QStringLiteral("ClearBook"));
    // Only the front of the message is compared. It shows the range as applied, with the end at
    // the last second of the day, and the book id after the prefix "bkk".
    EXPECT_TRUE(logs[0].message.startsWith(
        QStringLiteral("book=Trip;id=bkk%1;start=2026-03-14 00:00:00;end=2026-03-14 23:59:59").arg(trip.bookid)));
}

TEST_F(BookTest, ClearDatesThatWouldCrossAreRefused) {
    const QDate d(2026, 3, 14);
    // The first argument is the date being picked and the second the other end of the range. A
    // start on 15 March fails against an end on the 14th, and an end on 13 March fails against a
    // start on the 14th.
    EXPECT_EQ(book_maintenance::startDateError(d.addDays(1), d), S::of().error_end_date_before_start_date());
    EXPECT_EQ(book_maintenance::endDateError(d.addDays(-1), d), S::of().error_end_date_before_start_date());
    // Equal dates are a range of one day, and while the other date is missing there is nothing to
    // cross.
    EXPECT_FALSE(book_maintenance::startDateError(d, d));
    EXPECT_FALSE(book_maintenance::endDateError(d, std::nullopt));
}

TEST_F(BookTest, MigrationWithoutATargetGivesItsToastOnly) {
    signIn();
    const Book src = localBook(5, uid, "Source");
    // The source comes first and the target second, and each has its own message when missing.
    EXPECT_EQ(book_maintenance::migrateError(src, std::nullopt), S::of().migrate_book_error_no_target_book());
    EXPECT_EQ(book_maintenance::migrateError(std::nullopt, src), S::of().migrate_book_error_no_source_book());
    EXPECT_FALSE(book_maintenance::migrateError(src, src));
}

TEST_F(BookTest, MigrationLosesNoWaitingBillAndBringsBackNoDeletedOne) {
    signIn();
    // The syncer is shared by the whole process, so state from an earlier test is dropped before
    // the bills are set up.
    dataSyncerV2().resetForTest();
    const Book src = newServerBook("Source");
    const Book dst = newServerBook("Target");
    BookDao().saveAll({src, dst});
    const qint64 t = 1'760'000'000;
    // 1 synced, 2 new and waiting, 3 synced then edited locally, 4 synced then deleted locally.
    for (qint64 id : {1, 3, 4})
        standin.server().putBillAs(uid.toStdString(), billJson(id, uid, src.bookid, t, 1));
    putLocal(billJson(1, uid, src.bookid, t, 1));
    putLocal(billJson(2, uid, src.bookid, t, 2));
    // The server's copy of bill 3 has the amount 5. Finding 42 at the end proves that the local
    // edit survived the move and the sync.
    putLocal(billJson(3, uid, src.bookid, t, 2, 42));
    // Bill 4 is deleted here but still live on the server, so a pull after the move could bring it
    // back.
    putLocal(billJson(4, uid, src.bookid, t, 0));

    ASSERT_TRUE(run(book_maintenance::migrateBook(src, dst)));
    // A sync may still be running after the migration, so it is left to finish first. The reset
    // and the full sync that follow then show whether the result holds: a lost bill 2 or a
    // returned bill 4 would appear in the lists below.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
    dataSyncerV2().resetForTest();
    run(dataSyncerV2().startSync());

    EXPECT_TRUE(localIds(src.bookid).isEmpty());
    EXPECT_EQ(localIds(dst.bookid), (QList<qint64>{1, 2, 3}));
    const QList<Bill> edited = BillDao().listAll({QStringLiteral("id")}, {3});
    ASSERT_EQ(edited.size(), 1);
    EXPECT_DOUBLE_EQ(edited[0].money, 42);
    // Taken only after the last run(), because the server works on the same store and a request
    // awaited under this lock could be kept waiting.
    std::lock_guard lock(standin.server().store().mutex());
    QStringList onServer;
    for (const auto& b : standin::listBillsOfBook(standin.server().store(), dst.bookid, uid.toStdString()))
        onServer << QString::fromStdString(b.id);
    onServer.sort();
    EXPECT_EQ(onServer, (QStringList{"1", "2", "3"}));
}

TEST_F(BookTest, DeletingTheCurrentBookMakesTheFallbackCurrentBeforeTellingTheScreens) {
    signIn();
    const Book trip = newServerBook("Trip");
    BookDao().insertOrReplace(trip);
    BookManager::instance().switchBook(trip, false);
    // 0 differs from the expected -1, so the check also fails if the event never comes.
    qint64 currentWhenTold = 0;
    // The current book is read inside the listener, because once deleteBook() has returned, the
    // order of the switch and the event can no longer be seen.
    auto t = listen(events::bookDelete,
                    [&](const QList<qint64>&) { currentWhenTold = BookManager::instance().getCurrentBookId(); });
    EXPECT_TRUE(run(book_maintenance::deleteBook(trip)));
    // The listener refers to a local variable of this test, so it has to be removed before the
    // test ends.
    unlisten(events::bookDelete, t);
    EXPECT_EQ(currentWhenTold, -1);
    EXPECT_FALSE(BookDao().findByUserAndId(trip.bookid, uid));
    // The initial book is refused by the server.
    EXPECT_FALSE(run(book_maintenance::deleteBook(localBook(-1, uid, "Initial Book"))));
}

TEST_F(BookTest, CopyingABookStoresTheNewOne) {
    signIn();
    // The initial book, which can be neither deleted nor hidden, can be copied. The copy keeps its
    // name, and its row is looked up under the id that came back.
    Book initialCopy = *run(book_maintenance::copyBook(-1));
    EXPECT_EQ(initialCopy.name, QStringLiteral("Initial Book"));
    EXPECT_TRUE(BookDao().findByUserAndId(initialCopy.bookid, uid));
    EXPECT_TRUE(testsupport::services().calls.contains("shortcuts.bookChanged"));
}

TEST_F(BookTest, MigrationPushesMoreWaitingBillsThanOnePushSendsOrRefuses) {
    signIn();
    dataSyncerV2().resetForTest();
    const Book src = newServerBook("Source");
    const Book dst = newServerBook("Target");
    BookDao().saveAll({src, dst});
    const qint64 t = 1'760'000'000;
    QList<Bill> waiting;
    for (qint64 id = 1; id <= 2500; ++id)
        waiting << *Bill::fromJson(billJson(id, uid, src.bookid, t, 2));
    BillDao().saveAll(waiting);

    // A refused push is a failure: nothing moves, every bill stays.
    standin.server().failNext({.path = "bill/syncall", .ec = 500, .em = "busy", .times = 1});
    EXPECT_FALSE(run(dataSyncerV2().startPush())) << "a refused push reports failure";
    EXPECT_TRUE(dataSyncerV2().lastPushFailed());
    // The push above used up the first failure, as times is 1, so another is queued for the push
    // inside migrateBook().
    standin.server().failNext({.path = "bill/syncall", .ec = 500, .em = "busy", .times = 1});
    EXPECT_FALSE(run(book_maintenance::migrateBook(src, dst)));
    EXPECT_EQ(localIds(src.bookid).size(), 2500);
    EXPECT_EQ(standin.server().arrivedCount("data/mergebook"), 0) << "no migration without every bill pushed";

    // No failure is queued now, so the same call succeeds: a migration that stopped at a refused
    // push can be tried again with its bills intact.
    ASSERT_TRUE(run(book_maintenance::migrateBook(src, dst)));
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
    EXPECT_TRUE(localIds(src.bookid).isEmpty()) << "none left behind in the old book";
    std::lock_guard lock(standin.server().store().mutex());
    // The full count in the target book shows that every batch was pushed before the move and not
    // just the first.
    EXPECT_EQ(standin::listBillsOfBook(standin.server().store(), dst.bookid, uid.toStdString()).size(), 2500u);
}
