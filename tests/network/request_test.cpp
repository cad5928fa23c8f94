#include "network_fixture.h"

#include "core/l10n/language_manager.h"
#include "core/network/api_request_helper.h"
#include "core/network/param_value.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/security.h"
#include "core/server_host_config.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/core_ports.h"

#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <limits>

#include <httplib.h>

namespace request_test_impl {

// A value and the exact UTF-8 text it must be turned into.
struct ValueCase {
    ParamValue value;
    const char* text;
};

} // namespace request_test_impl

using namespace request_test_impl;

// The text form is strict: a whole double keeps its ".0", booleans become 1 and 0, and JSON is
// compact, keeps its key order and leaves non-ASCII characters unescaped. 1e21 is spelled out in
// digits instead of with an exponent.
TEST(ParamValue, WritesValuesAsTheServerReadsThem) {
    const std::vector<ValueCase> cases = {
        {ParamValue(100.0), "100.0"},
        {ParamValue(12.5), "12.5"},
        {ParamValue(0.1 + 0.2), "0.30000000000000004"},
        {ParamValue(-1), "-1"},
        {ParamValue(qint64(1234567890123456789LL)), "1234567890123456789"},
        {ParamValue(true), "1"},
        {ParamValue(false), "0"},
        {ParamValue(QString("a b")), "a b"},
        {ParamValue(nlohmann::ordered_json{{"name", "书"}, {"range", nullptr}, {"n", 2.0}}),
         "{\"name\":\"书\",\"range\":null,\"n\":2.0}"},
        {ParamValue(QList<qint64>{3, 1234567890123456789LL}), "[3,1234567890123456789]"},
        {ParamValue(1e21), "1000000000000000000000.0"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.value.isNone());
        EXPECT_EQ(c.value.text(), QString::fromUtf8(c.text));
    }
    // An empty optional counts as no value at all, which differs from an empty text; a filled one
    // is formatted like its content.
    EXPECT_TRUE(ParamValue(std::optional<int>()).isNone());
    EXPECT_EQ(ParamValue(std::optional<int>(7)).text(), "7");
}

// A NaN or infinity marks the ParamValue as refused when it is built, even deep inside JSON or an
// optional. The request then ends with ec -1 before any traffic.
TEST_F(NetworkTest, ANumberThatIsNotFiniteFailsTheRequestAndIsNeverSent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        ParamValue value;
    };
    const Case cases[] = {
        {"NaN", ParamValue(nan)},
        {"-inf", ParamValue(-inf)},
        {"inside JSON", ParamValue(nlohmann::ordered_json{{"money", 1.5}, {"items", {1.0, inf}}})},
        {"optional", ParamValue(std::optional<double>(nan))},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.value.isRefused()) << c.name;
        // Registered before the run, because the warning is logged while the request is being
        // refused. The pattern wants the path, the parameter name "v" as a whole word and the
        // reason, so the log tells a maintainer which value to look at.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("book/list.*not sent.*\\bv\\b.*not finite"));
        const APIResult r = run(CommonRequest("book", "list").type(1).param("v", c.value).post());
        EXPECT_EQ(r.ec, -1) << c.name;
    }
    // Checked after all four cases: an empty result means none of them reached this path on the
    // server.
    EXPECT_FALSE(server->lastRequest("book/list"));
    // Finite numbers and a JSON null pass, so a null inside JSON must not be mistaken for a bad
    // number.
    EXPECT_FALSE(ParamValue(1.5).isRefused());
    EXPECT_FALSE(ParamValue(nlohmann::ordered_json{{"n", 2.0}, {"s", nullptr}}).isRefused());
}

// Of the six calls, three leave nothing behind: the empty key, the empty dataId and the second
// value(), whose key "v" is already taken. What stays is v=first and name=n, in the order they
// were added.
TEST(CommonRequestParams, NoneAndEmptyKeysAreDroppedAndTheFirstValueWins) {
    CommonRequest r("tag", "submittag");
    r.param("", "x").dataId(std::nullopt).value("first").value("second").param("name", "n");
    ASSERT_EQ(r.params().size(), 2);
    EXPECT_EQ(r.params()[0], qMakePair(QString("v"), QString("first")));
    EXPECT_EQ(r.params()[1], qMakePair(QString("name"), QString("n")));
    EXPECT_FALSE(r.hasParam("did"));
}

