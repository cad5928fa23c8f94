/*
 * Tests the push half of the sync: bills saved here with status 2 wait, push() sends them in
 * batches to bill/syncall, and the server's verdict on a batch decides which of them become status
 * 1, get a new id or go on waiting. The tests compare the returned count, the recorded requests
 * and the bills on both sides. The parser test reads such a verdict alone, and the last test shows
 * how a push makes an account list asked for earlier out of date.
 */
#include "sync_fixture.h"

#include "core/asset/asset_store.h"
#include "core/bills/ledger.h"
#include "core/network/parser/sync_result_parser.h"
#include "database/asset_dao.h"
#include "utils/core_ports.h"

namespace bill_push_test {

using standin::Json;

// The batch travels as JSON text in the field "v", which the request must have, as the pointer is
// not checked.
Json pushedValue(const standin::RecordedRequest& r) { return Json::parse(*r.field("v")); }

// Lives on a test's stack, so the test has to install a null pointer in its place before it
// returns.
struct RecordingFailureLog : ports::FailureLog {
    QStringList texts;
    void logFailure(const QString& text) override { texts << text; }
};

} // namespace bill_push_test

using namespace bill_push_test;

class BillPushTest : public SyncTest {
protected:
    // Gives the number of bills over the batches that counted; 0 also stands for a push that was
    // refused or failed.
    int push() { return run(syncer().push().start(true)); }
    void saveWaiting(int n, qint64 firstId = 1) {
        QList<Bill> bills;
        for (int i = 0; i < n; ++i)
            bills << localBill(firstId + i, "w");
        BillDao().saveAll(bills);
    }
};

TEST_F(BillPushTest, BatchesOf200UntilNothingWaits) {
    saveWaiting(450);
    EXPECT_EQ(push(), 450);
    const auto batches = requestsTo("bill/syncall");
    ASSERT_EQ(batches.size(), 3u);
    const int sizes[] = {200, 200, 50};
    for (size_t i = 0; i < 3; ++i) {
        const Json v = pushedValue(batches[i]);
        // The changelist is a string that itself holds JSON, so it is parsed a second time, unlike
        // the plain array of dellist.
        EXPECT_EQ(Json::parse(v["bills"]["changelist"].get<std::string>()).size(), size_t(sizes[i]));
        EXPECT_FALSE(v["bills"].contains("dellist"));
    }
    EXPECT_EQ(localStatusCount(1), 450);
    EXPECT_EQ(serverLive().size(), 450u);
}

TEST_F(BillPushTest, StopsAfterTenBatches) {
    saveWaiting(2500);
    // Ten batches of 200 make 2000, and the other 500 stay for a later push.
    EXPECT_EQ(push(), 2000);
    EXPECT_EQ(requestCount("bill/syncall"), 10);
    EXPECT_EQ(localStatusCount(2), 500);
}

TEST_F(BillPushTest, DeletionsOnlyBatchCarriesOnlyDellist) {
    saveWaiting(2);
    ASSERT_EQ(push(), 2);
    deleteLocal(1);
    deleteLocal(2);
    server->clearRequests();
    EXPECT_EQ(push(), 2);
    const Json v = pushedValue(*server->lastRequest("bill/syncall"));
    // The whole value is compared, so even an empty changelist beside dellist would fail.
    EXPECT_EQ(v, Json({{"bills", {{"dellist", {2, 1}}}}}));
    EXPECT_TRUE(localLive().empty());
    EXPECT_EQ(localStatusCount(0), 0);
    EXPECT_TRUE(serverLive().empty());
}

TEST_F(BillPushTest, ConflictingIdIsRenumberedAndSentAgain) {
    // The id is taken on the server by a bill of another user.
    const std::string other = server->addUser("bob@example.com", "secret");
    server->putBillAs(other, serverBill(77, "bob's"));
    saveLocal(localBill(77, "mine"));
    EXPECT_EQ(push(), 2); // the conflicting batch, then the renumbered bill
    EXPECT_FALSE(localStatus(77));
    const auto live = localLive();
    ASSERT_EQ(live.size(), 1u);
    // The new id cannot be known ahead, so it is read from the one bill left and checked by its
    // length.
    const qint64 newId = live.begin()->first;
    EXPECT_EQ(QString::number(newId).size(), 19);
    EXPECT_EQ(localStatus(newId), 1);
    EXPECT_EQ(serverLive()[77], "bob's");
    EXPECT_EQ(serverLive()[newId], "mine");
    EXPECT_EQ(requestCount("bill/syncall"), 2);
}

TEST_F(BillPushTest, HasFailedEndsThePushWithoutCountingThatBatch) {
    saveWaiting(3);
    Bill bad = localBill(50, "into a book that is not mine", 424242);
    saveLocal(bad);
    // Three bills are accepted and bill 50 is not, and that one failure makes the batch count as
    // 0. The push stops there, since bill 50 still waits and would only be sent again.
    EXPECT_EQ(push(), 0);
    EXPECT_EQ(requestCount("bill/syncall"), 1);
    EXPECT_EQ(localStatusCount(1), 3); // the accepted ones are applied
    EXPECT_EQ(localStatus(50), 2);
}

TEST_F(BillPushTest, RefusedOrFailedBatchLeavesBillsWaiting) {
    struct Case {
        const char* name;
        standin::Failure failure;
    } cases[] = {
        {"code 500", {.path = "bill/syncall", .ec = 500, .em = "busy"}},
        {"HTTP 502", {.path = "bill/syncall", .status = 502}},
        {"not JSON", {.path = "bill/syncall", .rawBody = std::string("<html>")}},
        {"verdict of the wrong shape",
         {.path = "bill/syncall", .rawBody = std::string(R"({"ec":200,"data":{"new_ids":5}})")}},
    };
    // Saved once for all cases: each case relies on the one before having left both bills waiting.
    saveWaiting(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->failNext(c.failure);
        EXPECT_EQ(push(), 0);
        EXPECT_EQ(localStatusCount(2), 2);
    }
    // With no failure set, the same two bills go through.
    EXPECT_EQ(push(), 2);
    EXPECT_EQ(localStatusCount(1), 2);
}

