#include "network_fixture.h"

#include "core/app_config.h"
#include "core/clock.h"
#include "core/network/security.h"
#include "standin_signing.h"
#include "standin_store.h"

#include <httplib.h>

namespace standin_limits_test {

// The identifying headers of a genuine client for this moment.
httplib::Headers signedHeaders(const std::string& ctrl, const std::string& act, long long nowMs) {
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
    return signedHeaders(ctrl, act, Clock::nowMs() - 10'000'000 - n);
}

} // namespace standin_limits_test

using namespace standin_limits_test;

TEST_F(NetworkTest, RefusedRequestsKeepNoBodiesAndTheRecordStaysBounded) {
    server->setRecordLimit(50);
    httplib::Client raw("127.0.0.1", server->port());
    const std::string body(1 << 20, 'a');
    for (int i = 0; i < 1000; ++i) {
        auto res = raw.Post("/book/typeList", body, "application/x-www-form-urlencoded"); // no signature
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 403);
    }
    const auto reqs = server->requests();
    EXPECT_EQ(reqs.size(), 50u);
    size_t kept = 0;
    for (const auto& r : reqs)
        kept += r.body.size() + r.form.size();
    EXPECT_EQ(kept, 0u);

    // Accepted requests are kept with their bodies, the oldest leaving first.
    for (int i = 0; i < 60; ++i)
        run(CommonRequest("book", "typeList").param("n", i).post());
    const auto after = server->requests();
    ASSERT_EQ(after.size(), 50u);
    EXPECT_EQ(*after.front().field("n"), "10");
    EXPECT_EQ(*after.back().field("n"), "59");
}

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
            sent += piece.size();
            return sink.write(piece.data(), piece.size());
        },
        "application/x-www-form-urlencoded");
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
    const long long before = server->signatureCandidatesTried();
    for (int i = 0; i < 16; ++i) {
        auto res =
            raw.Post("/book/typeList", forgedHeaders("book", "typeList", i), "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
    }
    const long long full = 2 * window + 1;
    const long long narrow = 2 * standin::SignatureGuard::kNarrowMs + 1;
    const int fullSearches = standin::SignatureGuard::kFailuresBeforeNarrow;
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
    Clock::setFixedMs(signedAt);
    auto first = raw.Post("/book/typeList", h, "", "application/x-www-form-urlencoded");
    const long long mark = server->signatureCandidatesTried();
    auto again = raw.Post("/book/typeList", h, "", "application/x-www-form-urlencoded"); // the same moment
    EXPECT_EQ(server->signatureCandidatesTried(), mark);
    Clock::setFixedMs(signedAt + 5'000);
    auto replay = raw.Post("/book/typeList", h, "", "application/x-www-form-urlencoded");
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
    for (const Case& c : {Case{"9223372036854775807", 400}, Case{"-1", 400}, Case{"1e5", 400}, Case{"", 400},
                          Case{"99999999999999999999", 400}}) {
        SCOPED_TRACE(c.vs);
        httplib::Headers h = signedHeaders("book", "typeList", Clock::nowMs());
        h.erase("VS");
        h.emplace("VS", c.vs);
        auto res = raw.Post("/book/typeList", h, "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body.find("what()"), std::string::npos);
        EXPECT_EQ(res->body.find("stoll"), std::string::npos);
    }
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
    EXPECT_EQ((*row)["pwhash"].get<std::string>().rfind("pbkdf2$", 0), 0u);

    server->store().run("UPDATE tokens SET created=created-?", {31LL * 86'400});
    CommonRequest r("book", "list");
    r.param("uid", uid);
    EXPECT_EQ(run(r.post()).ec, 8888);
    EXPECT_EQ(signOuts, 1);
}
