#include "pellora_fixture.h"

#include "utils/json_input.h"

#include <QtCore/QMessageAuthenticationCode>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <qcoro/qcoronetworkreply.h>

namespace feedback_service_test {

using Json = nlohmann::ordered_json;

QStringList contentsOf(const QList<pellora::Feedback>& list) {
    QStringList out;
    for (const auto& f : list)
        out << f.content;
    return out;
}

// A request signed by hand, so that a test can spoil one part of it.
struct RawCall {
    // The defaults describe one consistent call: signedJson holds the same parameters as query,
    // with the values as text. A test that changes one and not the other gets a signature that no
    // longer fits the request. ts has to be set by the test.
    QByteArray method = "GET";
    QString path = QStringLiteral("/api/v2/feedbacks");
    QByteArray query = "page=0&size=20";
    qint64 ts = 0;
    QString signedPath; // empty: the path
    QByteArray signedJson = R"({"page":"0","size":"20"})";
};

int statusOf(const QString& base, const RawCall& c) {
    const QString secret = QString::fromLatin1(testsupport::kTestPelloraSecret);
    // Four parts joined by newlines are signed: method, path, time and the parameters as JSON, for
    // example GET, /api/v2/feedbacks, the milliseconds and {"page":"0","size":"20"}. Their order
    // and the separators must match what the service rebuilds.
    const QByteArray text = c.method + '\n' + (c.signedPath.isEmpty() ? c.path : c.signedPath).toUtf8() + '\n' +
                            QByteArray::number(c.ts) + '\n' + c.signedJson;
    const QByteArray sig =
        QMessageAuthenticationCode::hash(text, secret.toUtf8(), QCryptographicHash::Sha256).toBase64();
    // The URL is built from encoded bytes so that a %2F in the path goes out as written and is not
    // encoded a second time.
    QNetworkRequest nr(QUrl::fromEncoded(base.toUtf8() + c.path.toUtf8() + '?' + c.query));
    nr.setRawHeader("X-API-Key", testsupport::kTestPelloraKey);
    nr.setRawHeader("X-User-Id", "u-ann");
    nr.setRawHeader("X-Timestamp", QByteArray::number(c.ts));
    nr.setRawHeader("X-Signature", sig);
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.sendCustomRequest(nr, c.method);
    QCoro::waitFor(qCoro(reply).waitForFinished());
    // With no HTTP answer the attribute is empty and toInt gives 0, so a broken connection cannot
    // pass for the 200 or 401 a test expects.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

} // namespace feedback_service_test

using namespace feedback_service_test;

TEST_F(PelloraTest, PublicListShowsReviewedFeedbackPinnedFirstThenNewestAndSearches) {
    // The times are offsets from t, so the order is known: the pinned note is the oldest of all
    // and still has to come first.
    const qint64 t = 1'780'000'000'000;
    put({{"content", "old reviewed"}, {"createdMs", t}});
    put({{"content", "pinned note"}, {"pinned", true}, {"createdMs", t - 10}});
    put({{"content", "newer Sync trouble"}, {"status", "IN_PROGRESS"}, {"createdMs", t + 10}});
    put({{"content", "waiting review sync"}, {"status", "PENDING"}, {"createdMs", t + 20}});
    put({{"content", "hidden sync"}, {"status", "HIDDEN"}, {"createdMs", t + 30}});
    put({{"content", "removed sync"}, {"status", "DELETED"}, {"createdMs", t + 40}});

    EXPECT_EQ(contentsOf(run(client().getFeedbacks(0))),
              (QStringList{"pinned note", "newer Sync trouble", "old reviewed"}));
    // The search ignores case, as "sync" finds "Sync", and it does not bring up the pending,
    // hidden or deleted records that contain the word too.
    EXPECT_EQ(contentsOf(run(client().getFeedbacks(0, QStringLiteral("sync")))), QStringList{"newer Sync trouble"});
    EXPECT_EQ(server().lastRequest("api/v2/feedbacks")->target, "/api/v2/feedbacks?page=0&size=20&keyword=sync");
    run(client().getFeedbacks(0, QString()));
    EXPECT_EQ(server().lastRequest("api/v2/feedbacks")->target, "/api/v2/feedbacks?page=0&size=20")
        << "an empty keyword is not sent";
    // A plus sign has to travel as %2B, because a bare one in a query may be read as a space; the
    // space itself goes as %20.
    run(client().getFeedbacks(0, QStringLiteral("a+b c")));
    EXPECT_EQ(server().lastRequest("api/v2/feedbacks")->target, "/api/v2/feedbacks?page=0&size=20&keyword=a%2Bb%20c");

    for (int i = 0; i < 23; ++i)
        put({{"content", "bulk " + std::to_string(i)}, {"createdMs", t - 1000 - i}});
    // 3 visible records from above and 23 new ones make 26: a full page of 20, then 6, then an
    // empty page rather than a failure.
    EXPECT_EQ(run(client().getFeedbacks(0)).size(), 20);
    EXPECT_EQ(run(client().getFeedbacks(1)).size(), 6);
    EXPECT_TRUE(run(client().getFeedbacks(2)).isEmpty());
}

TEST_F(PelloraTest, OwnListAndOneRecordFollowTheSender) {
    const std::string mine = put({{"content", "mine, waiting"}, {"status", "PENDING"}, {"author", {{"id", "u-ann"}}}});
    put({{"content", "mine, gone"}, {"status", "DELETED"}, {"author", {{"id", "u-ann"}}}});
    put({{"content", "someone else's"}, {"author", {{"id", "u-bo"}}}});

    // The author sees a record that still waits for review, but not a deleted one.
    EXPECT_EQ(contentsOf(run(client().getMyFeedbacks(0))), QStringList{"mine, waiting"});
    // The count returned already includes the read that asks for it.
    EXPECT_EQ(run(client().getFeedback(QString::fromStdString(mine))).readCount, 1);
    EXPECT_EQ(run(client().getFeedback(QString::fromStdString(mine))).readCount, 2) << "each read counts";

    // A default PelloraUser stands for a guest. The configuration stays the same, so only the
    // missing user explains the results below.
    client().init(PelloraConfig::fromAppConfig(), PelloraUser{});
    EXPECT_TRUE(run(client().getMyFeedbacks(0)).isEmpty()) << "a guest has no own list";
    EXPECT_EQ(failureOf(client().getFeedback(QString::fromStdString(mine))),
              "PelloraApiException: 反馈不存在 (status: 404, code: 404)")
        << "a record under review is its author's only";
    EXPECT_EQ(
        failureOf(client().createFeedback(QStringLiteral("hi"), pellora::FeedbackType::advice, Json::object(), {})),
        "PelloraException: 请先登录 (code: GUEST_NOT_ALLOWED)");
}

TEST_F(PelloraTest, NewFeedbackAndCommentsAreKeptAsTheServiceWouldKeepThem) {
    client().init(PelloraConfig::fromAppConfig(), PelloraUser{"u-ann", QStringLiteral("安 Ann"), std::nullopt});
    const pellora::Feedback f = run(client().createFeedback(QStringLiteral("  spaced  "), pellora::FeedbackType::error,
                                                            Json{{"locale", "zh-CN"}}, {}));
    // The spaces around the text are trimmed, and a new record starts as pending.
    EXPECT_EQ(f.content, "spaced");
    EXPECT_EQ(f.status, pellora::FeedbackStatus::pending);
    EXPECT_EQ(f.author.username, QStringLiteral("安 Ann"));
    ASSERT_TRUE(f.clientInfo);
    EXPECT_EQ(f.clientInfo->appType, PelloraClient::_getAppType());
    const Json body = json_input::parse(server().lastRequest("api/v2/feedbacks")->body, "test");
    std::vector<std::string> keys;
    // ordered_json keeps the keys in the order they were sent, which a sorted JSON type would
    // hide.
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"content", "type", "clientInfo", "customInfo"}))
        << "in order, no attachments when none";
    EXPECT_EQ(body["clientInfo"].size(), 8u);

    const pellora::Comment first = run(client().createComment(f.id, QStringLiteral("first"), {}, std::nullopt));
    const Json sent = json_input::parse(server().lastRequest()->body, "test");
    EXPECT_EQ(sent.size(), 2u) << "only content and clientInfo";
    const pellora::Comment reply = run(client().createComment(f.id, QStringLiteral("reply"), {}, first.id));
    EXPECT_EQ(reply.parentId, first.id);
    EXPECT_EQ(reply.parentUserName, QStringLiteral("安 Ann"));
    // A reply counts as a comment of the feedback, and also in the replyCount of its parent.
    EXPECT_EQ(run(client().getFeedback(f.id)).commentCount, 2);
    const QList<pellora::Comment> oldest = run(client().getComments(f.id, 0, QStringLiteral("created_asc")));
    ASSERT_EQ(oldest.size(), 2);
    EXPECT_EQ(oldest[0].replyCount, 1);
    EXPECT_EQ(run(client().getComments(f.id, 0, QStringLiteral("created_desc")))[0].id, reply.id);

    const std::string other = put({{"content", "another"}});
    {
        // This comment is written straight into the store under another user's id. The block ends
        // the lock before the client asks the server for the comments.
        std::lock_guard lock(server().store().mutex());
        standin::commentOn(server().store(), other, Json{{"id", "u-x"}}, "elsewhere");
    }
    const auto theirs = run(client().getComments(QString::fromStdString(other), 0, QStringLiteral("created_asc")));
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(failureOf(client().createComment(f.id, QStringLiteral("x"), {}, theirs[0].id)),
              "PelloraApiException: 回复对象无效 (status: 400, code: BAD_REQUEST)")
        << "a parent of another feedback";
    // This refusal is a PelloraException with a text code, while the invalid parent above is a
    // PelloraApiException with a status.
    const std::string closed = put({{"content", "closed"}, {"allowComment", false}});
    EXPECT_EQ(failureOf(client().createComment(QString::fromStdString(closed), QStringLiteral("x"), {}, std::nullopt)),
              "PelloraException: 该反馈不允许评论 (code: COMMENT_NOT_ALLOWED)");
}

