#include "sync_fixture.h"

#include "core/network/api/book_api.h"
#include "database/sqlite_malformed_checker.h"

#include <QtCore/QTimer>

namespace two_device_test {

using Live = std::map<qint64, QString>;

} // namespace two_device_test

using namespace two_device_test;

class TwoDeviceTest : public SyncTest {
public:
    // A day of edits on two devices of one user, each syncing now and then.
    void scenario() {
        use(*a);
        saveLocal(localBill(1001, "a1"));
        saveLocal(localBill(1002, "a2"));
        saveLocal(localBill(1003, "a3"));
        fullSync();
        use(*b);
        fullSync();
        // From here both devices hold waiting changes, but to different bills: A changes 1001,
        // 1002 and 1004, B changes 1003 and 2001. No change competes with another, so the result
        // is the same whichever device gets through first.
        use(*a);
        editLocal(1001, "a1 edited");
        deleteLocal(1002);
        saveLocal(localBill(1004, "a4"));
        use(*b);
        // A cut in B's first sync leaves B without the bill to edit.
        editedOnB = editLocal(1003, "a3 by B");
        saveLocal(localBill(2001, "b1"));
        pushOnly();
        use(*a);
        fullSync();
        use(*b);
        fullSync();
        use(*a);
        fullSync();
    }
    // Whether B had bill 1003 when it tried to edit it. expected() reads this, so it is only
    // meaningful after scenario() has run.
    bool editedOnB = false;
    // 1002 is absent because A deleted it. The text of 1003 depends on whether B's edit could be
    // made at all.
    Live expected() const {
        return {{1001, "a1 edited"}, {1003, editedOnB ? "a3 by B" : "a3"}, {1004, "a4"}, {2001, "b1"}};
    }

    // Both devices sync until nothing is left to move.
    void settle() {
        // One round is not enough: what B pushes in the first round comes after A's sync, so A
        // gets it only in the second.
        for (int round = 0; round < 2; ++round) {
            for (SyncDevice* d : {a, b}) {
                use(*d);
                fullSync();
            }
        }
    }
    // Leaves b as the device in use, so a caller that goes on working has to call use() again.
    void expectAgreement(const Live& want) {
        EXPECT_EQ(serverLive(), want);
        for (SyncDevice* d : {a, b}) {
            SCOPED_TRACE(d->name.toStdString());
            use(*d);
            EXPECT_EQ(localLive(), want);
            EXPECT_EQ(localStatusCount(0), 0);
            EXPECT_EQ(localStatusCount(2), 0);
        }
    }
    // Starts over with a fresh server and fresh devices inside one test. gtest itself calls SetUp
    // before the test body and TearDown after it, so tearing down first and setting up last keeps
    // the calls paired.
    void restart() {
        TearDown();
        devices.clear();
        syncEvents.clear();
        toasts.clear();
        SetUp();
    }
};

TEST_F(TwoDeviceTest, CleanScenarioAgrees) {
    scenario();
    settle();
    // Without this check a run in which B never got the bill would pass too, because expected()
    // would then settle for "a3".
    EXPECT_TRUE(editedOnB);
    expectAgreement(expected());
}

TEST_F(TwoDeviceTest, ACutAtAnyRequestLosesAndRevivesNothing) {
    scenario();
    // The clean run counts the requests, and each of them is then cut in turn. The lower bound
    // keeps the loops from passing with next to nothing to cut.
    const int total = int(server->requests().size());
    ASSERT_GT(total, 10);
    // A cut before applying loses the request. A cut after applying loses only the answer, so the
    // device sends again what the server already has, and that must not do harm.
    for (bool afterApply : {false, true}) {
        for (int cut = 0; cut < total; ++cut) {
            SCOPED_TRACE(testing::Message() << (afterApply ? "after apply" : "before apply") << ", request " << cut);
            restart();
            // The rule names no path, so skip counts requests of all kinds: with cut = 3 the first
            // three pass and the fourth gets the 502.
            server->failNext({.status = 502, .skip = cut, .afterApply = afterApply});
            scenario();
            // A cut can change how many requests follow, so the rule may still be unused here. It
            // must not strike during settle(), which stands for the time after the outage.
            server->clearFailures();
            settle();
            expectAgreement(expected());
            // Stops at the first bad cut, whose number is in the trace, instead of repeating the
            // failure for the rest.
            if (HasFailure()) return;
        }
    }
}