// The signed-out half has to run before signIn(), which fills the token that later requests send
// in the "utoken" header.
TEST_F(NetworkTest, SignedOutRequestCarriesNoFrAndSignedInOneDoes) {
    run(CommonRequest("book", "typeList").post());
    auto req = server->lastRequest("book/typeList");
    ASSERT_TRUE(req);
    EXPECT_FALSE(req->has("fr"));
    EXPECT_FALSE(req->hasHeader("utoken"));

    const QString uid = signIn();
    APIResult r = run(CommonRequest("book", "list").userId(uid).type(1).post());
    EXPECT_EQ(r.ec, 200);
    req = server->lastRequest("book/list");
    // Both the request and the field are optionals, so this assertion also guards the dereference
    // on the next line.
    ASSERT_TRUE(req && req->field("fr"));
    EXPECT_EQ(*req->field("fr"), uid.toStdString());
    EXPECT_EQ(req->header("utoken"), token.toStdString());

    // A caller's own "fr" stays; the stand-in then refuses it, since it is not the token's user.
    r = run(CommonRequest("book", "list").param("fr", "someone").userId(uid).post());
    req = server->lastRequest("book/list");
    EXPECT_EQ(*req->field("fr"), "someone");
    EXPECT_EQ(r.ec, 8888);
}

// The locale is read again for each request, so changing the fixture fields between two runs is
// enough. With no country set, CRegion is left out instead of being sent empty.
TEST_F(NetworkTest, HeadersFollowLocaleAndExtraHeadersReplaceDefaults) {
    run(CommonRequest("book", "typeList").post());
    auto req = server->lastRequest();
    ASSERT_TRUE(req);
    EXPECT_FALSE(req->hasHeader("CRegion"));
    EXPECT_EQ(req->header("Clang"), "en");
    EXPECT_EQ(req->header("os"), "7");
    EXPECT_EQ(req->header("Mk"), "vedave");
    EXPECT_EQ(req->header("Ctrl"), "book");
    EXPECT_EQ(req->header("Act"), "typeList");

    language = "zh";
    country = "CN";
    // header() replaces the default of the same name, here timezoneoffset.
    run(CommonRequest("book", "typeList").header("timezoneoffset", "-18000").post());
    req = server->lastRequest();
    EXPECT_EQ(req->header("CRegion"), "CN");
    EXPECT_EQ(req->header("timezoneoffset"), "-18000");
}

// A plain test without the fixture, so it installs the locale port and the device values itself
// and has to reset both at the end, or later tests would see them.
TEST(RequestHeaders, LanguageAndRegionComeFromTheChosenLocale) {
    ports::install(&LanguageManager::chosenLocale());
    RequestEnvironment::reset();
    // The build number has to be an integer, or the request fails, so a whole number is given
    // here.
    RequestEnvironment::instance().device = [] {
        DeviceValues d;
        d.packageName = "com.ravodudiza.zelvo";
        d.buildNumber = "100";
        return d;
    };
    struct Case {
        l10n::AppLocale chosen;
        const char* clang;
        const char* region; // nullptr: no header
    };
    // Old codes are sent in their current form: "iw" becomes "he" and region "BU" becomes "MM".
    // The script, such as "Hant", does not show up in either header.
    const Case cases[] = {
        {{"en", std::nullopt, "US"}, "en", "US"}, {{"en", std::nullopt, std::nullopt}, "en", nullptr},
        {{"zh", "Hant", "MO"}, "zh", "MO"},       {{"zh", std::nullopt, "SG"}, "zh", "SG"},
        {{"zh", "Hant", "TW"}, "zh", "TW"},       {{"iw", std::nullopt, "BU"}, "he", "MM"},
    };
    for (const Case& c : cases) {
        LanguageManager::setCurrentLocale(c.chosen);
        // The loaded table stays English: the headers follow the choice, not the table.
        S::load(l10n::AppLocale{"en", std::nullopt, std::nullopt});
        // The time is passed in as an argument, so the clock need not be fixed.
        const auto h = CommonRequest("book", "list")._buildHeader(1'700'000'000'000);
        ASSERT_TRUE(h);
        // Both start empty for each case, so a header that is absent can be told from one that is
        // present with an empty value.
        std::optional<QString> clang, region;
        for (const auto& [name, value] : *h) {
            if (name == "Clang") clang = value;
            if (name == "CRegion") region = value;
        }
        EXPECT_EQ(clang, QString(c.clang)) << c.chosen.name().toStdString();
        EXPECT_EQ(region, c.region ? std::optional<QString>(c.region) : std::nullopt) << c.chosen.name().toStdString();
    }
    LanguageManager::resetForTest();
    RequestEnvironment::reset();
}

