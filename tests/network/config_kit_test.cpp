/*
 * Tests how ConfigKit fetches a remote configuration document, which address it tries next and
 * what it keeps from the answer. The fixture gives a test its own data folder, a clock fixed at
 * 2000 seconds and one built-in address, "a", on the loopback server. A test seeds stored keys and
 * served documents, calls pull(), then compares the names asked for with the keys left behind.
 * pull() builds a new ConfigKit for each call, so whatever one pull hands to the next has to live
 * outside that object.
 */
#include "network_fixture.h"

#include "configkit/config_kit.h"
#include "core/server_host_config.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/device_info_compat.h"
#include "utils/kv.h"

#include <QtCore/QStringList>

#include <limits>

namespace config_kit_test_impl {

using Json = nlohmann::ordered_json;

// A document that applies cleanly.
Json plainDoc() { return Json{{"resHost", "https://res.example.com/"}}; }

// The window of 1000 to 3000 is in seconds and lies around the fixture's fixed time of 2000
// seconds, so a notice built here is in time unless the test moves the clock.
Json notice(const std::string& id, int maxShowCount = 1) {
    return Json{{"noticeId", id},    {"title", "Maintenance"}, {"content", "Tonight"},
                {"startTime", 1000}, {"endTime", 3000},        {"maxShowCount", maxShowCount}};
}

} // namespace config_kit_test_impl

using namespace config_kit_test_impl;

// The stand-in serves documents at "<name>/zv.json"; the built-in address is "a".
class ConfigKitTest : public NetworkTest {
protected:
    // The base goes first because url("a") needs the running server. KV is closed after the data
    // folder is switched, so that a store left open on an earlier folder is not carried into this
    // test.
    void SetUp() override {
        NetworkTest::SetUp();
        data = std::make_unique<testenv::ScopedDataDir>();
        KV::closeForTest();
        ServerHostConfig::resetForTest();
        DeviceInfoCompat::instance().init();
        AppConfig::overlayForTest({{"hopsa", {{"urls", Json::array({url("a").toStdString()})}}}});
        // The clock takes milliseconds while the notice bounds are seconds, hence the factor 1000.
        Clock::setFixedMs(2000 * 1000LL);
    }
    // The store is closed before data.reset() lets go of its folder, and the base comes last
    // because it destroys the server.
    void TearDown() override {
        Clock::reset();
        AppConfig::reload();
        ServerHostConfig::resetForTest();
        KV::closeForTest();
        data.reset();
        NetworkTest::TearDown();
    }

    // The name is appended without a separator, which relies on baseUrl() ending in a slash.
    QString url(const std::string& name) const { return QString::fromStdString(server->baseUrl() + name + "/zv.json"); }
    void serve(const std::string& name, const Json& doc) { server->setConfigDocument(name + "/zv.json", doc); }
    void storeBackups(const QStringList& names) {
        Json list = Json::array();
        for (const QString& n : names)
            list.push_back(n.startsWith("http") ? n.toStdString() : url(n.toStdString()).toStdString());
        KV::saveSysString("configkit_all_urls", QString::fromStdString(list.dump()));
    }
    // The names of the documents asked for, in order.
    QStringList tried() const {
        QStringList out;
        for (const auto& r : server->requests()) {
            const QString path = QString::fromStdString(r.path);
            // The suffix check leaves out unrelated requests. Section 0 turns "b/zv.json" into "b"
            // because the recorded path has no leading slash; with one, the section would be
            // empty.
            if (path.endsWith("/zv.json")) out << path.section('/', 0, 0);
        }
        return out;
    }
    std::optional<ConfigKitData> pull() {
        ConfigKit kit;
        return QCoro::waitFor(kit.pull());
    }

    std::unique_ptr<testenv::ScopedDataDir> data;
};