TEST_F(TwoDeviceTest, ConflictsBetweenWaitingChangesAndPulledBills) {
    struct Case {
        const char* name;
        std::function<void(TwoDeviceTest&)> meanwhile; // after X is synced on A
        Live want;
    } cases[] = {
        {"a waiting edit meets its own older echo: kept and pushed",
         [](TwoDeviceTest& t) {
             // The server now holds v1 while v2 waits locally. The pull brings v1 back, and it
             // must not overwrite v2.
             t.editLocal(7, "v1");
             t.pushOnly();
             t.editLocal(7, "v2");
         },
         {{7, "v2"}}},
        {"a waiting edit meets a later edit from elsewhere: replaced",
         [](TwoDeviceTest& t) {
             t.editLocal(7, "mine");
             // Dated 60 seconds ahead, the other edit is clearly the later one, so it wins over
             // "mine".
             t.server->putBillAs(t.uid.toStdString(), t.serverBill(7, "elsewhere", -1, Clock::nowSeconds() + 60));
         },
         {{7, "elsewhere"}}},
        {"a waiting deletion stays deleted",
         [](TwoDeviceTest& t) {
             // The edit from elsewhere is again 60 seconds later, but here that does not help it:
             // a waiting deletion beats a later edit.
             t.deleteLocal(7);
             t.server->putBillAs(t.uid.toStdString(), t.serverBill(7, "elsewhere", -1, Clock::nowSeconds() + 60));
         },
         {}},
        {"a pulled deletion removes a waiting edit",
         [](TwoDeviceTest& t) {
             t.editLocal(7, "mine");
             t.server->deleteBillAs("7");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        saveLocal(localBill(7, "v0"));
        ASSERT_TRUE(fullSync());
        c.meanwhile(*this);
        ASSERT_TRUE(fullSync());
        EXPECT_EQ(localLive(), c.want);
        EXPECT_EQ(serverLive(), c.want);
        EXPECT_EQ(localStatusCount(2) + localStatusCount(0), 0);
    }
}

TEST_F(TwoDeviceTest, BillsChangedWhileTheirBatchIsOutWaitForTheNextBatch) {
    saveLocal(localBill(1, "x"));
    saveLocal(localBill(2, "y"));
    // The answer takes 300 ms and the changes come after 100 ms, so they fall between the sending
    // of the batch and its answer. If that answer marked the rows as synced, the edit and the
    // deletion would be lost.
    server->failNext({.path = "bill/syncall", .delayMs = 300});
    QTimer::singleShot(100, [this] {
        editLocal(1, "x edited");
        deleteLocal(2);
    });
    EXPECT_EQ(run(syncer().push().start(true)), 4); // two, then the same two again
    const auto batches = requestsTo("bill/syncall");
    ASSERT_EQ(batches.size(), 2u);
    const auto first = standin::Json::parse(*batches[0].field("v"));
    const auto second = standin::Json::parse(*batches[1].field("v"));
    // The first batch was put together before the deletion, so it cannot list one.
    EXPECT_FALSE(first["bills"].contains("dellist"));
    // changelist is a JSON string inside the JSON and has to be parsed a second time; dellist is a
    // plain array.
    EXPECT_EQ(standin::Json::parse(second["bills"]["changelist"].get<std::string>())[0]["remark"], "x edited");
    EXPECT_EQ(second["bills"]["dellist"], standin::Json({2}));
    EXPECT_EQ(serverLive(), (Live{{1, "x edited"}}));
    EXPECT_EQ(localLive(), (Live{{1, "x edited"}}));
    EXPECT_EQ(localStatusCount(2) + localStatusCount(0), 0);
}

TEST_F(TwoDeviceTest, BillsChangedWhileTheLastBatchIsOutWaitForTheNextPush) {
    saveLocal(localBill(1, "x"));
    saveLocal(localBill(2, "y"));
    // Two rules for the same path are used up in order: this one delays the first batch, and the
    // one below makes the second batch fail.
    server->failNext({.path = "bill/syncall", .delayMs = 300});
    QTimer::singleShot(100, [this] {
        editLocal(1, "x edited");
        deleteLocal(2);
    });
    // The next batch fails: the push ends with the changed rows still waiting.
    server->failNext({.path = "bill/syncall", .status = 502});
    // Only the first batch counts. The server therefore keeps the old "x" and "y", while the rows
    // stay at 2 and 0 for the push further down.
    EXPECT_EQ(run(syncer().push().start(true)), 2);
    EXPECT_EQ(localStatus(1), 2);
    EXPECT_EQ(localStatus(2), 0);
    EXPECT_EQ(serverLive(), (Live{{1, "x"}, {2, "y"}}));

    EXPECT_EQ(run(syncer().push().start(true)), 2);
    EXPECT_EQ(serverLive(), (Live{{1, "x edited"}}));
    EXPECT_EQ(localLive(), (Live{{1, "x edited"}}));
    EXPECT_EQ(localStatusCount(2) + localStatusCount(0), 0);
}

TEST_F(TwoDeviceTest, ASavedBillWaitsThroughFailedPushesAndGoesOnceAfterRecovery) {
    saveLocal(localBill(1, "x"));
    // Three ways to fail: an error code in a proper answer, an HTTP error, and no server to reach.
    const std::function<void()> outages[] = {
        [this] { server->failNext({.path = "bill/syncall", .ec = 500, .em = "busy"}); },
        [this] { server->failNext({.path = "bill/syncall", .status = 502}); },
        [this] {
            serverDown = true;
            SharedHttpClient::drop();
        },
    };
    for (const auto& outage : outages) {
        outage();
        EXPECT_FALSE(pushOnly()) << "a failed push reports failure";
        EXPECT_TRUE(syncer().lastPushFailed());
        serverDown = false;
        // Dropping the shared client again makes the next push start without connections left over
        // from the outage.
        SharedHttpClient::drop();
        EXPECT_EQ(localStatus(1), 2);
    }
    server->clearRequests();
    EXPECT_TRUE(pushOnly());
    // Three failed pushes must not pile up: the bill goes out in a single request.
    EXPECT_EQ(requestCount("bill/syncall"), 1);
    EXPECT_EQ(localStatus(1), 1);
    EXPECT_EQ(serverLive(), (Live{{1, "x"}}));
}

TEST_F(TwoDeviceTest, RepairKeepsWaitingEditsAndDeletions) {
    for (qint64 id : {1, 2, 3})
        saveLocal(localBill(id, "v0"));
    ASSERT_TRUE(fullSync());
    editLocal(1, "edited before the repair");
    deleteLocal(2);
    bool started = false;
    // The start hook only notes that it was called. The test then runs the sync itself, so that it
    // can wait for the result.
    const auto result = SqliteMalformedChecker::repairDBMalformed({
        .resetSync = [this] { syncer().reset(); },
        .startSync = [&] { started = true; },
    });
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_TRUE(started);
    EXPECT_TRUE(run(syncer().startSync())); // reset lifted the start gate
    // Bill 2 is missing because its waiting deletion has to survive the repair just as the edit of
    // bill 1 does.
    const Live want{{1, "edited before the repair"}, {3, "v0"}};
    EXPECT_EQ(serverLive(), want);
    EXPECT_EQ(localLive(), want);
    settle();
    expectAgreement(want);
}

TEST_F(TwoDeviceTest, ClearingABookThroughItsLastSecondHoldsOnBothSides) {
    const qint64 end = 1'764'028'799; // 23:59:59 of a day
    Bill last = localBill(1, "last second");
    last.time = end;
    Bill next = localBill(2, "next day");
    next.time = end + 1;
    saveLocal(last);
    saveLocal(next);
    ASSERT_TRUE(fullSync());
    use(*b);
    ASSERT_TRUE(fullSync());
    use(*a);

    // Both ends belong to the range: from end - 86'399 to end is one day of 86'400 seconds. Bill 1
    // at end is cleared, bill 2 at end + 1 stays.
    const APIResult r = run(BookAPI().clearBook(uid, -1, end - 86'399, end));
    ASSERT_EQ(r.ec, 200);
    // Server and local store are cleared by separate calls. With different bounds the two sides
    // would disagree about the bill on the edge.
    BillDao().clearBook(uid, -1, end - 86'399, end);
    EXPECT_EQ(serverLive(), (Live{{2, "next day"}}));

    syncer().reset();
    ASSERT_TRUE(run(syncer().startSync())); // a full pull brings nothing back
    EXPECT_EQ(localLive(), (Live{{2, "next day"}}));
    settle();
    expectAgreement(Live{{2, "next day"}});
}

TEST_F(TwoDeviceTest, AnEditWaitingOnAnotherDeviceOutlivesAMoveOfItsBook) {
    const qint64 source = addServerBook(501);
    const qint64 target = addServerBook(502);
    saveLocal(localBill(1, "v0", source));
    saveLocal(localBill(2, "untouched", source));
    ASSERT_TRUE(fullSync());
    use(*b);
    ASSERT_TRUE(fullSync());
    ASSERT_TRUE(editLocal(1, "edited on B")); // waits on B while A moves the book
    use(*a);
    // The move comes a minute after B's edit, so the waiting edit is the older change and still
    // has to survive.
    Clock::advanceMs(60'000);
    ASSERT_EQ(run(BookAPI().migrateBook(uid, source, target)).ec, 200);
    // A drops its synced rows of the old book; the following syncs bring them back under the
    // target book, as checked at the end.
    BillDao().deleteSyncedOfBook(uid, source);

    settle();
    expectAgreement(Live{{1, "edited on B"}, {2, "untouched"}});
    const auto moved = server->store().queryOne("SELECT bookid FROM bills WHERE id='2'");
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)["bookid"].get<qint64>(), target);
    for (SyncDevice* d : {a, b}) {
        use(*d);
        EXPECT_EQ(BillDao().findById(2)->bookId, target) << d->name.toStdString();
    }
}