// Pins the order of the sixteen default headers. CRegion and utoken, once set, go between Clang
// and timezoneoffset and do not move the others.
TEST_F(NetworkTest, DefaultHeadersComeInOrderAndOptionalOnesOnlyWhenSet) {
    CommonRequest r("book", "list");
    auto h = r._buildHeader(1'700'000'000'000);
    ASSERT_TRUE(h);
    QStringList names;
    for (const auto& kv : *h)
        names << kv.first;
    EXPECT_EQ(names.join(',').toStdString(),
              "Accept,VS,VSN,devid,os,osvs,Pkg,Devbrand,Devname,Mk,Ctrl,Act,Reqidv2,Tok,Clang,"
              "timezoneoffset");
    country = "CN";
    token = "t0k";
    // The same request object is used again: headers are built anew on each call, so the new
    // country and token show up.
    h = r._buildHeader(1'700'000'000'000);
    names.clear();
    for (const auto& kv : *h)
        names << kv.first;
    EXPECT_TRUE(names.join(',').endsWith("Clang,CRegion,utoken,timezoneoffset"));
}

// These texts may hold characters that do not belong in a header, so they are percent-encoded as
// UTF-8: a space becomes %20, "/" becomes %2F and "中" becomes %E4%B8%AD. Parentheses and the
// apostrophe stay as they are.
TEST_F(NetworkTest, VersionNameAndDeviceTextsArePercentEncoded) {
    auto& env = RequestEnvironment::instance();
    env.device = [] {
        DeviceValues d;
        d.packageName = "com.ravodudiza.zelvo";
        d.versionName = "2.1 beta/中";
        d.buildNumber = "210";
        d.osVersion = "Debian 12 (x)";
        d.brand = "A&B";
        d.model = "M'1";
        return d;
    };
    auto headers = CommonRequest("book", "typeList")._buildHeader(1'700'000'000'000);
    ASSERT_TRUE(headers);
    QMap<QString, QString> h;
    for (const auto& kv : *headers)
        h[kv.first] = kv.second;
    EXPECT_EQ(h["VSN"].toStdString(), "2.1%20beta%2F%E4%B8%AD");
    EXPECT_EQ(h["osvs"].toStdString(), "Debian%2012%20(x)");
    EXPECT_EQ(h["Devbrand"].toStdString(), "A%26B");
    EXPECT_EQ(h["Devname"].toStdString(), "M'1");
    EXPECT_EQ(h["VS"].toStdString(), "210");
    // The stand-in accepts the signed request.
    run(CommonRequest("book", "typeList").post());
    auto req = server->lastRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->status, 200);
}

// With the clock fixed, two equal requests get the same Reqidv2 and Tok, so neither holds a random
// part or a counter.
TEST_F(NetworkTest, SignaturesAreTheSameWithinOneMillisecondAndAWrongTokIsRefused) {
    Clock::setFixedMs(1'760'000'000'000);
    run(CommonRequest("book", "typeList").post());
    run(CommonRequest("book", "typeList").post());
    Clock::reset();
    auto reqs = server->requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].header("Reqidv2"), reqs[1].header("Reqidv2"));
    EXPECT_EQ(reqs[0].header("Tok"), reqs[1].header("Tok"));
    EXPECT_EQ(reqs[0].status, 200);
    // Tok can be worked out again from the sent request id, the controller and the action, without
    // any other part of the request.
    EXPECT_EQ(security::buildRequestToken(QString::fromStdString(reqs[0].header("Reqidv2")), "book", "typeList")
                  .toStdString(),
              reqs[0].header("Tok"));

    // The same request with one character of "Tok" changed.
    httplib::Client raw("127.0.0.1", server->port());
    httplib::Headers headers;
    // Headers that belong to the connection or the client are skipped, as the new client handles
    // its own. The recorded names are compared in lower case.
    for (const auto& [k, v] : reqs[0].headers) {
        if (k == "host" || k == "content-length" || k == "content-type" || k == "connection" ||
            k == "accept-encoding" || k == "user-agent" || k == "accept-language")
            continue;
        std::string value = v;
        // Picks 'b' when the first character is 'a' and 'a' otherwise, so the result differs from
        // the original whatever it was.
        if (k == "tok") value[0] = value[0] == 'a' ? 'b' : 'a';
        headers.emplace(k, value);
    }
    // Back to the millisecond of the copied request id, so that the changed Tok is the one thing
    // left that can cause the refusal.
    Clock::setFixedMs(1'760'000'000'000);
    auto res = raw.Post("/book/typeList", headers, "", "application/x-www-form-urlencoded");
    Clock::reset();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
}

