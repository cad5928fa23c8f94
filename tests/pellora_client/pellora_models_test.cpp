/*
 * Checks how feedback records are read from JSON and how the writers put them back. Both reading
 * tests start from one small readable record, let a case alter it and hand it to
 * Feedback::fromJson; the first table looks at the values that come out, the second at the exact
 * error text. The last test pins the written key order, the texts of the enums and the round trip
 * of the project configuration.
 */
#include "pellora_client/pellora_exception.h"
#include "pellora_client/pellora_models.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellora_models_test {

using Json = nlohmann::ordered_json;
using namespace pellora;

// Optional keys such as type, pinned, the counts, attachments and clientInfo are left out, so what
// the reader gives for them is its own default. One date has milliseconds and the other none, so
// both forms get parsed.
Json bare() {
    return Json{{"id", "f1"},
                {"content", "hello"},
                {"status", "RESOLVED"},
                {"author", Json{{"id", "u1"}}},
                {"createdAt", "2026-06-10T12:00:00.000Z"},
                {"updatedAt", "2026-06-10T12:30:00Z"}};
}

// Has no device keys, which the reader must accept; taking appType away makes it unreadable.
Json client() {
    return Json{{"appVersionCode", 100}, {"appVersionName", "1.0"}, {"appPackage", "p"}, {"appType", "LINUX"}};
}

// Gives the error's text, or a null string when the record was readable, so a case that expects an
// error fails at the comparison. An exception of another kind is not caught and fails the test by
// itself.
QString readFailure(const Json& j) {
    try {
        Feedback::fromJson(j);
    } catch (const PelloraReadError& e) {
        return e.toString();
    }
    return {};
}

} // namespace pellora_models_test

using namespace pellora_models_test;

