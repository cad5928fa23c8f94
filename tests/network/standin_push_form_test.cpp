#include "network_fixture.h"

#include "bill_store.h"
#include "core/network/abs_request.h"
#include "standin_store.h"

// The push's "v" as a device may write it: the bill list is the JSON text of a string inside it,
// with any escapes JSON allows. The stand-in stores what that text stands for, or refuses it
// as a whole.
TEST_F(NetworkTest, APushListIsReadWhateverEscapesItsTextUses) {
    signIn();
    const struct {
        const char* name;
        std::string v;      // the form field, as sent
        long long ec;       // the answer's code
        const char* remark; // the remark stored for bill 7001 (null: no bill stored)
    } cases[] = {
        {"plain", R"({"bills":{"changelist":"[{\"id\":7001,\"remark\":\"tea\"}]"}})", 200, "tea"},
        {"quotes, backslash, slash and control escapes",
         R"({"bills":{"changelist":"[{\"id\":7001,\"remark\":\"a \\\"b\\\" c\\\\d\\/e\\tf\\nG\"}]"}})", 200,
         "a \"b\" c\\d/e\tf\nG"},
        {"escapes of the list's own text",
         R"({"bills":{"changelist":"[{\"id\":7001,\"remark\":\"caf\u00e9 \ud83d\ude00\"}]"}})", 200,
         "caf\xc3\xa9 \xf0\x9f\x98\x80"},
        {"space around the structure, escapes of the outer text and deletions first",
         R"( { "bills" : { "dellist" : [ ] , "changelist" : "[\n{\"id\":7001,\t\"remark\":\"x\/y\"}]" } } )", 200,
         "x/y"},
        {"the key's name inside a remark",
         R"({"bills":{"changelist":"[{\"id\":7001,\"remark\":\"\\\"changelist\\\":\\\"bills\\\"\"}]"},"note":"{\"bills\":1}"})",
         200, "\"changelist\":\"bills\""},
        {"a key spelt with an escape", R"({"bills":{"change\u006cist":"[{\"id\":7001,\"remark\":\"k\"}]"}})", 200, "k"},
        {"a list that is no JSON", R"({"bills":{"changelist":"[{\"id\":7001,"}})", 400, nullptr},
        {"a lone surrogate", R"({"bills":{"changelist":"[{\"id\":7001,\"remark\":\"\ud83d\"}]"}})", 400, nullptr},
        {"a list that is not a text", R"({"bills":{"changelist":[{"id":7001}]}})", 400, nullptr},
        {"a cut-off form", R"({"bills":{"changelist":"[{\"id\":7001}]"})", 400, nullptr},
    };
    long long next = 7100;
    for (const auto& c : cases) {
        // Each case its own bill: 7001 in the text stands for it.
        const std::string id = std::to_string(++next);
        std::string v = c.v;
        for (size_t at = v.find("7001"); at != std::string::npos; at = v.find("7001", at))
            v.replace(at, 4, id);
        const APIResult r =
            run(CommonRequest("bill", "syncall").param("v", QString::fromStdString(v)).userId(userId).post());
        EXPECT_EQ(r.ec, c.ec) << c.name;
        const std::optional<standin::StoredBill> stored = standin::findBill(server->store(), id);
        if (!c.remark) {
            EXPECT_TRUE(!stored || stored->deleted) << c.name;
            continue;
        }
        ASSERT_TRUE(stored && !stored->deleted) << c.name;
        EXPECT_EQ(stored->bill.value("remark", std::string()), c.remark) << c.name;
    }
}