// No document is served here, so each fetch fails and the walk runs to its end. With a, b, c
// stored and b current, it goes b, c and wraps to a. An unlisted d is tried first and then only a
// and b follow, which keeps the tries at the list's length of three. An empty list still gives the
// current address one try.
TEST_F(ConfigKitTest, FallBackWalksTheBackupListFromTheCurrentAddress) {
    struct Case {
        QStringList list;
        const char* current;
        QStringList expected;
    } cases[] = {
        {{"a", "b", "c"}, "b", {"b", "c", "a"}},
        {{"a", "b", "c"}, "d", {"d", "a", "b"}},
        {{"a"}, "a", {"a"}},
        {{}, "b", {"b"}},
    };
    for (const Case& c : cases) {
        // The server goes on recording across cases, so without this the second case would also
        // see the first one's names.
        server->clearRequests();
        storeBackups(c.list);
        KV::saveSysString("configkit_cur_url4", url(c.current));
        EXPECT_FALSE(pull());
        EXPECT_EQ(tried(), c.expected) << c.current;
    }
}

TEST_F(ConfigKitTest, ADocumentFromABackupBecomesTheStartAddress) {
    // No current address is stored yet, so the walk starts at the built-in "a", which serves
    // nothing.
    storeBackups({"a", "b", "c"});
    serve("b", Json::object()); // an empty object passes on
    serve("c", plainDoc());
    ASSERT_TRUE(pull());
    EXPECT_EQ(tried(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(KV::getSysString("configkit_cur_url4"), url("c"));
    EXPECT_EQ(ServerHostConfig::getResHost(), "https://res.example.com/");

    // With the log cleared, the single "c" below proves that the second pull starts at the stored
    // address and does not go through a and b again.
    server->clearRequests();
    ASSERT_TRUE(pull());
    EXPECT_EQ(tried(), QStringList({"c"}));
}

TEST_F(ConfigKitTest, AddressesThatAreNotAllowedAreNeitherFetchedNorStored) {
    // A plain-http backup elsewhere than loopback is passed over.
    storeBackups({"a", "http://example.com/zv.json", "b", "c"});
    // The capture has to exist before the pull, or the line naming the refused address would be
    // missed.
    testenv::LogCapture log;
    EXPECT_FALSE(pull());
    EXPECT_EQ(tried(), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(log.contains("http://example.com/zv.json"));

    // A refused current address is skipped without a request.
    server->clearRequests();
    // The refused address is not in the backup list either, so the walk falls back to the list
    // from its start.
    KV::saveSysString("configkit_cur_url4", QString("http://example.com/zv.json"));
    EXPECT_FALSE(pull());
    EXPECT_EQ(tried(), QStringList({"a", "b", "c"}));

    // A document's refused backups are left out of the stored list.
    KV::removeSys("configkit_cur_url4");
    Json doc = plainDoc();
    // Only the first entry survives. The second is plain http to another host, and the third is on
    // loopback but uses ftp, so host and scheme both count.
    doc["hopsaUrls"] = Json::array({url("b").toStdString(), "http://example.com/zv.json", "ftp://127.0.0.1/zv.json"});
    serve("a", doc);
    ASSERT_TRUE(pull());
    EXPECT_EQ(KV::getSysString("configkit_all_urls"),
              QString::fromStdString(Json::array({url("b").toStdString()}).dump()));
}

// The interval is in milliseconds: 86400000 is 24 hours. A gated pull and a failed pull both
// return nothing, so the test tells them apart by the number of requests.
TEST_F(ConfigKitTest, ThePollIntervalGatesLaterPulls) {
    Json doc = plainDoc();
    doc["hopsaInterval"] = 86400000;
    serve("a", doc);
    ASSERT_TRUE(pull());
    EXPECT_EQ(KV::getSysInt("configkit_request_interval"), 86400000);
    // Gated: the count stays at one because no request goes out.
    EXPECT_FALSE(pull());
    EXPECT_EQ(tried().size(), 1);

    // After the interval a failed pull leaves the gate open.
    Clock::advanceMs(86400001);
    server->failNext({.path = "a/zv.json", .status = 500});
    EXPECT_FALSE(pull());
    ASSERT_TRUE(pull());
    // One request from the first pull, one that got the 500 and one that succeeded. No backups are
    // stored, so the failed pull has no second address to try.
    EXPECT_EQ(tried().size(), 3);

    // Without "hopsaInterval" the interval becomes -1 and every call fetches.
    serve("a", plainDoc());
    // The gate set by the last good pull still holds, and it must run out before the document
    // without an interval can be read.
    Clock::advanceMs(86400001);
    ASSERT_TRUE(pull());
    EXPECT_EQ(KV::getSysInt("configkit_request_interval"), -1);
    // The clock has not moved since the previous pull, so this fetch is possible only because -1
    // sets no gate.
    ASSERT_TRUE(pull());
    EXPECT_EQ(tried().size(), 5);
}

// The key checks also protect the later cases. Had one body recorded a gate, the next pull would
// return nothing without fetching, and its expectation would hold for the wrong reason.
TEST_F(ConfigKitTest, AMalformedDocumentFailsThePullAndRecordsNoGate) {
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"interval as text", R"({"hopsaInterval":"x"})"},
        {"null start time",
         R"({"windows":{"notice":{"noticeId":"n","title":"t","content":"c","startTime":null,"endTime":5}}})"},
        {"hosts not a list", R"({"apiHost":"https://api.example.com/"})"},
        {"windows not an object", R"({"windows":[]})"},
        {"not an object", "[1,2]"},
        {"not JSON", "<html>"},
    };
    for (const Case& c : cases) {
        server->failNext({.path = "a/zv.json", .rawBody = c.body});
        EXPECT_FALSE(pull()) << c.what;
        EXPECT_FALSE(KV::containsKey("configkit_upgrade_time")) << c.what;
        EXPECT_FALSE(KV::containsKey("configkit_request_interval")) << c.what;
    }
}

TEST_F(ConfigKitTest, HostileDocumentsAreRefusedOrBounded) {
    // The brackets are balanced and the surrounding record is well formed, so the depth of 200,000
    // is what gets the document refused.
    const std::string deep = R"({"windows":{"version":{"versionName":"9","versionCode":99999,)"
                             R"("downloadUrl":"https://d.example.com","changeLogs":[)" +
                             std::string(200'000, '[') + std::string(200'000, ']') + "]}}}";
    // Three pulls in a row show that a refusal leaves nothing behind that lets the same document
    // through on a later start.
    for (int start = 0; start < 3; ++start) {
        server->failNext({.path = "a/zv.json", .rawBody = deep});
        EXPECT_FALSE(pull()) << "a deeply nested document is refused, start " << start;
    }

    Json doc = plainDoc();
    // The largest 64-bit value has to come out as kMaxIntervalMs instead of being stored as it is.
    doc["hopsaInterval"] = std::numeric_limits<qint64>::max();
    Json urls = Json::array();
    // The names run from b0 to b299999, so finding b0 at index 0 below shows that the front of the
    // list is what the cut keeps.
    for (int i = 0; i < 300'000; ++i)
        urls.push_back(url(std::to_string(i).insert(0, 1, 'b')).toStdString());
    doc["hopsaUrls"] = std::move(urls);
    serve("a", doc);
    auto got = pull();
    ASSERT_TRUE(got);
    EXPECT_EQ(KV::getSysInt("configkit_request_interval"), ConfigKitData::kMaxIntervalMs);
    // A missing key is read as an empty list, which fails the size check below instead of throwing
    // in parse.
    const Json kept = Json::parse(KV::getSysString("configkit_all_urls").value_or("[]").toStdString());
    ASSERT_EQ(kept.size(), size_t(ConfigKitData::kMaxBackupUrls));
    EXPECT_EQ(kept[0], url("b0").toStdString());

    // These values go through fromJson directly, so no poll gate can get in the way. -5 and 0 are
    // raised to the minimum, so neither ends as the -1 that a missing field gives, while one day
    // is in range and passes unchanged.
    for (const auto& [given, taken] : {std::pair<qint64, qint64>{-5, ConfigKitData::kMinIntervalMs},
                                       {0, ConfigKitData::kMinIntervalMs},
                                       {86400000, 86400000},
                                       {std::numeric_limits<qint64>::min(), ConfigKitData::kMinIntervalMs}}) {
        Json d = plainDoc();
        d["hopsaInterval"] = given;
        auto r = ConfigKitData::fromJson(d);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->hopsaInterval, taken) << given;
    }
}

// The document carries no interval, so each pull fetches. With a maximum of 1, the first pull
// delivers the notice and raises its counter to 1; the second finds the counter at the maximum and
// drops the notice, yet still returns the rest of the data.
TEST_F(ConfigKitTest, TheNoticeIsDeliveredUpToItsShowCount) {
    Json doc = plainDoc();
    doc["windows"]["notice"] = notice("n1");
    serve("a", doc);
    auto first = pull();
    ASSERT_TRUE(first && first->notice);
    EXPECT_EQ(first->notice->noticeId, "n1");
    EXPECT_EQ(KV::getSysInt("configkit_notice_count_n1"), 1);
    auto second = pull();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->notice);
    EXPECT_EQ(KV::getSysInt("configkit_notice_count_n1"), 1);

    // Outside its time the notice is dropped and not counted.
    for (qint64 seconds : {999LL, 3001LL}) {
        Clock::setFixedMs(seconds * 1000);
        doc["windows"]["notice"] = notice("n2", 5);
        serve("a", doc);
        auto got = pull();
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->notice) << seconds;
        EXPECT_FALSE(KV::containsKey("configkit_notice_count_n2"));
    }
    // The bounds themselves are in.
    Clock::setFixedMs(3000 * 1000LL);
    // The server still holds the n2 document from the loop, now read at exactly its end time.
    auto atEnd = pull();
    ASSERT_TRUE(atEnd && atEnd->notice);
}

// The running build has code 1396, as the user agent test shows. Code 1400 is newer and stays,
// 1396 is merely equal and goes, and a maxVersionCode of 1395 shuts this build out. A record
// without an address or without change lines goes as well.
TEST_F(ConfigKitTest, TheVersionRecordStaysOnlyWhenThisBuildMayUpgrade) {
    struct Case {
        Json version;
        bool kept;
    } cases[] = {
        {{{"versionName", "4.3.7"},
          {"versionCode", 1400},
          {"changeLogs", {"a"}},
          {"downloadUrl", "https://d.example.com"}},
         true},
        {{{"versionName", "4.3.6"},
          {"versionCode", 1396},
          {"changeLogs", {"a"}},
          {"downloadUrl", "https://d.example.com"}},
         false},
        {{{"versionName", "4.3.7"},
          {"versionCode", 1400},
          {"changeLogs", {"a"}},
          {"downloadUrl", "https://d.example.com"},
          {"maxVersionCode", 1395}},
         false},
        {{{"versionName", "4.3.7"}, {"versionCode", 1400}, {"changeLogs", {"a"}}}, false}, // no address
        {{{"versionName", "4.3.7"}, {"versionCode", 1400}, {"downloadUrl", "https://d.example.com"}},
         false}, // no lines
    };
    for (const Case& c : cases) {
        Json doc = plainDoc();
        doc["windows"]["version"] = c.version;
        serve("a", doc);
        auto got = pull();
        // Dropping the version record does not fail the pull; the remaining data is still
        // delivered.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->version.has_value(), c.kept) << c.version.dump();
    }
}

// The window bounds are inclusive: a minimum of 100 takes 100 but not 99, and a maximum of 100
// takes 100 but not 101. A maximum of 0 or -1 sets no upper limit, as code 100 passes with both.
TEST_F(ConfigKitTest, RecordsReadTheirFieldsAndWindows) {
    struct Window {
        int code, min, max;
        bool in;
    } windows[] = {{100, 100, 0, true}, {100, 100, 99, false}, {100, -1, -1, true},
                   {99, 100, 0, false}, {100, 0, 100, true},   {101, -1, 100, false}};
    for (const Window& w : windows) {
        BaseConfigKitSubConfig sub{w.min, w.max};
        EXPECT_EQ(sub.inWindow(w.code), w.in) << w.code << " in " << w.min << ".." << w.max;
    }

    // Null for the name is read as empty text. Entries of changeLogs that are not text keep their
    // place as empty strings, so the list still has three lines.
    auto v = UpgradeVersionInfo::fromJson(Json::parse(R"({"versionName":null,"versionCode":1400,
        "changeLogs":["x", 2, {"k":1}],"downloadUrl":"https://d.example.com","marketUrls":{"other":"https://m"}})"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->versionName, "");
    EXPECT_EQ(v->changeLogs, QStringList({"x", "", ""})) << "only text entries give text";
    EXPECT_EQ(v->getDownloadUrl(), "https://d.example.com");
    // An entry under this market name takes precedence over downloadUrl; the "other" entry did
    // not.
    v->marketUrls->insert("vedave", "https://market.example.com");
    EXPECT_EQ(v->getDownloadUrl(), "https://market.example.com");

    // Text in place of a list gives no lines, and the missing address is accepted too, so reading
    // the record is more lenient than pull(), which drops such a version.
    auto lines = UpgradeVersionInfo::fromJson(
        Json::parse(R"({"versionName":"a","versionCode":2,"changeLogs":"text","marketUrls":{}})"));
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->changeLogs.isEmpty());

    EXPECT_FALSE(ConfigKitNotice::fromJson(Json::object()));
    // Null in an optional field counts as absent: maxShowCount falls back to 1 and gotoUrl stays
    // unset. The empty object above is refused because it lacks the required fields.
    auto n = ConfigKitNotice::fromJson(Json::parse(R"({"noticeId":"x","title":"t","content":"c","startTime":1,
        "endTime":2,"maxShowCount":null,"gotoUrl":null})"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->maxShowCount, 1);
    EXPECT_EQ(n->minVersionCode, -1);
    EXPECT_FALSE(n->gotoUrl);
    EXPECT_EQ(n->getShowCountKey(), "configkit_notice_count_x");
}

