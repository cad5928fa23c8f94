/*
 * Checks the signing of requests at two levels. The first test compares whole signatures over
 * method, path, time stamp and parameters with fixed values; the second pins the canonical text of
 * the parameters, so a wrong key order or escape shows up as readable text and not just as a
 * different signature.
 */
#include "pellora_client/pellora_client.h"

#include <gtest/gtest.h>

namespace pellora_signing_test {

using Json = nlohmann::ordered_json;
// Fixed, because the time stamp is signed too: another value here, or another secret, changes all
// the expected signatures.
constexpr qint64 kTs = 1'765'000'000'000;
const QString kSecret = QStringLiteral("fedcba9876543210fedcba9876543210");

} // namespace pellora_signing_test

using namespace pellora_signing_test;

// Expected signatures computed apart from this code (Python's hmac over the texts shown).
TEST(PelloraSigning, SignsMethodPathTimeStampAndTheSortedParameters) {
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        Json params;
        const char* signature;
    };
    // The first two cases share one signature: for a GET, the order of the keys, numbers against
    // texts and a missing leading slash must make no difference.
    const std::vector<Case> cases = {
        {"first page of all feedback", "GET", "/api/v2/feedbacks", Json{{"page", 1}, {"size", 20}},
         "qL60nX5iwlO+/pnVQDBKBIACYInnXAjucLOgwjC4OoQ="},
        {"a path without its slash gets one", "GET", "api/v2/feedbacks", Json{{"size", "20"}, {"page", "1"}},
         "qL60nX5iwlO+/pnVQDBKBIACYInnXAjucLOgwjC4OoQ="},
        {"nothing to sign, as an upload", "POST", "/api/v2/upload/public", Json(),
         "s1oNi2IVaOpYJWl98IH1I3v7VxV20AxkT73g8Moig/s="},
        {"a body: sorted on top, nested order kept, text unescaped", "POST", "/api/v2/feedbacks",
         Json{{"type", "ADVICE"}, {"content", "a/b 中\x1f"}, {"clientInfo", Json{{"z", 1}, {"a", 2}}}},
         "MJi+6fD2iX309BRuut1AsUw8n05Ra3O8eiHL/hiejic="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PelloraClient::_generateSignature(kTs, QString::fromLatin1(c.method), QString::fromLatin1(c.path),
                                                    c.params, kSecret),
                  QString::fromLatin1(c.signature));
    }
}

TEST(PelloraSigning, CanonicalTextSortsTopKeysByUtf16AndWritesGetValuesAsTexts) {
    struct Case {
        const char* name;
        Json params;
        // When true, top values are written as texts, so page 0 becomes "0"; when false, numbers
        // stay numbers.
        bool asText;
        std::string expected;
    };
    // Only the top level is sorted: the nested {"b":1,"a":2} keeps its order. Parameters that are
    // not an object, such as a list, give the same {} as an empty one.
    const std::vector<Case> cases = {
        {"list query keys", Json{{"sort", "created_asc"}, {"size", 20}, {"page", 0}, {"keyword", "a b"}}, true,
         R"({"keyword":"a b","page":"0","size":"20","sort":"created_asc"})"},
        {"capitals before small letters", Json{{"a", 1}, {"B", 2}}, false, R"({"B":2,"a":1})"},
        // U+FF21 is above the surrogates in UTF-16 but below the emoji's first byte in UTF-8.
        {"code units, not bytes", Json{{"\xEF\xBC\xA1", 1}, {"\xF0\x9F\x98\x80", 2}}, false,
         "{\"\xF0\x9F\x98\x80\":2,\"\xEF\xBC\xA1\":1}"},
        {"empty", Json::object(), false, "{}"},
        {"not a map", Json::array({1}), false, "{}"},
        {"escapes", Json{{"t", "q\"b\\n\n\x01/"}}, false, R"({"t":"q\"b\\n\n\u0001/"})"},
        {"null, truth values, nested lists", Json{{"x", nullptr}, {"l", Json::array({true, Json{{"b", 1}, {"a", 2}}})}},
         false, R"({"l":[true,{"b":1,"a":2}],"x":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PelloraClient::canonicalJson(c.params, c.asText), c.expected);
    }
}
