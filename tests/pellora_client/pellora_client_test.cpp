/*
 * Tests the client's side of the exchange: the headers it builds, the configurations it accepts,
 * how failures turn into exceptions, and how file names and ids are written into requests. The
 * usual pattern is to prepare a failure or a spoiled input, make one call and compare the
 * exception's text through failureOf. Where the client should refuse on its own, the server's
 * arrival count is taken before and after, to prove that nothing was sent. Tests that replace the
 * configuration or the proxy work on shared singletons, so state left behind would reach later
 * calls.
 */
#include "pellora_fixture.h"

#include "core/network/request_environment.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace pellora_client_test {

// A picture padded with zeros to exactly `size` bytes: it still decodes.
QByteArray pictureOfSize(qsizetype size) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // PNG data carries its own end marker, so decoders ignore what follows. Only padding is added:
    // size must be at least the length of the encoded picture, or the result comes out longer than
    // asked.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir + QLatin1Char('/') + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // f closes on return and flushes its bytes, so the caller can read the file at once.
    return f.fileName();
}

} // namespace pellora_client_test

using namespace pellora_client_test;

TEST_F(PelloraTest, HeadersCarryTheKeyAndTheUserEncodedAndNobodyWhenSignedOut) {
    struct Case {
        const char* name;
        PelloraUser user;
        QByteArray id, userName;
        std::optional<QByteArray> avatar; // none: the header is left out
    };
    // Names and avatars are percent-encoded as UTF-8: 小 becomes %E5%B0%8F, 林 becomes %E6%9E%97 and
    // the space %20. In the avatar the reserved characters of the address are encoded too.
    const std::vector<Case> cases = {
        {"Chinese name",
         {"u-1", QStringLiteral("小林 A"), std::nullopt},
         "u-1",
         "%E5%B0%8F%E6%9E%97%20A",
         std::nullopt},
        {"avatar with a query",
         {"u-2", "ann", QStringLiteral("https://a.test/x.png?s=1&t=2")},
         "u-2",
         "ann",
         "https%3A%2F%2Fa.test%2Fx.png%3Fs%3D1%26t%3D2"},
        {"empty avatar still sent", {"u-3", "bo", QString()}, "u-3", "bo", ""},
        {"signed out", {}, "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client().init(PelloraConfig::fromAppConfig(), c.user);
        // The list keeps the order and would show a repeated name; the hash serves only to look
        // values up.
        QList<QByteArray> names;
        QHash<QByteArray, QByteArray> values;
        for (const auto& [k, v] : client()._headers()) {
            names << k;
            values.insert(k, v);
        }
        QList<QByteArray> expected{"X-API-Key", "X-User-Id", "X-User-Name"};
        if (c.avatar) expected << "X-User-Avatar";
        expected << "Content-Type";
        EXPECT_EQ(names, expected) << "in order, the avatar only when there is one";
        EXPECT_EQ(values["X-API-Key"], testsupport::kTestPelloraKey);
        EXPECT_EQ(values["X-User-Id"], c.id);
        // The comparison above treats null and empty alike, and the hash gives a null value for a
        // missing key, so only this line tells an empty header from one that was left out.
        EXPECT_FALSE(values["X-User-Id"].isNull()) << "an empty id is still sent";
        EXPECT_EQ(values["X-User-Name"], c.userName);
        if (c.avatar) {
            EXPECT_EQ(values["X-User-Avatar"], *c.avatar);
        }
        // The service reads the user back as given.
        run(client().getFeedbacks(0));
        const auto r = server().lastRequest("api/v2/feedbacks");
        ASSERT_TRUE(r);
        EXPECT_EQ(QString::fromStdString(r->header("X-User-Name")), c.user.userName);
        // The signature is not among _headers(), so it is added when the request is made. A
        // SHA-256 hash has 32 bytes, which Base64 writes as 44 characters.
        EXPECT_EQ(r->header("X-Signature").size(), 44u);
    }
}

TEST_F(PelloraTest, ConfigurationIsCheckedAndNeverShowsItsSecrets) {
    // Undoes the fixture's init, so the first call meets a client that has no configuration.
    PelloraClient::instance().resetForTest();
    EXPECT_EQ(failureOf(client().getFeedbacks(0)),
              "PelloraException: 请先调用 init 方法设置配置信息 (code: CONFIG_NOT_SET)");

    const PelloraConfig good = PelloraConfig::fromAppConfig();
    EXPECT_TRUE(good.usable());
    EXPECT_FALSE(good.toString().contains(good.apiKey));
    EXPECT_FALSE(good.toString().contains(good.apiSecret));
    struct Case {
        const char* name;
        std::function<void(PelloraConfig&)> spoil;
    };
    const std::vector<Case> cases = {
        {"plain http to another host", [](PelloraConfig& c) { c.baseUrl = QStringLiteral("http://pellora.example"); }},
        {"a path after the host", [](PelloraConfig& c) { c.baseUrl += QStringLiteral("/api"); }},
        {"no key (the built-in default)", [](PelloraConfig& c) { c.apiKey.clear(); }},
        {"a secret in capitals", [](PelloraConfig& c) { c.apiSecret = c.apiSecret.toUpper(); }},
    };
    // Each case spoils one part of a copy of the good configuration, so a refusal can only come
    // from that part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PelloraConfig bad = good;
        c.spoil(bad);
        QString why;
        EXPECT_FALSE(bad.usable(&why));
        EXPECT_FALSE(why.isEmpty());
        // The reason may end up in a log or on screen, so it must not quote the secret, not even
        // for the case that spoils it.
        EXPECT_FALSE(why.contains(good.apiSecret));
        client().init(bad, ann());
        const int before = server().arrivedCount("api/v2/feedbacks");
        // An unusable configuration gives the same failure as none at all, and gives it before any
        // request leaves.
        EXPECT_EQ(failureOf(client().getFeedbacks(0)),
                  "PelloraException: 请先调用 init 方法设置配置信息 (code: CONFIG_NOT_SET)");
        EXPECT_EQ(server().arrivedCount("api/v2/feedbacks"), before) << "nothing sent";
    }

    // This secret passes the check of its form, so the failure is about the signature and not
    // about a missing configuration.
    PelloraConfig wrongSecret = good;
    wrongSecret.apiSecret = QString(32, QLatin1Char('0'));
    client().init(wrongSecret, ann());
    EXPECT_EQ(failureOf(client().getFeedbacks(0)), "PelloraException: 签名无效 (code: INVALID_SIGNATURE)");
}