// "1.2" cannot be read as an integer, so building the request fails: nothing is sent, the caller
// gets ec -1 and the user sees a single toast.
TEST_F(NetworkTest, ABuildNumberThatIsNotAnIntegerFailsAsAFormatError) {
    auto& env = RequestEnvironment::instance();
    env.device = [] {
        DeviceValues d;
        d.packageName = "p";
        d.buildNumber = "1.2";
        return d;
    };
    APIResult r = run(CommonRequest("book", "typeList").post());
    EXPECT_EQ(r.ec, -1);
    EXPECT_TRUE(server->requests().empty());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith("Request failed: "));
}

// The value holds the characters that form encoding itself uses. Unescaped, "+" would arrive as a
// space, "&" would split the field and the literal "%20" would be decoded. Keys need the same
// care, hence "k+&".
TEST_F(NetworkTest, FormValuesArriveIntact) {
    const QString tricky = QString::fromUtf8("+&=中 %20");
    run(CommonRequest("book", "typeList").param("x", tricky).param("k+&", "1").post());
    auto req = server->lastRequest();
    ASSERT_TRUE(req && req->field("x"));
    EXPECT_EQ(*req->field("x"), tricky.toStdString());
    ASSERT_TRUE(req->field("k+&"));
    EXPECT_EQ(req->header("content-type"), "application/x-www-form-urlencoded");
}

// A positive timeout gets a client of its own, which buildCount() leaves out. Zero and negative
// values both fall back to the shared client, so the last two requests together add one build, not
// two.
TEST_F(NetworkTest, OwnTimeoutGetsItsOwnClientAndZeroUsesTheSharedOne) {
    const int before = SharedHttpClient::buildCount();
    run(CommonRequest("book", "typeList").post({.timeOutInSec = 60}));
    EXPECT_EQ(SharedHttpClient::buildCount(), before);
    run(CommonRequest("book", "typeList").post({.timeOutInSec = 0}));
    run(CommonRequest("book", "typeList").post({.timeOutInSec = -5}));
    EXPECT_EQ(SharedHttpClient::buildCount(), before + 1);
    EXPECT_EQ(SharedHttpClient::get()->timeoutSec, 25);
    EXPECT_EQ(server->requests().size(), 3u);
}

