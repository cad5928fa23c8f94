#include "network_fixture.h"

#include "core/network/api_request_helper.h"
#include "core/network/api_response.h"
#include "core/network/parser/abs_parser.h"

#include <QtCore/QVariantMap>

namespace envelope_test_impl {

// Reads an envelope body as the request layer would after a 2xx answer.
APIResult readBody(const char* body, CommonRequest request = CommonRequest("x", "y")) {
    // No request is sent here, so the names "x" and "y" are arbitrary; the request matters only
    // for its silent flag, its parser and its error hook.
    return api_response::_parseAPIResponse(QByteArray(body), request);
}

// Keeps the JSON it was handed as text, which lets a test see the part of the answer the reader
// selected. "none" stands for a null pointer, whereas a JSON null would be dumped as "null".
class CapturingParser : public IParser {
public:
    QVariant parseFromJson(const Json* data) override {
        seen = data ? QString::fromStdString(data->dump()) : QString("none");
        return seen;
    }
    QString seen;
};

} // namespace envelope_test_impl

using namespace envelope_test_impl;

// The text "1" reads as false, so the type counts and not just the look of the value. A missing
// field stays distinct from false, even when data itself is missing.
TEST_F(NetworkTest, HasmoreReadsOneAsTrueOtherValuesAsFalseAndAbsentAsNone) {
    struct Case {
        const char* body;
        std::optional<bool> hasmore;
    };
    const Case cases[] = {
        {R"({"ec":200,"data":{"hasmore":1}})", true},
        {R"({"ec":200,"data":{"hasmore":0}})", false},
        {R"({"ec":200,"data":{"hasmore":"1"}})", false},
        {R"({"ec":200,"data":{}})", std::nullopt},
        {R"({"ec":200})", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readBody(c.body).hasmore, c.hasmore) << c.body;
    }
}

// Both answers succeed and carry a message, so the silent flag alone decides that the second adds
// no toast.
TEST_F(NetworkTest, SuccessMessageShowsOnlyForNormalRequests) {
    readBody(R"({"ec":200,"em":"Saved","data":{}})");
    CommonRequest silent("x", "y");
    silent.silent = true;
    readBody(R"({"ec":200,"em":"Saved quietly","data":{}})", silent);
    EXPECT_EQ(toasts, QStringList{"Saved"});
}

TEST_F(NetworkTest, ParserDataKeySelectsTheNestedObjectWhenPresent) {
    auto parser = std::make_shared<CapturingParser>();
    // The first body has data.user, so the parser gets that object and not the token beside it.
    // The second has no "user", so the parser gets the whole of data.
    parser->dataKey = "user";
    CommonRequest r("account", "login");
    r.parser = parser;
    readBody(R"({"ec":200,"data":{"user":{"id":"u1"},"token":"t"}})", r);
    EXPECT_EQ(parser->seen, R"({"id":"u1"})");
    readBody(R"({"ec":200,"data":{"id":"u2"}})", r);
    EXPECT_EQ(parser->seen, R"({"id":"u2"})");
}

TEST_F(NetworkTest, Nested40005SignsOutAndShowsItsMessageEvenWhenSilent) {
    signIn();
    CommonRequest r("book", "list");
    r.silent = true;
    // With code 8888 the message is itself JSON text, hence the escaped quotes. The inner 40005
    // triggers the sign-out and supplies the toast, while the result keeps the outer 8888.
    APIResult res = readBody(R"({"ec":8888,"em":"{\"code\":40005,\"msg\":\"Signed in elsewhere\"}"})", r);
    EXPECT_EQ(res.ec, 8888);
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(toasts, QStringList{"Signed in elsewhere"});
    EXPECT_TRUE(res.data.toMap().isEmpty());
}

TEST_F(NetworkTest, AHookForTheNestedCodeTakesOverTheAnswer) {
    QString got;
    CommonRequest r("book", "list");
    // The hook is matched against the inner code and receives the inner message. Once it has
    // matched, the usual sign-out and toast do not happen.
    r.onRequestError = api_request_helper::buildOnRequestErrorWithExtraMsg(40005, [&](const QString& m) { got = m; });
    readBody(R"({"ec":8888,"em":"{\"code\":40005,\"msg\":\"Signed in elsewhere\"}"})", r);
    EXPECT_EQ(got, "Signed in elsewhere");
    EXPECT_EQ(signOuts, 0);
    EXPECT_TRUE(toasts.isEmpty());

    // A hook for another code leaves the envelope's own handling in place.
    CommonRequest other("book", "list");
    // 8001 does not match the inner 40005, so the user is signed out as if there were no hook.
    other.onRequestError = api_request_helper::buildOnRequestErrorWithExtraMsg(8001, [&](const QString&) {});
    readBody(R"({"ec":8888,"em":"{\"code\":40005,\"msg\":\"bye\"}"})", other);
    EXPECT_EQ(signOuts, 1);
}

