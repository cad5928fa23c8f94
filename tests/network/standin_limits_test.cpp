#include "network_fixture.h"

#include "core/network/security.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_signing.h"
#include "standin_store.h"
#include "utils/app_config.h"
#include "utils/clock.h"

#include <httplib.h>

namespace standin_limits_test {

// The identifying headers of a genuine client for this moment.
httplib::Headers signedHeaders(const std::string& ctrl, const std::string& act, long long nowMs) {
    // The package, version, controller and action that go into the id must equal the Pkg, VS, Ctrl
    // and Act headers below. The token is derived from this id, so a change to one input means
    // making both again.
    const std::string reqid = standin::expectedRequestId("com.ravodudiza.zelvo", 100, nowMs, ctrl, act);
    return {{"OS", "7"},
            {"Mk", "vedave"},
            {"Ctrl", ctrl},
            {"Act", act},
            {"Pkg", "com.ravodudiza.zelvo"},
            {"VS", "100"},
            {"Reqidv2", reqid},
            {"Tok", standin::expectedToken(reqid, ctrl, act)}};
}

// A request id made with the signing constants for a moment far outside the window: only the
// full search can tell it is no good.
httplib::Headers forgedHeaders(const std::string& ctrl, const std::string& act, int n) {
    // Ten million milliseconds is about 2 hours 47 minutes in the past, and n goes that many
    // milliseconds further back.
    return signedHeaders(ctrl, act, Clock::nowMs() - 10'000'000 - n);
}

} // namespace standin_limits_test

using namespace standin_limits_test;

TEST_F(NetworkTest, RefusedRequestsKeepNoBodiesAndTheRecordStaysBounded) {
    server->setRecordLimit(50);
    httplib::Client raw("127.0.0.1", server->port());
    const std::string body(1 << 20, 'a');
    // Four times the limit: kept bodies would come to 200 MiB.
    for (int i = 0; i < 200; ++i) {
        auto res = raw.Post("/book/typeList", body, "application/x-www-form-urlencoded"); // no signature
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 403);
    }
    const auto reqs = server->requests();
    EXPECT_EQ(reqs.size(), 50u);
    // Raw bytes and parsed form fields are added together, so zero shows that neither form of a
    // refused body was kept.
    size_t kept = 0;
    for (const auto& r : reqs)
        kept += r.body.size() + r.form.size();
    EXPECT_EQ(kept, 0u);

    // Accepted requests are kept with their bodies, the oldest leaving first.
    for (int i = 0; i < 60; ++i)
        run(CommonRequest("book", "typeList").param("n", i).post());
    const auto after = server->requests();
    ASSERT_EQ(after.size(), 50u);
    // The record held 50 refused entries, then 60 accepted ones with n from 0 to 59 came in. The
    // refused entries leave first, then n = 0 to 9, so the front is 10.
    EXPECT_EQ(*after.front().field("n"), "10");
    EXPECT_EQ(*after.back().field("n"), "59");
}

// The content provider gives no length, so httplib sends the body in chunks and the server can
// learn its size only by reading. Sixty-five pieces of 1 MiB are offered.
TEST_F(NetworkTest, ChunkedBodiesObeyTheSizeLimit) {
    httplib::Client raw("127.0.0.1", server->port());
    const size_t total = 65 * 1024 * 1024;
    size_t sent = 0;
    const std::string piece(1 << 20, 'b');
    auto res = raw.Post(
        "/book/typeList", signedHeaders("book", "typeList", Clock::nowMs()),
        [&](size_t, httplib::DataSink& sink) {
            if (sent >= total) {
                sink.done();
                return true;
            }
            // Handing back the result of write ends the transfer once the connection fails, for
            // instance when the server stops reading before all 65 pieces are out.
            sent += piece.size();
            return sink.write(piece.data(), piece.size());
        },
        "application/x-www-form-urlencoded");
    // The result is empty if the connection broke before an answer could be read, so the status is
    // checked only when there is one.
    if (res) {
        EXPECT_EQ(res->status, 413);
    }
    // Either way the stand-in answers the next call normally.
    EXPECT_EQ(run(CommonRequest("book", "typeList").post()).ec, 200);
}

