#include "sync_fixture.h"

#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "core/network/api/sync_api.h"
#include "core/network/parser/sync_result_pull.h"
#include "logic/statistics/local_stat_engine.h"
#include "logic/statistics/stat_pie_logic.h"

namespace bill_pull_test {

using standin::Json;

const std::string* field(const standin::RecordedRequest& r, const char* key) { return r.field(key); }

Json jsonField(const standin::RecordedRequest& r, const char* key) {
    const std::string* v = r.field(key);
    return v ? Json::parse(*v) : Json();
}

} // namespace bill_pull_test

using namespace bill_pull_test;

class BillPullTest : public SyncTest {
protected:
    // Drives the pull to its end before returning, so the lines after it see the finished state.
    PullResult pull() { return run(syncer().billPull().start()); }
    // With nothing stored this is an empty object, so a test can ask for a key without checking
    // first that any times were saved.
    Json storedTimes() {
        auto text = KV::getUserString(DataSyncPullImpl::kTimesKey);
        return text ? Json::parse(text->toStdString()) : Json::object();
    }
};

TEST_F(BillPullTest, PagesOfTwoBooksArriveAndTimesAreStoredInSeconds) {
    // Six records at three to a page need more than one request, so the paging fields of a later
    // request can be checked too.
    server->setPullPageSize(3);
    addServerBook(7);
    std::vector<Json> bills;
    for (int i = 1; i <= 4; ++i)
        bills.push_back(serverBill(100 + i, "own"));
    for (int i = 1; i <= 2; ++i)
        bills.push_back(serverBill(200 + i, "shared", 7));
    server->putBillsAs(uid.toStdString(), bills);
    // The deletion travels as a record of its own: it counts among the six of the result but
    // leaves no bill here.
    server->deleteBillAs("104");

    const PullResult r = pull();
    EXPECT_EQ(r, PullResult::success(6)); // book -1: 3 changes and 1 deletion; book 7: 2 changes

    const auto pulls = requestsTo("syncv2/pull");
    ASSERT_GE(pulls.size(), 2u);
    EXPECT_EQ(*field(pulls[0], "bookid"), "-1");
    EXPECT_EQ(*field(pulls[0], "pageoffset"), "0");
    EXPECT_EQ(*field(pulls[0], "lasttimes"), "{}");
    // The sign comes with a page of the server's answer, so the first request has none to send and
    // the second one does.
    EXPECT_FALSE(pulls[0].has("pagesign"));
    for (const auto& p : pulls) {
        EXPECT_EQ(*field(p, "lasttimes"), "{}"); // every request of a run sends the same text
    }
    EXPECT_TRUE(pulls[1].has("pagesign"));
    // A first pull pauses 100..249 ms between pages, never after the last.
    ASSERT_EQ(a->pauses.size(), qsizetype(pulls.size() - 1));
    for (int ms : a->pauses) {
        EXPECT_GE(ms, 100);
        EXPECT_LE(ms, 249);
    }

    // Four bills of book -1 less the deleted one, plus two of book 7.
    EXPECT_EQ(localLive().size(), 5u);
    EXPECT_FALSE(localStatus(104));
    EXPECT_EQ(localStatusCount(1), 5);
    const Json times = storedTimes();
    ASSERT_TRUE(times.contains("-1"));
    EXPECT_EQ(times["-1"].get<qint64>(), Clock::nowSeconds());
    EXPECT_TRUE(times.contains("7"));
    EXPECT_EQ(syncer().getLastSyncTimeInSec(), Clock::nowSeconds());

    // The refresh is due only more than 3600 s after the stored time.
    Clock::advanceMs(3600'000);
    EXPECT_FALSE(syncer().needAutoRefreshByTime());
    Clock::advanceMs(1000);
    EXPECT_TRUE(syncer().needAutoRefreshByTime());
}

TEST_F(BillPullTest, AnEditBetweenPagesShiftsNothingAndComesWithTheNextIncrementalPull) {
    // Five bills at two a page make three pages, so there is a pause after page 1 with more still
    // to come.
    server->setPullPageSize(2);
    std::vector<Json> bills;
    for (int i = 1; i <= 5; ++i)
        bills.push_back(serverBill(300 + i, "v1"));
    server->putBillsAs(uid.toStdString(), bills);
    // The pause between two pages is the moment at which the test changes the server. This hook
    // replaces the one that fills the list of pauses in the other tests, so it has to record them
    // itself.
    syncer().billPull().setPause([this](int ms) -> QCoro::Task<void> {
        // An empty list marks the first pause, so both changes are made once, between page 1 and
        // page 2.
        if (a->pauses.isEmpty()) {
            server->putBillAs(uid.toStdString(), serverBill(301, "v2")); // already sent on page 1
            server->putBillAs(uid.toStdString(), serverBill(399, "new"));
        }
        a->pauses << ms;
        co_return;
    });
    const PullResult first = pull();
    // The run delivers the five bills as they were when it began: 301 keeps the text of page 1,
    // and 399 is not counted.
    EXPECT_EQ(first, PullResult::success(5));
    EXPECT_EQ(localLive().size(), 5u);
    EXPECT_EQ(localLive()[301], "v1");

    // Emptying the list would also let the hook change the server again, but the next pull is
    // expected not to pause at all.
    a->pauses.clear();
    server->clearRequests();
    const PullResult next = pull();
    // Just the two records touched during the first run: the edit of 301 and the new 399. They fit
    // one page of two, hence the single request below.
    EXPECT_EQ(next, PullResult::success(2));
    EXPECT_TRUE(a->pauses.isEmpty()); // an incremental pull does not pause
    const auto pulls = requestsTo("syncv2/pull");
    ASSERT_EQ(pulls.size(), 1u);
    EXPECT_NE(*field(pulls[0], "lasttimes"), "{}");
    EXPECT_EQ(localLive()[301], "v2");
    EXPECT_EQ(localLive()[399], "new");
}

TEST_F(BillPullTest, PartialTimesKeepOtherBooks) {
    // Two old entries are seeded: book 9, which the server does not report, and -1 with a time far
    // in the past. Together they show that new times are merged into the stored object and do not
    // replace it whole.
    KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral(R"({"9":123,"-1":5})"));
    addServerBook(7);
    server->putBillAs(uid.toStdString(), serverBill(401, "x", 7));
    ASSERT_FALSE(pull().failed);
    const Json times = storedTimes();
    EXPECT_EQ(times["9"], 123); // not a book of this answer: kept
    EXPECT_TRUE(times.contains("7"));
    // No bill was added to book -1, yet its time moves on from 5, because the run covered that
    // book as well.
    EXPECT_GT(times["-1"].get<qint64>(), 5);
}