TEST(PelloraModels, FeedbackReaderFillsDefaultsAndMapsUnknownTexts) {
    struct Case {
        const char* name;
        // Runs on the JSON before it is read; check then sees only the finished Feedback.
        std::function<void(Json&)> change;
        std::function<void(const Feedback&)> check;
    };
    const std::vector<Case> cases = {
        {"bare record", [](Json&) {},
         [](const Feedback& f) {
             EXPECT_EQ(f.status, FeedbackStatus::resolved);
             EXPECT_FALSE(f.type);
             EXPECT_FALSE(f.pinned);
             EXPECT_EQ(f.readCount, 0);
             EXPECT_TRUE(f.allowComment);
             EXPECT_FALSE(f.attachments) << "missing differs from empty";
             EXPECT_FALSE(f.clientInfo);
             // From 12:00:00.000 to 12:30:00 is 30 * 60 * 1000 = 1,800,000 ms.
             EXPECT_EQ(f.updatedAt.toMSecsSinceEpoch() - f.createdAt.toMSecsSinceEpoch(), 1'800'000);
         }},
        {"unknown status", [](Json& j) { j["status"] = "WAITING"; },
         [](const Feedback& f) { EXPECT_EQ(f.status, FeedbackStatus::pending); }},
        {"unknown type", [](Json& j) { j["type"] = "PRAISE"; },
         [](const Feedback& f) { EXPECT_EQ(f.type, FeedbackType::other); }},
        {"a fraction", [](Json& j) { j["readCount"] = 3.0; }, [](const Feedback& f) { EXPECT_EQ(f.readCount, 3); }},
        {"nulls are absent",
         [](Json& j) {
             // A null must act like a missing key: allowComment falls back to true, not to false,
             // and type stays without a value.
             j["allowComment"] = nullptr;
             j["type"] = nullptr;
         },
         [](const Feedback& f) {
             EXPECT_TRUE(f.allowComment);
             EXPECT_FALSE(f.type);
         }},
        {"empty attachments", [](Json& j) { j["attachments"] = Json::array(); },
         [](const Feedback& f) {
             // Stops the case here when there is no list, since the next line dereferences the
             // optional.
             ASSERT_TRUE(f.attachments);
             EXPECT_TRUE(f.attachments->isEmpty());
         }},
        {"marks count only at 1",
         [](Json& j) {
             // 2 is not zero and still does not count as set, so the marks cannot be read as plain
             // truth values.
             j["mark"] = Json{{"isAdmin", 2}, {"isAdminReply", 1}};
         },
         [](const Feedback& f) {
             ASSERT_TRUE(f.mark);
             EXPECT_FALSE(f.mark->adminSet());
             EXPECT_TRUE(f.mark->adminReplySet());
         }},
        {"client information", [](Json& j) { j["clientInfo"] = client(); },
         [](const Feedback& f) {
             ASSERT_TRUE(f.clientInfo);
             EXPECT_EQ(f.clientInfo->appType, "LINUX");
             EXPECT_FALSE(f.clientInfo->deviceModel);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no change leaks into the next one.
        Json j = bare();
        c.change(j);
        c.check(Feedback::fromJson(j));
    }
}

TEST(PelloraModels, AWrongValueMakesTheRecordAndItsListUnreadable) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        // The whole text, with the class and field that failed. A fault in a nested record names
        // the nested class, as in ClientInfo.appType, not Feedback.
        const char* text;
    };
    // A wrong kind and a wrong size are told apart: "3" is not a number, while 1e12 is one but
    // lies past the 2,147,483,647 of a 32-bit int.
    const std::vector<Case> cases = {
        {"no author", [](Json& j) { j.erase("author"); }, "FormatException: Feedback.author missing"},
        {"unknown file type",
         [](Json& j) {
             // Name and address are there, so only the type can be at fault. Unlike an unknown
             // feedback type, which reads as other, it has no fallback.
             j["attachments"] = Json::array({Json{{"fileName", "a"}, {"fileUrl", "u"}, {"fileType", "XYZ"}}});
         },
         "FormatException: Attachment.fileType is not a known file type"},
        {"client information without its type",
         [](Json& j) {
             Json c = client();
             c.erase("appType");
             j["clientInfo"] = c;
         },
         "FormatException: ClientInfo.appType missing"},
        {"a date that is none", [](Json& j) { j["createdAt"] = "yesterday"; },
         "FormatException: Feedback.createdAt is not an ISO 8601 date"},
        {"a count as text", [](Json& j) { j["commentCount"] = "3"; },
         "FormatException: Feedback.commentCount is not a number"},
        {"a count past int", [](Json& j) { j["likeCount"] = 1e12; },
         "FormatException: Feedback.likeCount is out of range"},
        {"pinned as a number", [](Json& j) { j["pinned"] = 1; },
         "FormatException: Feedback.pinned is not a truth value"},
        {"custom information as a list", [](Json& j) { j["customInfo"] = Json::array(); },
         "FormatException: Feedback.customInfo is not a map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json j = bare();
        c.change(j);
        EXPECT_EQ(readFailure(j), QString::fromUtf8(c.text));
        // The good record comes first and is still not returned: one unreadable entry fails the
        // list.
        EXPECT_THROW(Feedback::listFromJson(Json::array({bare(), j})), PelloraReadError) << "the whole page";
    }
}

TEST(PelloraModels, WritersKeepTheirKeyOrderWithNulls) {
    // The four device fields stay unset and must be written as null, not left out.
    ClientInfo c;
    c.appVersionCode = 7;
    c.appVersionName = "1.0";
    c.appPackage = "p";
    c.appType = "LINUX";
    EXPECT_EQ(c.toJson().dump(),
              R"({"appVersionCode":7,"appVersionName":"1.0","appPackage":"p","appType":"LINUX","deviceModel":null,)"
              R"("deviceBrand":null,"deviceSysVersion":null,"deviceSysVersionInt":null})");
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((Attachment{"a.png", "https://x/a.png", FileType::img}.toJson().dump()),
              R"({"fileName":"a.png","fileUrl":"https://x/a.png","fileType":"IMG"})");
    const ProjectConfig d = ProjectConfig::builtInDefault();
    EXPECT_EQ(ProjectConfig::fromJson(d.toJson()), d) << "the cache reads back";
    EXPECT_TRUE(d.toString().startsWith("ProjectConfig(feedbackPrompt: 请描述您的问题或建议..., commentPrompt: "));
    EXPECT_TRUE(d.toString().endsWith(", createdAt: null, updatedAt: null)"));
    // toString gives the enum's name for people to read, wireText the capital text that goes into
    // the JSON.
    EXPECT_EQ(toString(FeedbackStatus::inProgress), "FeedbackStatus.inProgress");
    EXPECT_EQ(wireText(FeedbackType::error), "ERROR");

    // Without parentId and replyCount the comment has no parent and counts zero replies.
    Json comment{{"id", "c1"}, {"content", "x"}, {"author", Json{{"id", "u"}}}, {"createdAt", "2026-06-10T12:00:00Z"}};
    const Comment cm = Comment::fromJson(comment);
    EXPECT_FALSE(cm.parentId);
    EXPECT_EQ(cm.replyCount, 0);
}