// The first entry of apiHost becomes the mainland host. The empty overseas list and the refused
// resHost do not fail the pull.
TEST_F(ConfigKitTest, TheRequestNamesTheClientAndItsHostsAreApplied) {
    Json doc = Json{{"apiHost", {"https://api.example.com/", "https://second.example.com/"}},
                    {"overseasHost", Json::array()},
                    {"resHost", "http://res.example.com/"}}; // plain http elsewhere: refused
    serve("a", doc);
    ASSERT_TRUE(pull());
    const auto req = server->lastRequest("a/zv.json");
    ASSERT_TRUE(req);
    const QString agent = QString::fromStdString(req->header("user-agent"));
    EXPECT_TRUE(agent.startsWith(QStringLiteral("Qt/") + qVersion())) << agent.toStdString();
    // Only the two ends of the agent are compared, so the device part between them may vary.
    EXPECT_TRUE(agent.endsWith(";Zelvo/4.3.6(1396);Platform/windows;")) << agent.toStdString();
    EXPECT_EQ(req->method, "GET");
    EXPECT_EQ(ServerHostConfig::mainland().getConfigHost(), "https://api.example.com/");
    EXPECT_NE(ServerHostConfig::getResHost(), "http://res.example.com/");

    // The installation's own document address.
    AppConfig::reload();
    EXPECT_TRUE(ConfigKit::builtInUrl().startsWith("https://")) << ConfigKit::builtInUrl().toStdString();
    EXPECT_TRUE(ConfigKit::builtInUrl().endsWith("/zv.json"));
}