// Three failures give two toasts: the empty message is replaced by the retry text, the filled one
// is shown as sent, and the silent request shows nothing.
TEST_F(NetworkTest, FailureCodesShowTheServerMessageOrTheRetryText) {
    APIResult r = readBody(R"({"ec":500,"em":""})");
    EXPECT_EQ(r.ec, 500);
    readBody(R"({"ec":30001,"em":"No such book"})");
    CommonRequest silent("x", "y");
    silent.silent = true;
    readBody(R"({"ec":500,"em":"hidden"})", silent);
    EXPECT_EQ(toasts, (QStringList{"Request failed, please try again later", "No such book"}));
}

TEST_F(NetworkTest, UnreadableAnswersAreFormatFailures) {
    // In turn: no JSON at all, JSON that is not an object, an object without a code, and code 8888
    // whose message is not JSON.
    const char* bodies[] = {"not json", "[1,2]", R"({"em":"no code"})", R"({"ec":8888,"em":"plain words"})"};
    for (const char* b : bodies) {
        // Cleared for each body so that the size check below means exactly one toast per answer.
        toasts.clear();
        APIResult r = readBody(b);
        EXPECT_EQ(r.ec, -1) << b;
        ASSERT_EQ(toasts.size(), 1) << b;
        EXPECT_TRUE(toasts[0].startsWith("Request failed: ")) << b;
    }
}

TEST_F(NetworkTest, ARequiredRecordThatCannotBeReadEndsAsAFormatFailure) {
    class Strict : public IParser {
    public:
        // The reader catches this, turns the successful 200 into -1 and puts the exception's text
        // into the toast.
        QVariant parseFromJson(const Json*) override { throw ParseError("no book under v"); }
    };
    CommonRequest r("book", "submit");
    r.parser = std::make_shared<Strict>();
    APIResult res = readBody(R"({"ec":200,"data":{}})", r);
    EXPECT_EQ(res.ec, -1);
    EXPECT_EQ(toasts, QStringList{"Request failed: no book under v"});
}

TEST(GenericParsers, ReadValuesAndLists) {
    using Json = nlohmann::ordered_json;
    const Json empty = Json::object();
    // Nothing to read gives a different result per parser: 0 for an integer, no value for text and
    // an empty list for a list.
    EXPECT_EQ(IntValueParser().parse(&empty), 0);
    EXPECT_EQ(StringValueParser().parse(&empty), std::nullopt);
    // 4.0 is whole and becomes 4, while the text and the null are skipped without failing the
    // list.
    const Json ints = Json::parse(R"({"list":[3,4.0,"x",null]})");
    EXPECT_EQ(IntListParser().parse(&ints), (QList<qint64>{3, 4}));
    const Json strs = Json::parse(R"({"list":["a",1,"b"]})");
    EXPECT_EQ(StringListParser().parse(&strs), (QStringList{"a", "b"}));
    EXPECT_EQ(StringListParser().parse(&empty), QStringList{});
    const Json v = Json::parse(R"({"v":"code1234"})");
    EXPECT_EQ(StringValueParser().parse(&v), QString("code1234"));
}

TEST_F(NetworkTest, TransportFailuresGiveMinusOne) {
    // The toast ends with the HTTP status, so this failure can be told from one in the body of an
    // answered request.
    server->failNext({.path = "book/typeList", .status = 500});
    APIResult r = run(CommonRequest("book", "typeList").post());
    EXPECT_EQ(r.ec, -1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith("Request failed: (type=")) << toasts[0].toStdString();
    EXPECT_TRUE(toasts[0].endsWith("HTTP=500"));

    toasts.clear();
    // This time the request is answered, but the body is not JSON; it ends as -1 with one toast
    // too.
    server->failNext({.path = "book/typeList", .rawBody = std::string("<html>")});
    r = run(CommonRequest("book", "typeList").post());
    EXPECT_EQ(r.ec, -1);
    EXPECT_EQ(toasts.size(), 1);

    // Nobody listening: a connection failure, shown unless silent.
    toasts.clear();
    // The port is read before the stop so that the new apiHost points at an address where nothing
    // listens any more.
    const int port = server->port();
    server->stop();
    RequestEnvironment::instance().apiHost = [port] { return QString("http://127.0.0.1:%1/").arg(port); };
    // Dropping the shared client makes the next request start without connections kept from the
    // stopped server.
    SharedHttpClient::drop();
    CommonRequest silent("book", "typeList");
    silent.silent = true;
    r = run(silent.post());
    EXPECT_EQ(r.ec, -1);
    EXPECT_TRUE(toasts.isEmpty());
    r = run(CommonRequest("book", "typeList").post());
    EXPECT_EQ(toasts, QStringList{"Request failed. Please check your internet connection."});
}