namespace request_test_impl {

// A proxy on loopback that answers every request itself and remembers the request lines.
class RecordingProxy : public QObject {
public:
    // Port 0 lets the system pick a free port, which hostPort() then reports, so parallel runs do
    // not collide.
    RecordingProxy() {
        _server.listen(QHostAddress::LocalHost, 0);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* s = _server.nextPendingConnection()) {
                // The socket is also the context object, so the handler goes away together with
                // it.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray data = s->readAll();
                    lines << QString::fromUtf8(data.left(data.indexOf("\r\n")));
                    const QByteArray body = R"({"ec":200,"em":"","data":{"v":"via proxy"}})";
                    s->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Bytes still waiting to be written go out before the connection closes, so
                    // the client gets the full answer.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString hostPort() const { return QString("127.0.0.1:%1").arg(_server.serverPort()); }
    QStringList lines;

private:
    QTcpServer _server;
};

} // namespace request_test_impl

using namespace request_test_impl;

// The first request goes direct and leaves a shared client behind that was built without a proxy.
// Setting the proxy field alone would not change that client, hence the drop().
TEST_F(NetworkTest, SavingTheProxyMakesTheNextRequestUseANewClientThroughIt) {
    RecordingProxy recording;
    run(CommonRequest("book", "typeList").post());
    EXPECT_TRUE(recording.lines.isEmpty());

    proxy = recording.hostPort(); // what the proxy setting stores, then the shared client is dropped
    SharedHttpClient::drop();
    CommonRequest r("book", "typeList");
    r.parser = std::make_shared<StringValueParser>();
    APIResult res = run(r.post());
    ASSERT_EQ(recording.lines.size(), 1);
    // A full URL in the request line is how a client asks a proxy for a plain HTTP address; a
    // direct request would hold the path alone.
    EXPECT_TRUE(recording.lines[0].startsWith("POST http://127.0.0.1:")) << recording.lines[0].toStdString();
    EXPECT_EQ(res.dataAs<QString>(), QString("via proxy"));
}

// The first client built takes the slot and empties it. Each request here has its own timeout and
// so its own client: the first goes through the proxy, the second straight to the server, which
// gives one line and one request.
TEST_F(NetworkTest, TheTestProxySlotServesOneClientOnly) {
    RecordingProxy recording;
    ProxyHttpOverrides::setTestProxy(recording.hostPort());
    run(CommonRequest("book", "typeList").post({.timeOutInSec = 5}));
    EXPECT_FALSE(ProxyHttpOverrides::testProxy().has_value());
    run(CommonRequest("book", "typeList").post({.timeOutInSec = 5}));
    EXPECT_EQ(recording.lines.size(), 1);
    EXPECT_EQ(server->requests().size(), 1u);
}

// Plain http is accepted for loopback hosts, including the IPv6 form, while other hosts need
// https. Loopback does not excuse another scheme, as the ftp case shows.
TEST_F(NetworkTest, AHostThatIsNotHttpsIsRefusedBeforeAnythingIsSent) {
    RequestEnvironment::instance().apiHost = [] { return QString("http://api.example.com/"); };
    SharedHttpClient::drop();
    APIResult r = run(CommonRequest("book", "typeList").post());
    EXPECT_EQ(r.ec, -1);
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(isAllowedApiHost("ftp://127.0.0.1/"));
    EXPECT_TRUE(isAllowedApiHost("https://api.example.com/"));
    EXPECT_TRUE(isAllowedApiHost("http://localhost:8080/"));
    EXPECT_TRUE(isAllowedApiHost("http://[::1]:8080/"));
}

TEST_F(NetworkTest, ProxyOrHostChangesInTheCoreDropTheSharedClient) {
    // Links the core settings to the request layer; through this port a changed proxy reaches the
    // shared client.
    ports::install(&requestLayerClient());
    testenv::ScopedDataDir dir;
    ServerHostConfig::resetForTest();
    SharedHttpClient::get();
    // Read after the first get(), so the count grows by the rebuild alone.
    const int before = SharedHttpClient::buildCount();
    ServerHostConfig::setServerProxy(QString("127.0.0.1:9"));
    SharedHttpClient::get();
    EXPECT_EQ(SharedHttpClient::buildCount(), before + 1);
    ServerHostConfig::setServerProxy(std::nullopt);
    ServerHostConfig::resetForTest();
}

// A double is sent in plain digits or not at all. 1e64 would need 65 digits before the point and
// 1e-300 some 300 places after it, so formatDouble returns a null string and the request ends with
// ec -1.
TEST_F(NetworkTest, ADoubleWithoutAPlainFormFailsTheRequestUnsent) {
    EXPECT_TRUE(ParamValue::formatDouble(1e64).isNull());
    EXPECT_TRUE(ParamValue::formatDouble(1e-300).isNull());
    const QString justFits = ParamValue::formatDouble(1e63); // 64 digits and ".0"
    EXPECT_EQ(justFits.size(), 66);
    EXPECT_TRUE(justFits.startsWith("1000000000000000") && justFits.endsWith(".0"));
    for (double v : {1e64, 1e-300, 1.7976931348623157e308}) {
        SCOPED_TRACE(v);
        // Cleared in each round, so the check below speaks for this value alone.
        server->clearRequests();
        APIResult r = run(CommonRequest("book", "typeList").param("v", v).post());
        EXPECT_EQ(r.ec, -1);
        EXPECT_TRUE(server->requests().empty());
    }
}