TEST_F(BillPullTest, RequestLimitFailsTheRun) {
    // A server that always has another page: the two-hundredth request ends the run.
    Json page = {{"changes", Json::array()},
                 {"deletes", Json::array()},
                 {"bookid", -1},
                 {"pageoffset", 1},
                 {"hasmore", 1},
                 {"count", 0},
                 {"pagesign", "x:y"},
                 {"lasttimes", {{"5", 1}}}};
    // The fixed answer takes over the endpoint and says hasmore 1 whatever is asked, so nothing
    // but the client's own limit can end the loop.
    server->addRoute("syncv2/pull", true, [page](standin::Call&, standin::Store&) { return standin::Reply::ok(page); });
    const PullResult r = pull();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(requestCount("syncv2/pull"), DataSyncPullImpl::kMaxRequests);
    EXPECT_TRUE(toasts.contains(QStringLiteral("同步错误，请求异常 101")));
}

// Each case leaves out or misshapes one member of what would otherwise be a last page. The run
// must fail with a single toast and leave the seeded time at 5.
TEST_F(BillPullTest, UnreadablePageFailsWithoutTimes) {
    struct Case {
        const char* name;
        Json page;
    } cases[] = {
        {"no bookid", {{"deletes", Json::array()}, {"pageoffset", 0}, {"hasmore", 0}, {"count", 0}}},
        {"no deletes", {{"bookid", -1}, {"pageoffset", 0}, {"hasmore", 0}, {"count", 0}}},
        {"count as text",
         {{"deletes", Json::array()}, {"bookid", -1}, {"pageoffset", 0}, {"hasmore", 0}, {"count", "1"}}},
        {"lasttimes a list",
         {{"deletes", Json::array()},
          {"bookid", -1},
          {"pageoffset", 0},
          {"hasmore", 0},
          {"count", 0},
          {"lasttimes", Json::array()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral(R"({"-1":5})"));
        // The text is written on both sides of reset(), so the store holds 5 for book -1 when the
        // pull starts, whatever reset() does to it.
        syncer().billPull().reset();
        KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral(R"({"-1":5})"));
        Json page = c.page;
        // A page without lasttimes gets 999 for book -1, a value that would show up in the store
        // if a spoiled page were still applied. The case that brings its own list keeps it.
        page["lasttimes"] = page.value("lasttimes", Json{{"-1", 999}});
        server->addRoute("syncv2/pull", true,
                         [page](standin::Call&, standin::Store&) { return standin::Reply::ok(page); });
        toasts.clear();
        const PullResult r = pull();
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(storedTimes(), Json({{"-1", 5}}));
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_TRUE(toasts.first().startsWith(QStringLiteral("同步错误:")));
    }
}

TEST_F(BillPullTest, FailedRequestEndsTheRunAndKeepsTheTimesOfFinishedBooks) {
    server->setPullPageSize(1);
    addServerBook(7);
    server->putBillAs(uid.toStdString(), serverBill(501, "own"));
    server->putBillAs(uid.toStdString(), serverBill(502, "shared", 7));
    server->putBillAs(uid.toStdString(), serverBill(503, "shared", 7));
    // Page 1 finishes book -1 ("0"), page 2 is part of book 7, page 3 fails.
    server->failNext({.path = "syncv2/pull", .status = 502, .skip = 2});
    const PullResult r = pull();
    // A request that fails ends the run early without marking the result as failed, unlike a page
    // that cannot be read or stored.
    EXPECT_FALSE(r.failed);
    const Json times = storedTimes();
    // The unfinished run leaves the time of book -1 under "0" and writes no "-1", the key that a
    // finished run stores. Book 7 has no time because only a part of it arrived, so the next pull
    // has to ask for it again.
    EXPECT_TRUE(times.contains("0"));
    EXPECT_FALSE(times.contains("7"));
    EXPECT_FALSE(times.contains("-1"));
    // The second run brings what the broken one missed, so all three bills are here in the end.
    ASSERT_FALSE(pull().failed);
    EXPECT_EQ(localLive().size(), 3u);
}

TEST_F(BillPullTest, DeletingABookForgetsOnlyItsTime) {
    KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral(R"({"7":3,"8":4,"-1":100})"));
    // This first read matters for the end of the test: it gives the syncer a value of 100 that it
    // could go on using.
    EXPECT_EQ(syncer().getLastSyncTimeInSec(), 100);
    syncer().deleteBook(7);
    EXPECT_EQ(storedTimes(), Json({{"8", 4}, {"-1", 100}}));
    // Book 99 has no stored time, so deleting it must leave the text as it is.
    syncer().deleteBook(99);
    EXPECT_EQ(storedTimes(), Json({{"8", 4}, {"-1", 100}}));
    // The text is changed without the syncer taking part. Deleting a book, even one with no entry,
    // makes it drop the 100 read earlier, so the next read sees 200.
    KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral(R"({"-1":200})"));
    syncer().deleteBook(99);
    EXPECT_EQ(syncer().getLastSyncTimeInSec(), 200); // read from the store again
}