TEST_F(PelloraTest, FailuresOfTheExchangeAndOfTheEnvelopeReadAsTheirExceptions) {
    struct Case {
        const char* name;
        standin::Failure failure;
        QString text;
    };
    // A body that is no JSON gets a general text chosen by the HTTP status. In a JSON body the
    // type of code decides: a text such as "BANNED" gives a PelloraException with that code, a
    // number gives a PelloraApiException with the message and the status. The cases without a
    // status of their own fail inside the envelope or while the records are read.
    const std::vector<Case> cases = {
        {"an HTML page with 500",
         {.status = 500, .rawBody = "<html><body>oops</body></html>", .contentType = "text/html"},
         "PelloraApiException: 服务器内部错误 (status: 500)"},
        {"a 502 text",
         {.status = 502, .rawBody = "bad gateway", .contentType = "text/plain"},
         "PelloraApiException: 请求失败 (status: 502)"},
        {"403 JSON with a text code",
         {.status = 403, .rawBody = R"({"code":"BANNED","message":"账号已封禁"})"},
         "PelloraException: 账号已封禁 (code: BANNED)"},
        {"404 JSON with a numeric code",
         {.status = 404, .rawBody = R"({"code":404,"message":"nf"})"},
         "PelloraApiException: nf (status: 404)"},
        {"empty 400", {.status = 400, .rawBody = ""}, "PelloraApiException: 请求失败 (status: 400)"},
        {"envelope 404 without message",
         {.rawBody = R"({"code":404,"data":null})"},
         "PelloraApiException: 未知错误 (status: 404, code: 404)"},
        {"no data: the body itself, which is no list",
         {.rawBody = R"({"code":200,"list":[]})"},
         "FormatException: a list of Feedback is not a list"},
        {"a record without its author",
         {.rawBody = R"({"code":200,"data":[{"id":"1","content":"x","status":"RESOLVED"}]})"},
         "FormatException: Feedback.author missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const and leave the path out, so it is filled in on a copy.
        standin::Failure f = c.failure;
        f.path = "api/v2/feedbacks";
        server().failNext(f);
        EXPECT_EQ(failureOf(client().getFeedbacks(0)), c.text);
    }
    // A data key that is present but null gives null. That differs from the case above where the
    // key is missing and the whole body is taken in its place.
    server().failNext({.path = "api/v2/feedbacks", .rawBody = R"({"code":200,"message":"ok","data":null})"});
    EXPECT_TRUE(run(client()._request(QStringLiteral("GET"), QStringLiteral("/api/v2/feedbacks"))).is_null());
}

TEST_F(PelloraTest, ATimeOutAndAProxySavedLaterAreSeenByTheNextRequest) {
    PelloraConfig quick = PelloraConfig::fromAppConfig();
    // The answer below is held back for 1600 ms, well past this limit of one second.
    quick.timeoutSec = 1;
    client().init(quick, ann());
    server().failNext({.path = "api/v2/feedbacks", .delayMs = 1600});
    EXPECT_EQ(failureOf(client().getFeedbacks(0)),
              "PelloraApiException: 网络请求失败 (status: null, code: NETWORK_ERROR)");

    // A proxy saved after the first request: the shared client is dropped, and this one follows.
    EXPECT_EQ(failureOf(client().getFeedbacks(0)), "");
    auto& env = RequestEnvironment::instance();
    env.storedProxy = [] { return QStringLiteral("127.0.0.1:9"); };
    // Storing the proxy is not enough: the shared client made for the earlier request has to be
    // dropped, so that the next request builds one with the new setting.
    SharedHttpClient::drop();
    EXPECT_EQ(failureOf(client().getFeedbacks(0)),
              "PelloraApiException: 网络请求失败 (status: null, code: NETWORK_ERROR)")
        << "through the dead proxy";
    // The environment and the HTTP client outlive this test, so the proxy is cleared and the
    // client dropped again; otherwise later requests would still go to the dead proxy.
    env.storedProxy = [] { return QString(); };
    SharedHttpClient::drop();
    EXPECT_EQ(failureOf(client().getFeedbacks(0)), "");
}

TEST_F(PelloraTest, UploadsCheckTheFileAndSendOnlyItsOwnName) {
    QTemporaryDir dir;
    // 10'485'760 bytes is 10 × 1024 × 1024, the largest size accepted; the file further down has
    // one byte more and is refused.
    const QString exact = writeFile(dir.path(), QStringLiteral("截图 x.png"), pictureOfSize(10'485'760));
    const QString url = run(client().uploadPublicFile(exact));
    EXPECT_TRUE(url.startsWith(session->url(QStringLiteral("pellora/files/"))));
    const auto sent = server().lastRequest("api/v2/upload/public");
    ASSERT_TRUE(sent);
    // Only the Chinese characters are removed from "截图 x.png", so the space before the x stays in
    // the name.
    EXPECT_NE(sent->body.find("filename=\" x.png\""), std::string::npos) << "no folder, no Chinese";
    EXPECT_EQ(sent->body.find(dir.path().toStdString()), std::string::npos);

    const QString over = writeFile(dir.path(), QStringLiteral("big.png"), pictureOfSize(10'485'761));
    // Counted after the good upload, so an unchanged number means that both refusals below
    // happened before sending.
    const int before = server().arrivedCount("api/v2/upload/public");
    EXPECT_EQ(failureOf(client().uploadPublicFile(over)),
              "PelloraApiException: 文件大小超过限制 (status: null, code: FILE_TOO_LARGE)");
    EXPECT_EQ(failureOf(client().uploadPublicFile(dir.path() + QStringLiteral("/gone.png"))),
              "PelloraApiException: 文件不存在 (status: null, code: FILE_NOT_FOUND)");
    EXPECT_EQ(server().arrivedCount("api/v2/upload/public"), before) << "nothing sent";

    // This file exists and is small, so the client's own checks let it through. The refusal
    // carries status 400, unlike the local ones with status null.
    const QString notPicture = writeFile(dir.path(), QStringLiteral("notes.txt"), "just text");
    EXPECT_EQ(failureOf(client().uploadPublicFile(notPicture)),
              "PelloraApiException: 不是图片 (status: 400, code: NOT_AN_IMAGE)");
}

TEST(PelloraFileName, KeepsOnlyTheLastPartsSafeCharacters) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Both kinds of slash end a folder, and control characters are dropped so that a name cannot
    // break the header line it is written into. When nothing is left, as with "截图" or a path that
    // ends in a slash, the name is made from the number passed in: file_42.
    const std::vector<Case> cases = {
        {"/home/ann/截图 x.png", " x.png"}, {"C:\\Users\\ann\\b.png", "b.png"},           {"截图", "file_42"},
        {"a\r\nb\t.png", "ab.png"},         {"report-2026_v1.PNG", "report-2026_v1.PNG"}, {"/home/ann/", "file_42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PelloraClient::_getSafeFileName(QString::fromUtf8(c.path), 42), QString::fromUtf8(c.expected))
            << c.path;
    // The suffix is added even to a name that already ends in it.
    EXPECT_EQ(PelloraClient::getImageThumbnailUrl(QStringLiteral("u-small240.webp")),
              QStringLiteral("u-small240.webp-small240.webp"));
}

TEST_F(PelloraTest, AnIdTravelsAsOnePathSegment) {
    // Unencoded, the id would lead out of feedbacks/ to projects/config. With its slashes sent as
    // %2F it stays one unknown id, hence the 404.
    EXPECT_EQ(failureOf(client().getFeedback(QStringLiteral("../projects/config"))),
              "PelloraApiException: 反馈不存在 (status: 404, code: 404)")
        << "never the configuration";
    const auto r = server().lastRequest();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->target, "/api/v2/feedbacks/..%2Fprojects%2Fconfig") << "signed and accepted as sent";
    // Encoding cannot help with these: dots stay as they are and would be resolved as the current
    // or parent folder, and an empty id leaves no segment at all. They are refused before sending,
    // as the null status shows.
    for (const char* id : {"", ".", ".."}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(failureOf(client().getComments(QString::fromLatin1(id), 0, QStringLiteral("created_asc"))),
                  "PelloraApiException: 请求失败 (status: null, code: INVALID_ID)");
    }
}
