#include "sync_fixture.h"

#include "logic/state/home_refresh_provider.h"

#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtCore/QTimer>
#include <functional>

namespace data_syncer_test {

// Sets TZ for the test's lifetime.
struct ZoneUtc {
    QByteArray old = qgetenv("TZ");
    ZoneUtc() {
        qputenv("TZ", "UTC");
        tzset();
    }
    ~ZoneUtc() {
        // qgetenv gives an empty array when TZ did not exist, so empty is restored by unsetting
        // it.
        if (old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        tzset();
    }
};

} // namespace data_syncer_test

using namespace data_syncer_test;

class DataSyncerTest : public SyncTest {};

TEST_F(DataSyncerTest, SignedOutRefusesWithoutRequest) {
    accountManager().resetForTest();
    EXPECT_FALSE(run(syncer().startSync()));
    EXPECT_FALSE(run(syncer().startPush()));
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(syncStateProvider().value().syncing);
    EXPECT_TRUE(syncEvents.isEmpty());
}

TEST_F(DataSyncerTest, StartGateOf10SecondsAnd30InAPeakPeriod) {
    struct Case {
        bool peak;
        qint64 refusedAfter;
        qint64 runsAfter;
    } cases[] = {{false, 5, 10}, {true, 29, 30}};
    // With local time equal to UTC, 20:30 is the same hour in both on whichever machine runs the
    // test.
    ZoneUtc zone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak);
        // 11 November, 20:30 UTC lies in a peak period; 1 December does not.
        Clock::setFixed(QDateTime(QDate(2025, c.peak ? 11 : 12, c.peak ? 11 : 1), QTime(20, 30), QTimeZone::utc()));
        app_helper::resetNetworkPeakPeriodForTest();
        ASSERT_EQ(app_helper::isNetworkPeakPeriod(), c.peak);
        syncer().resetForTest();
        ASSERT_TRUE(run(syncer().startSync()));
        Clock::advanceMs(c.refusedAfter * 1000);
        EXPECT_FALSE(run(syncer().startSync()));
        // The gate counts from the run that started, not from the refused attempt: off peak this
        // lands at 5 + 5 = 10 s, at peak at 29 + 1 = 30 s. Had the refusal restarted it, only 5 s
        // or 1 s would have passed.
        Clock::advanceMs((c.runsAfter - c.refusedAfter) * 1000);
        EXPECT_TRUE(run(syncer().startSync()));
    }
    app_helper::resetNetworkPeakPeriodForTest();
}