TEST_F(NetworkTest, ATimeoutIsNotReportedDuringAPeakPeriod) {
    // The delay of 2500 ms outlasts the timeout of one second, and times = 2 covers both requests
    // below.
    server->failNext({.path = "book/typeList", .delayMs = 2500, .times = 2});
    bool peak = true;
    // The hook reads peak by reference, so setting it to false later changes how the second
    // timeout is reported.
    RequestEnvironment::instance().inPeakPeriod = [&] { return peak; };
    APIResult r = run(CommonRequest("book", "typeList").post({.timeOutInSec = 1}));
    EXPECT_EQ(r.ec, -1);
    EXPECT_TRUE(toasts.isEmpty());
    peak = false;
    r = run(CommonRequest("book", "typeList").post({.timeOutInSec = 1}));
    EXPECT_EQ(r.ec, -1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith("Request failed: Connection timed out(type=")) << toasts[0].toStdString();
}

TEST_F(NetworkTest, OnlyAWholeCodeInRangeIsRead) {
    struct Case {
        const char* body;
        int ec;
    };
    // 4294967496 is 2^32 + 200, so cutting it to 32 bits would leave 200 and look like success.
    // 200.0 is whole and accepted. -2147483649 is one below the smallest 32-bit integer.
    const Case cases[] = {
        {R"({"ec":200,"data":{}})", 200},
        {R"({"ec":200.0,"data":{}})", 200},
        {R"({"ec":4294967496,"data":{}})", -1}, // wrapped to 200 before
        {R"({"ec":200.7,"data":{}})", -1},      // truncated to 200 before
        {R"({"ec":1e300,"data":{}})", -1},
        {R"({"ec":-1e300,"data":{}})", -1},
        {R"({"ec":18446744073709551615,"data":{}})", -1},
        {R"({"ec":-2147483649,"data":{}})", -1},
        {R"({"ec":500,"em":"no"})", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(readBody(c.body).ec, c.ec);
    }
}

TEST_F(NetworkTest, DeeplyNestedAnswersAreRefusedWithALogLine) {
    std::string body = R"({"ec":200,"data":{"v":)";
    // The brackets are balanced, so the nesting depth is the only thing wrong with this body.
    body += std::string(100'000, '[') + std::string(100'000, ']') + "}}";
    testenv::LogCapture log;
    const APIResult r = api_response::_parseAPIResponse(QByteArray::fromStdString(body), CommonRequest("x", "y"));
    EXPECT_EQ(r.ec, -1);
    EXPECT_TRUE(log.contains("server answer refused: JSON nested deeper"));

    // The nested message of code 8888 goes through the same door.
    std::string em = std::string(100'000, '{') + std::string(100'000, '}');
    // dump() escapes em as a plain string, so the envelope itself stays shallow and the nesting is
    // met only when the message is parsed.
    nlohmann::ordered_json env{{"ec", 8888}, {"em", em}};
    EXPECT_EQ(api_response::_parseAPIResponse(QByteArray::fromStdString(env.dump()), CommonRequest("x", "y")).ec, -1);
    EXPECT_EQ(signOuts, 0);
}

TEST_F(NetworkTest, IntegerParsersRefuseValuesOutOfRange) {
    struct Case {
        const char* body;
        int ec;
        std::optional<qint64> value;
    };
    // A fraction is cut here, 12.9 to 12, unlike in the code field, where 200.7 is refused. The
    // smallest 64-bit value still fits, but 9.3e18 is above the largest, about 9.22e18, and turns
    // the whole answer into -1.
    const Case cases[] = {
        {R"({"ec":200,"data":{"v":12}})", 200, 12},
        {R"({"ec":200,"data":{"v":12.9}})", 200, 12},
        {R"({"ec":200,"data":{"v":-9223372036854775808}})", 200, std::numeric_limits<qint64>::min()},
        {R"({"ec":200,"data":{"v":1e300}})", -1, std::nullopt},
        {R"({"ec":200,"data":{"v":9.3e18}})", -1, std::nullopt},
        {R"({"ec":200,"data":{"v":18446744073709551615}})", -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CommonRequest r("x", "y");
        r.parser = std::make_shared<IntValueParser>();
        const APIResult got = readBody(c.body, r);
        EXPECT_EQ(got.ec, c.ec);
        if (c.value) {
            EXPECT_EQ(got.data.value<qint64>(), *c.value);
        }
    }
    IntListParser list;
    const auto items = nlohmann::ordered_json::parse(R"([1, 2.5, 1e300, -1e300, 18446744073709551615, "x", 3])");
    QList<qint64> kept;
    for (const auto& item : items) {
        // In a list an unusable item is left out and the others stay: 2.5 becomes 2, while the
        // text and the three values out of range give nothing.
        if (auto v = list.parseItem(item)) kept << *v;
    }
    EXPECT_EQ(kept, (QList<qint64>{1, 2, 3}));
}