TEST_F(BillPushTest, LoadFailureGoesToTheFailureLog) {
    RecordingFailureLog log;
    ports::install<ports::FailureLog>(&log);
    saveWaiting(1);
    // Without the table the waiting bills cannot even be read, so the push fails before it has a
    // batch.
    DBProvider::db().database().exec("DROP TABLE user_bill");
    EXPECT_EQ(push(), 0);
    // Comes before the ASSERT, which leaves the test at once when it fails and would leave the
    // registry pointing at a dead object.
    ports::install(static_cast<ports::FailureLog*>(nullptr));
    ASSERT_EQ(log.texts.size(), 1);
    EXPECT_TRUE(log.texts.first().startsWith("PushUnSyncBill:"));
}

TEST_F(BillPushTest, AnErrorWhileApplyingIsOnlyLoggedAndTheBillsWait) {
    RecordingFailureLog log;
    ports::install<ports::FailureLog>(&log);
    saveWaiting(2);
    // Applying the server's verdict fails: the local table refuses every update.
    DBProvider::db().database().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON user_bill BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    testenv::LogCapture lines;
    EXPECT_EQ(push(), 0);
    ports::install(static_cast<ports::FailureLog*>(nullptr));
    // The batch did reach the server; the error came while its answer was applied, and no second
    // batch follows.
    EXPECT_EQ(requestCount("bill/syncall"), 1);
    EXPECT_TRUE(lines.contains("push: a batch failed:")) << lines.lines().join('\n').toStdString();
    // Unlike a failure to load the bills, this one must not reach the failure log.
    EXPECT_TRUE(log.texts.isEmpty()) << log.texts.join('\n').toStdString();
    DBProvider::db().database().exec("DROP TRIGGER refuse");
    EXPECT_EQ(localStatusCount(2), 2);
}

TEST_F(BillPushTest, SignedOutOrRunningPushSendsNothing) {
    saveWaiting(1);
    accountManager().resetForTest();
    EXPECT_EQ(push(), 0);
    signIn(*a);
    // The late answer keeps the first push running while the second one is tried.
    server->failNext({.path = "bill/syncall", .delayMs = 300});
    // A QCoro task starts when it is called, not when it is awaited, so this push is already under
    // way on the next line.
    auto first = syncer().push().start(true);
    EXPECT_EQ(push(), 0); // refused while the first is out
    EXPECT_EQ(run(std::move(first)), 1);
    EXPECT_EQ(requestCount("bill/syncall"), 1);
}

// The same verdict may lie under sync_result.bill, directly under sync_result or at the top level.
TEST(SyncResultParserTest, ReadsNestedAndFlatForms) {
    SyncResultParser p;
    const Json set = {{"new_ids", {1}}, {"update_ids", {"2"}}, {"conf_ids", Json::array()}, {"has_failed", true}};
    for (const Json& data : {Json{{"sync_result", {{"bill", set}}}}, Json{{"sync_result", set}}, set}) {
        const std::optional<SyncDataAll> all = p.parse(&data);
        ASSERT_TRUE(all && all->bill);
        EXPECT_EQ(all->bill->new_ids, QList<qint64>{1});
        // An id sent as text is read as a number: "2" becomes 2.
        EXPECT_EQ(all->bill->update_ids, QList<qint64>{2});
        EXPECT_EQ(all->bill->conf_ids, QList<qint64>{});
        // A list that is missing stays without a value, while the empty conf_ids is kept as an
        // empty list.
        EXPECT_FALSE(all->bill->del_ids);
        EXPECT_EQ(all->bill->has_failed, true);
    }
    // A number in place of a list, an id that is no number and a text in place of a bool each
    // throw.
    for (const Json& bad : {Json{{"new_ids", 5}}, Json{{"del_ids", {"x"}}}, Json{{"has_failed", "yes"}}}) {
        EXPECT_THROW(p.parse(&bad), ParseError) << bad.dump();
    }
}

// An account list the server answered before it took a push is older than the figures here, even
// once no bill waits: it is kept over them, and a list asked for after the push stands.
TEST_F(BillPushTest, AnAccountListAskedBeforeAPushTheServerTookKeepsTheStoredFigures) {
    Asset cash(uid);
    cash.id = 901;
    cash.name = QStringLiteral("Cash");
    cash.money = 70;
    cash.stype = 12;
    ledger::Write().putAsset(cash).push(false).commit();
    saveWaiting(1);
    // The mark is taken before the push, so the push falls between asking for the list and storing
    // it.
    const quint64 askedAt = asset_store::localMoves();
    ASSERT_EQ(push(), 1);
    EXPECT_EQ(localStatusCount(2), 0);
    Asset before = cash;
    before.money = 100;
    // True means that the stored 70 was kept: the push moved the count past askedAt. With a fresh
    // mark the same list is written, the result is false and the figure becomes 100.
    EXPECT_TRUE(asset_store::storeServerAssets(uid, {before}, 0, askedAt));
    EXPECT_DOUBLE_EQ(AssetDao().findById(901)->money, 70);
    EXPECT_FALSE(asset_store::storeServerAssets(uid, {before}, 0, asset_store::localMoves()));
    EXPECT_DOUBLE_EQ(AssetDao().findById(901)->money, 100);
}