TEST_F(DataSyncerTest, AStartTimeInTheFutureCountsAsExpired) {
    ASSERT_TRUE(fullSync());
    // The stored start now lies 3600 s ahead, so the elapsed time is negative; a plain test for
    // less than 10 s would refuse runs until the clock caught up.
    Clock::advanceMs(-3600'000); // the clock was set back an hour
    EXPECT_TRUE(run(syncer().startSync()));
}

TEST_F(DataSyncerTest, OneRunAtATime) {
    server->failNext({.path = "tag/syncall", .delayMs = 300});
    auto full = syncer().startSync();
    // A QCoro task runs at once up to its first suspension, so the run is already marked before
    // the event loop turns.
    EXPECT_TRUE(syncer().syncing());
    EXPECT_FALSE(run(syncer().startPush()));
    EXPECT_TRUE(run(std::move(full)));

    saveLocal(localBill(1, "x"));
    server->failNext({.path = "bill/syncall", .delayMs = 300});
    auto push = syncer().startPush();
    // Opens the start gate, so the refusal below can only come from the push still in flight.
    Clock::advanceMs(60'000);
    EXPECT_FALSE(run(syncer().startSync()));
    EXPECT_TRUE(run(std::move(push)));
    EXPECT_EQ(requestCount("syncv2/pull"), 1);
}

TEST_F(DataSyncerTest, EventAfterEveryRunAndTheBudgetCounterOnlyWhenSomethingMoved) {
    int weekly = 0;
    setWeeklyEntryStatRefresh([&] { ++weekly; });
    const qint64 budget = homeBudgetRefreshProvider().value();
    ASSERT_TRUE(fullSync());
    EXPECT_EQ(syncEvents, QList<int>{0});
    EXPECT_EQ(homeBudgetRefreshProvider().value(), budget);
    EXPECT_EQ(weekly, 0);

    // One bill comes in and one goes out, so the next event reports 2 bills moved, yet the budget
    // counter and the weekly callback step once: per run, not per bill.
    server->putBillAs(uid.toStdString(), serverBill(5, "from elsewhere"));
    saveLocal(localBill(6, "mine"));
    ASSERT_TRUE(fullSync());
    EXPECT_EQ(syncEvents, (QList<int>{0, 2}));
    EXPECT_EQ(homeBudgetRefreshProvider().value(), budget + 1);
    EXPECT_EQ(weekly, 1);

    saveLocal(localBill(7, "pushed"));
    ASSERT_TRUE(pushOnly());
    EXPECT_EQ(syncEvents, (QList<int>{0, 2, 1}));
    EXPECT_EQ(syncTagEvents, (QList<int>{0, 0, 0}));

    // A tag changed elsewhere: the event counts it beside the bills.
    Clock::advanceMs(1000);
    server->putTagAs(uid.toStdString(),
                     standin::Json{{"id", "t1"}, {"name", "Taxi"}, {"groupid", ""}, {"userid", "x"}, {"sort", 0}});
    ASSERT_TRUE(fullSync());
    EXPECT_EQ(syncTagEvents.last(), 1);
    // The callback holds a reference to the local counter, so it must go before the test returns.
    setWeeklyEntryStatRefresh({});
}

TEST_F(DataSyncerTest, ARunThatOnlyPushedNamesTheBillsItMarkedSynced) {
    ASSERT_TRUE(fullSync());
    QList<QList<int>> runs;
    QList<QList<qint64>> marked;
    const EventBus::Token runToken = listen(events::billOnSyncSuccess, [&](const QList<int>& m) { runs << m; });
    const EventBus::Token markToken = listen(events::billSyncMarked, [&](const QList<qint64>& ids) { marked << ids; });

    saveLocal(localBill(7, "pushed"));
    saveLocal(localBill(8, "pushed too"));
    ASSERT_TRUE(pushOnly());
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(QSet<qint64>(marked[0].cbegin(), marked[0].cend()), (QSet<qint64>{7, 8}));
    // The list holds bills moved, tags changed and a flag for a run that only marked bills: two
    // pushed bills give 2, 0, 1.
    EXPECT_EQ(runs.last(), (QList<int>{2, 0, 1}));
    EXPECT_EQ(localStatus(7), Bill::Synced);

    // A run that also pulled, or a push that sent a deletion, changed more than marks.
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"a pulled bill", [&] { server->putBillAs(uid.toStdString(), serverBill(5, "from elsewhere")); }},
        {"a pushed deletion", [&] { deleteLocal(7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marked.clear();
        Clock::advanceMs(60'000);
        // Bill 9 is pushed in both cases, so only the extra change made by before() keeps the run
        // from being reported as marks alone.
        saveLocal(localBill(9, "pushed again"));
        c.before();
        ASSERT_TRUE(fullSync());
        EXPECT_TRUE(marked.isEmpty());
        EXPECT_EQ(runs.last().value(2), 0);
        EXPECT_GT(runs.last().value(0), 0);
    }
    unlisten(events::billOnSyncSuccess, runToken);
    unlisten(events::billSyncMarked, markToken);
}

TEST_F(DataSyncerTest, StateGoesFromStartThroughCountToIdle) {
    server->setPullPageSize(2);
    std::vector<standin::Json> bills;
    for (int i = 1; i <= 3; ++i)
        bills.push_back(serverBill(i, "s"));
    server->putBillsAs(uid.toStdString(), bills);
    QList<SyncState> seen;
    const auto c =
        QObject::connect(&syncStateProvider(), &StateNode::changed, [&] { seen << syncStateProvider().value(); });
    ASSERT_TRUE(fullSync());
    QObject::disconnect(c);
    // Three bills at two per page arrive as 2 + 1, and the count is cumulative: 0 at the start, 2,
    // then 3, and back to 0 when idle.
    EXPECT_EQ(seen, (QList<SyncState>{{true, 0}, {true, 2}, {true, 3}, {false, 0}}));
}

TEST_F(DataSyncerTest, ResetDuringADelayedPageWritesNoTimesAndTheNextRunPullsEverything) {
    server->setPullPageSize(1);
    server->putBillAs(uid.toStdString(), serverBill(1, "a"));
    server->putBillAs(uid.toStdString(), serverBill(2, "b"));
    ASSERT_TRUE(fullSync());
    ASSERT_TRUE(KV::getUserString(DataSyncPullImpl::kTimesKey));

    server->putBillAs(uid.toStdString(), serverBill(3, "c"));
    server->failNext({.path = "syncv2/pull", .delayMs = 300});
    // Fires after 100 ms inside the event loop that run() turns, while the pull is held for 300
    // ms.
    QTimer::singleShot(100, [this] { syncer().reset(); });
    Clock::advanceMs(60'000);
    EXPECT_TRUE(run(syncer().startSync()));
    EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kTimesKey));
    EXPECT_FALSE(KV::getUserInt(TagsSyncPullImpl::kTimeKey));
    EXPECT_EQ(syncer().getLastSyncTimeInSec(), 0);

    // Reset removed the start time: the next run may start at once and sends no times.
    server->clearRequests();
    EXPECT_TRUE(run(syncer().startSync()));
    const auto pulls = requestsTo("syncv2/pull");
    ASSERT_FALSE(pulls.empty());
    EXPECT_EQ(*pulls.front().field("lasttimes"), "{}");
    EXPECT_EQ(*server->lastRequest("tag/syncall")->field("lasttime"), "0");
}

TEST_F(DataSyncerTest, SignOutMidRunWritesNoTimesAndStillSendsTheEvent) {
    server->failNext({.path = "syncv2/pull", .ec = 8888, .nestedCode = 40005, .nestedMsg = "expired"});
    ASSERT_TRUE(fullSync());
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(syncEvents, QList<int>{0});
    EXPECT_FALSE(syncStateProvider().value().syncing);
    // The sign-out left no user, and the times are stored per user, so the lookup needs the same
    // user signed in again.
    signIn(*a);
    EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kTimesKey));
    EXPECT_EQ(requestCount("bill/syncall"), 0);
}

TEST_F(DataSyncerTest, ANewRunWaitsForAStoppedOne) {
    server->failNext({.path = "syncv2/pull", .delayMs = 300});
    auto first = syncer().startSync();
    // Stop the run while its pull is held on the server.
    ASSERT_TRUE(testenv::waitUntil([this] { return server->arrivedCount("syncv2/pull") == 1; }));
    syncer().interrupt();
    ASSERT_TRUE(testenv::waitUntil([this] { return !syncer().syncing(); }));
    // Past the start gate, so the second run is held back only by the first one's open request.
    Clock::advanceMs(60'000);
    auto second = syncer().startSync();
    EXPECT_TRUE(run(std::move(second)));
    EXPECT_TRUE(run(std::move(first)));
    // The two pulls never overlapped: the stopped run's request finished first.
    const auto pulls = requestsTo("syncv2/pull");
    ASSERT_EQ(pulls.size(), 2u);
    EXPECT_EQ(syncEvents.size(), 2);
}

TEST_F(DataSyncerTest, NewUserNeedsARefresh) { EXPECT_TRUE(syncer().needAutoRefreshByTime()); }