TEST_F(NetworkTest, ForgedSignaturesCostBoundedWork) {
    httplib::Client raw("127.0.0.1", server->port());
    // The full searches are slow on a loaded machine; only the count of candidates is asserted.
    raw.set_read_timeout(60, 0);
    const long long window = standin::SignatureGuard::kWindowMs;
    // The counter runs for the server's whole life, so the test compares differences from this
    // mark and not absolute values.
    const long long before = server->signatureCandidatesTried();
    for (int i = 0; i < 16; ++i) {
        auto res =
            raw.Post("/book/typeList", forgedHeaders("book", "typeList", i), "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
    }
    // A search tries each millisecond from the window's start to its end, with the centre counted
    // once: a window of 3 ms would give 3 + 1 + 3 = 7 candidates.
    const long long full = 2 * window + 1;
    const long long narrow = 2 * standin::SignatureGuard::kNarrowMs + 1;
    const int fullSearches = standin::SignatureGuard::kFailuresBeforeNarrow;
    // The first kFailuresBeforeNarrow refusals cost a full search and the rest a narrow one. If
    // that constant were 4, the sum would be 4 full and 12 narrow searches. The equality is exact,
    // so it also fails if a search stops early.
    EXPECT_EQ(server->signatureCandidatesTried() - before, fullSearches * full + (16 - fullSearches) * narrow);

    // A genuine client from the same address is found at once, outward from the stand-in's clock.
    const long long mark = server->signatureCandidatesTried();
    EXPECT_EQ(run(CommonRequest("book", "typeList").post()).ec, 200);
    EXPECT_LE(server->signatureCandidatesTried() - mark, narrow);
}

TEST_F(NetworkTest, AReplayedRequestIdIsRefusedAndAKnownOneCostsNothing) {
    httplib::Client raw("127.0.0.1", server->port());
    const long long signedAt = Clock::nowMs();
    const httplib::Headers h = signedHeaders("book", "typeList", signedAt);
    // The clock is frozen at the signing moment, so the first two calls arrive at zero distance
    // from it however slow the machine is.
    Clock::setFixedMs(signedAt);
    auto first = raw.Post("/book/typeList", h, "", "application/x-www-form-urlencoded");
    // Marked after the first call, so only the second is measured: an id already accepted must be
    // recognised without trying a single candidate.
    const long long mark = server->signatureCandidatesTried();
    auto again = raw.Post("/book/typeList", h, "", "application/x-www-form-urlencoded"); // the same moment
    EXPECT_EQ(server->signatureCandidatesTried(), mark);
    Clock::setFixedMs(signedAt + 5'000);
    auto replay = raw.Post("/book/typeList", h, "", "application/x-www-form-urlencoded");
    // The clock is released before the assertions because a failed ASSERT returns at once and
    // would leave it fixed.
    Clock::reset();
    ASSERT_TRUE(first && again && replay);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(replay->status, 429);
}

TEST_F(NetworkTest, MalformedHeadersAndPathsGetCleanAnswers) {
    httplib::Client raw("127.0.0.1", server->port());
    struct Case {
        const char* vs;
        int status;
    };
    // The numbers include the largest signed 64-bit value, which parses but is refused, and one
    // with 20 digits, which does not fit in 64 bits.
    for (const Case& c : {Case{"9223372036854775807", 400}, Case{"-1", 400}, Case{"1e5", 400}, Case{"", 400},
                          Case{"99999999999999999999", 400}}) {
        SCOPED_TRACE(c.vs);
        httplib::Headers h = signedHeaders("book", "typeList", Clock::nowMs());
        // Headers is a multimap, so emplace alone would leave the old 100 beside the new value.
        // The signature was still made for version 100, yet the expected answer is 400 and not the
        // 403 of a bad signature.
        h.erase("VS");
        h.emplace("VS", c.vs);
        auto res = raw.Post("/book/typeList", h, "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // The answer must not carry the text of a C++ exception, such as the name of the function
        // that threw it.
        EXPECT_EQ(res->body.find("what()"), std::string::npos);
        EXPECT_EQ(res->body.find("stoll"), std::string::npos);
    }
    // Once percent-decoded, these paths are not valid UTF-8: ff and fe never occur in it, c3 needs
    // a continuation byte where 28 follows, and 80 is a continuation byte with no lead.
    for (const char* path : {"/book/%ff%fe", "/%c3%28/x", "/book/typeList%80"}) {
        SCOPED_TRACE(path);
        auto res =
            raw.Post(path, signedHeaders("book", "typeList", Clock::nowMs()), "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(res->body.find("exception"), std::string::npos);
    }
}

TEST_F(NetworkTest, TokensExpireAndPasswordsAreKeptAsASlowDigest) {
    const QString uid = signIn("old@example.com");
    EXPECT_EQ(run(CommonRequest("book", "typeList").post()).ec, 200);
    auto row = server->store().queryOne("SELECT pwhash FROM users WHERE uid=?", {uid.toStdString()});
    ASSERT_TRUE(row);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ((*row)["pwhash"].get<std::string>().rfind("pbkdf2$", 0), 0u);

    // The stored creation times are moved back 31 days, and the clock is left alone, so the
    // request's signature stays current and only the token is old.
    server->store().run("UPDATE tokens SET created=created-?", {31LL * 86'400});
    CommonRequest r("book", "list");
    r.param("uid", uid);
    EXPECT_EQ(run(r.post()).ec, 8888);
    EXPECT_EQ(signOuts, 1);
}

namespace standin_limits_test {

// An upload token of `owner` for picture keys.
std::string uploadTokenOf(standin::StandinServer& server, const std::string& owner) {
    // The record's random id is itself the token that goes into the Authorization header. It
    // expires an hour after it is made, so callers that move the clock need a fresh one.
    standin::Record t;
    t.id = standin::Store::randomHex(16);
    t.owner = owner;
    t.body = standin::Json{{"kind", 2}, {"location", ""}, {"expires", standin::nowSeconds() + 3600}};
    std::lock_guard lock(server.store().mutex());
    standin::putRecord(server.store(), "uploadtoken", t);
    return t.id;
}

long long partsHeld(standin::StandinServer& server) {
    // Unfinished parts lie in the same table as finished objects, told apart by the parts/ prefix.
    // The count covers the parts of all users.
    std::lock_guard lock(server.store().mutex());
    return server.store()
        .queryOne("SELECT count(*) AS n FROM objects WHERE key LIKE 'parts/%'")
        ->at("n")
        .get<long long>();
}

} // namespace standin_limits_test

TEST_F(NetworkTest, OldRecordsKeepAFewKilobytesAndTheNewestStayWhole) {
    const std::string big(3 << 20, 'x');
    for (int i = 0; i < 8; ++i)
        run(CommonRequest("book", "typeList").param("big", QString::fromStdString(big)).param("n", i).post());
    const auto reqs = server->requests();
    size_t kept = 0;
    for (const auto& r : reqs) {
        // Body, response and parsed values are summed because trimming one copy of the 3 MiB value
        // while another stayed whole would save little.
        kept += r.body.size() + r.response.size();
        for (const auto& [k, v] : r.form)
            kept += v.size();
        if (r.trimmed) {
            EXPECT_LE(r.body.size(), standin::RecordedRequest::kKeptBytes);
            EXPECT_LE(r.response.size(), standin::RecordedRequest::kKeptBytes);
        }
    }
    EXPECT_LT(kept, size_t(24) << 20) << "eight 3 MB requests are not all kept whole";
    ASSERT_FALSE(reqs.empty());
    EXPECT_FALSE(reqs.back().trimmed);
    EXPECT_EQ(reqs.back().field("big")->size(), big.size()) << "the newest request reads whole";
    EXPECT_TRUE(reqs.front().trimmed);
}

TEST_F(NetworkTest, ObjectsBelongToTheirUploaderAndRefusedUploadsLeaveNoParts) {
    httplib::Client raw("127.0.0.1", server->port());
    const std::string ann = server->addUser("ann@example.com", "secret");
    const std::string bob = server->addUser("bob@example.com", "secret");
    const std::string key(32, 'a');
    // Makes a new token for each call and gives -1 when no answer came, so a dropped connection
    // fails the status check and an empty result is not dereferenced.
    auto put = [&](const std::string& owner, const std::string& path, const std::string& body) {
        const httplib::Headers h{{"Authorization", "UpToken " + uploadTokenOf(*server, owner)}};
        auto res = raw.Post("/" + path, h, body, "application/octet-stream");
        return res ? res->status : -1;
    };
    EXPECT_EQ(put(ann, "upload/put?key=" + key, "ann's"), 200);
    EXPECT_EQ(put(bob, "upload/put?key=" + key, "bob's"), 403);
    EXPECT_EQ(put(bob, "upload/part?key=" + key + "&part=1", "bob's"), 403);
    // The size given matches the five bytes of "bob's", so it cannot be the reason for a mismatch;
    // the expected answer is the 403 of a foreign key.
    EXPECT_EQ(put(bob, "upload/complete?key=" + key + "&parts=1&size=5", ""), 403);
    EXPECT_EQ(put(ann, "upload/put?key=" + key, "ann's again"), 200) << "the owner may replace it";
    {
        std::lock_guard lock(server->store().mutex());
        EXPECT_EQ(standin::getObject(server->store(), key), "ann's again");
    }

    const std::string other(32, 'b');
    EXPECT_EQ(put(ann, "upload/part?key=" + other + "&part=1", "abc"), 200);
    EXPECT_EQ(put(ann, "upload/part?key=" + other + "&part=2", "def"), 200);
    EXPECT_EQ(partsHeld(*server), 2);
    // The parts abc and def come to 6 bytes against the 99 announced.
    EXPECT_EQ(put(ann, "upload/complete?key=" + other + "&parts=2&size=99", ""), 400) << "the size differs";
    EXPECT_EQ(partsHeld(*server), 0) << "a refused upload keeps no parts";
    EXPECT_EQ(put(bob, "upload/put?key=" + other, "bob's"), 200) << "a key never completed is free again";

    // The first body is one byte over 8 MiB, the second has a part number of 65. Both are turned
    // down before anything is stored, as the count of 0 shows.
    EXPECT_EQ(put(ann, "upload/part?key=" + std::string(32, 'c') + "&part=1", std::string((8 << 20) + 1, 'p')), 400);
    EXPECT_EQ(put(ann, "upload/part?key=" + std::string(32, 'c') + "&part=65", "p"), 400);
    EXPECT_EQ(partsHeld(*server), 0);

    // Parts left untouched for an hour are dropped by the next upload.
    EXPECT_EQ(put(ann, "upload/part?key=" + std::string(32, 'd') + "&part=1", "old"), 200);
    Clock::setFixedMs(Clock::nowMs() + 2 * 3600 * 1000LL);
    EXPECT_EQ(put(ann, "upload/part?key=" + std::string(32, 'e') + "&part=1", "new"), 200);
    Clock::reset();
    // The part under the d key is two hours old and gone, which leaves the new one under the e
    // key.
    EXPECT_EQ(partsHeld(*server), 1);
}

TEST_F(NetworkTest, ADeeplyNestedPushIsRefusedAndTheServerKeepsRunning) {
    signIn();
    const int depth = 100'000;
    // The list travels as text inside the outer JSON, which stays shallow; the 100,000 levels
    // appear only when the server parses that inner string.
    const std::string list = std::string(depth, '[') + std::string(depth, ']');
    const standin::Json v = {{"bills", {{"changelist", list}, {"dellist", standin::Json::array()}}}};
    const APIResult r =
        run(CommonRequest("bill", "syncall").param("v", QString::fromStdString(v.dump())).userId(userId).post());
    EXPECT_EQ(r.ec, 400);
    EXPECT_EQ(run(CommonRequest("book", "typeList").post()).ec, 200) << "still serving";
}

TEST_F(NetworkTest, RepeatedWrongPasswordsLockTheAccountForAWhile) {
    server->addUser("ann@example.com", "secret");
    server->addUser("bob@example.com", "secret");
    const QString right = security::md5Hex("secret");
    auto login = [&](const char* account, const QString& pwd) {
        // With the clock fixed, the step gives each sign-in a request id of its own moment.
        Clock::advanceMs(10);
        return run(CommonRequest("account", "login").param("v", account).param("pwd", pwd).post()).ec;
    };
    Clock::setFixedMs(Clock::nowMs());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("ann@example.com", security::md5Hex("wrong")), 10001) << i;
    EXPECT_EQ(login("ann@example.com", right), 10003) << "the sixth attempt is refused even when right";
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last(), "Too many wrong passwords, please try again in a few minutes")
        << "the refusal is shown like any other";
    EXPECT_EQ(login("bob@example.com", right), 200) << "other accounts are not locked";
    // The failures fall at 10 to 50 ms, the refused sixth at 60 and the other account at 70, so
    // the last sign-in comes at lockMs + 80. The value is read from default Options and must match
    // what the fixture's server runs with.
    Clock::advanceMs(standin::StandinServer::Options{}.signInLimit.lockMs);
    EXPECT_EQ(login("ann@example.com", right), 200);
    Clock::reset();
}