TEST_F(PelloraTest, TheServiceRefusesStaleOrForgedSignatures) {
    // The last character, a slash, is cut off because RawCall paths begin with one.
    const QString base = session->url(QString()).chopped(1);
    RawCall good;
    good.ts = Clock::nowMs();
    EXPECT_EQ(statusOf(base, good), 200);
    RawCall stale = good;
    // 301 seconds old, one second past five minutes. The time is signed as well, so the signature
    // fits and only the age can be the reason for the 401.
    stale.ts = Clock::nowMs() - 301'000;
    EXPECT_EQ(statusOf(base, stale), 401);
    RawCall otherQuery = good;
    otherQuery.query = "page=1&size=20";
    EXPECT_EQ(statusOf(base, otherQuery), 401) << "signed over page 0";
    RawCall decodedPath = good;
    // Decoded and resolved, this path is /api/v2/projects/config, the one that is signed. The
    // query is empty and signedJson is {} to match, so only the path differs between what is
    // signed and what is sent.
    decodedPath.path = QStringLiteral("/api/v2/feedbacks/..%2Fprojects%2Fconfig");
    decodedPath.signedPath = QStringLiteral("/api/v2/projects/config");
    decodedPath.query = "";
    decodedPath.signedJson = "{}";
    EXPECT_EQ(statusOf(base, decodedPath), 401) << "the path is signed as sent";
}