// Needs no server or fixture, as fromJson() works on the JSON alone.
TEST(SyncPullPageTest, ReadsRecordsAndPagingValues) {
    const Json data = {
        {"changes",
         Json::array(
             {Json{
                  {"id", 5}, {"userid", "u"}, {"status", 1}, {"time", 10}, {"bookid", -1}, {"type", 0}, {"money", 1.5}},
              7})},
        {"deletes", Json::array({8, 9})},
        {"categories", Json::array()},
        {"bookid", 3},
        {"pageoffset", 40},
        {"hasmore", 1},
        {"pagesign", "s"},
        {"count", 3},
        {"lasttimes", {{"3", 40}}}};
    const SyncPullPage page = SyncPullPage::fromJson(data);
    ASSERT_EQ(page.result.changes.size(), 1); // the element that is no bill is skipped
    EXPECT_EQ(page.result.changes.first().id, 5);
    EXPECT_EQ(page.result.deletes, (QList<qint64>{8, 9}));
    EXPECT_EQ(page.params.bookid, 3);
    EXPECT_EQ(page.params.pageoffset, 40);
    // The flag comes as the number 1 and is read as a bool.
    EXPECT_TRUE(page.params.hasmore);
    EXPECT_EQ(page.params.pagesign, QStringLiteral("s"));
    EXPECT_EQ(page.params.count, 3);
    EXPECT_EQ(page.params.lasttimes, Json({{"3", 40}}));

    Json empty = data;
    empty["deletes"] = Json::array();
    EXPECT_FALSE(SyncPullPage::fromJson(empty).result.deletes); // kept only when not empty
}

// The stand-in hands each stored bill out as written with "status":1 set, whatever the stored
// text holds: no status, a status of its own, a nested "status" key, or the word in a remark.
TEST_F(BillPullTest, PagesCarryEachStoredBillWithStatusOneAndNothingElseChanged) {
    // This status differs from the 1 that must be sent, so it shows that the stored value is
    // replaced.
    Json withOwnStatus = serverBill(602, "own status");
    withOwnStatus["status"] = 0;
    Json nested = serverBill(603, "nested");
    // This status lies one level below the bill's own and must come through as 5.
    nested["extra"] = {{"status", 5}, {"list", Json::array({1, 2})}};
    Json withoutStatus = serverBill(605, "no status");
    withoutStatus.erase("status");
    // The remark of 604 holds the text "status":0 in quotes, and an é both written out as an
    // escape and as a real letter. A plain search for the key would hit the remark, and decoding
    // and encoding the text carelessly would change it.
    const std::vector<Json> bills{serverBill(601, "plain"), withOwnStatus, nested,
                                  serverBill(604, QStringLiteral("say \"status\":0 and \\u00e9 \u00e9")),
                                  withoutStatus};
    server->putBillsAs(uid.toStdString(), bills);

    EXPECT_EQ(pull(), PullResult::success(5));

    const auto pulls = requestsTo("syncv2/pull");
    ASSERT_EQ(pulls.size(), 1u);
    // The raw text is kept beside its parsed form because parsing leaves one value of a repeated
    // key and so hides the repetition. The dump of an expected bill is found in the text only if
    // it matches to the letter.
    const std::string& answer = pulls[0].response;
    const Json changes = Json::parse(answer)["data"]["changes"];
    ASSERT_EQ(changes.size(), bills.size());
    for (size_t i = 0; i < bills.size(); ++i) {
        Json expected = bills[i];
        // Bill 602 goes from 0 to 1 and 605 gains the key; for the others the top-level value must
        // be 1 as well.
        expected["status"] = 1;
        EXPECT_EQ(changes[i], expected) << i;                            // same members in the same order
        EXPECT_NE(answer.find(expected.dump()), std::string::npos) << i; // and no key twice
    }
    EXPECT_EQ(changes[2]["extra"]["status"], 5);
    EXPECT_EQ(localLive().size(), bills.size());
}

// A page that cannot be stored ends the run as failed once the request already out for the next
// page has finished: the pages before it stay, the one that failed and those after it are not
// written, and no times are saved.
TEST_F(BillPullTest, AFailedStoreEndsTheRunWithThePagesBeforeIt) {
    // One bill to a page puts 702 alone on page 2, so the trigger below breaks exactly that page.
    server->setPullPageSize(1);
    for (qint64 id : {701, 702, 703, 704})
        server->putBillAs(uid.toStdString(), serverBill(id, "page"));
    // RAISE(ABORT) makes SQLite refuse the insert of this one id, while the rows of the other
    // pages could go in as usual.
    DBProvider::db().database().exec("CREATE TRIGGER refuse_702 BEFORE INSERT ON user_bill WHEN NEW.id=702 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    const PullResult r = pull();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(localLive(), (std::map<qint64, QString>{{701, "page"}}));
    EXPECT_TRUE(storedTimes().empty());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.first().startsWith(QStringLiteral("同步错误:")));
    // Pages 1 and 2, plus the request for page 3 that may already be out when storing page 2
    // fails. Page 4 must not be asked for.
    EXPECT_LE(requestCount("syncv2/pull"), 3); // nothing asked for after the failure

    DBProvider::db().database().exec("DROP TRIGGER refuse_702");
    toasts.clear();
    EXPECT_EQ(pull(), PullResult::success(4)); // still a first pull: everything again
    EXPECT_EQ(localLive().size(), 4u);
}

TEST_F(BillPullTest, AMembersBillsArriveWithTheMembersNameAndNameTheirMemberSegment) {
    const std::string bob = server->addUser("bob@example.com", "secret", "Bob");
    addServerBook(7);
    server->store().run("INSERT INTO book_members(bookid, uid) VALUES(?,?)", {7, bob});
    Json theirs = serverBill(402, "theirs", 7);
    // The statistics below find the member's row by this user id, so the bill has to carry Bob's.
    theirs["userid"] = bob;
    server->putBillsAs(uid.toStdString(), {serverBill(401, "mine", 7)});
    server->putBillsAs(bob, {theirs});
    ASSERT_EQ(pull(), PullResult::success(2));
    const std::optional<Bill> stored = BillDao().findById(402);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userName(), QStringLiteral("Bob"));

    // The month is taken from the stored bill, so the filter covers it whatever day the test runs
    // on.
    const QDate day = QDateTime::fromSecsSinceEpoch(stored->time).date();
    BookFilter books{Book(7, uid)};
    DateFilter period = DateFilter::newMonthFilter({.month = day.month(), .year = day.year()});
    // The sums can be made by the database or by going through the bills. Both ways must give the
    // member's row its name.
    for (const bool sqlSums : {true, false}) {
        SCOPED_TRACE(sqlSums ? "database sums" : "bill by bill");
        const TimeRangeStatistics st = run(LocalStatHelper().stat({&books, &period}, {.sqlSums = sqlSums}));
        QStringList bobs;
        for (const stat_pie::MemberRow& row : stat_pie::memberRows(st, 0, QString()))
            if (row.member.userid == QString::fromStdString(bob)) bobs << row.name;
        // Comparing the whole list also catches a second row for Bob or one with an empty name.
        EXPECT_EQ(bobs, QStringList{QStringLiteral("Bob")});
    }
}
