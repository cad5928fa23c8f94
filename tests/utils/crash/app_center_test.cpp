/*
 * Checks the records that the App Center uploader sends, as the fixture's server receives them:
 * field order, contents, headers and the reaction to refusals. Most tests wait for the upload
 * coroutine and then read what the server recorded. The last one goes through the failure log
 * port, which gives the caller nothing to wait for, so it polls the server instead.
 */
#include "crash_fixture.h"

#include "bean/user.h"
#include "core/crash/appcenter/app_center_log.h"
#include "core/global/configs.h"

#include <QtCore/QRegularExpression>

namespace app_center_test_impl {

// Accepts a version 4 UUID in lower case without braces; the anchors make sure nothing surrounds
// it.
const QRegularExpression kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$");

} // namespace app_center_test_impl

using app_center_test_impl::kUuid;

TEST_F(CrashTest, AppCenterRecordsCarryTheirFieldsInOrder) {
    Configs::init();
    QCoro::waitFor(AppCenterErrorUploader::onReport("PushUnSyncBill:timeout"));
    // A second record is needed to tell the values made per record (id) from those kept for the
    // whole run (appLaunchTimestamp).
    QCoro::waitFor(AppCenterErrorUploader::onReport("PushUnSyncBill:again"));
    const auto logs = server->appCenterLogs();
    ASSERT_EQ(logs.size(), 2u);
    std::vector<std::string> keys;
    for (const auto& [k, v] : logs[0].items())
        keys.push_back(k);
    // Comparing vectors checks the order too, so a field that is added, dropped or moved fails
    // here.
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "timestamp", "appLaunchTimestamp", "id", "processId",
                                              "processName", "userId", "fatal", "device", "exception"}));
    EXPECT_EQ(logs[0]["type"], "managedError");
    EXPECT_EQ(logs[0]["userId"], ""); // signed out
    EXPECT_EQ(logs[0]["fatal"], true);
    EXPECT_EQ(logs[0]["exception"]["type"], "PushUnSyncBill:timeout");
    EXPECT_EQ(logs[0]["device"]["sdkName"], "appcenter.custom");
    EXPECT_EQ(logs[0]["device"]["osApiLevel"], 0);
    // The form is like "2024-03-05 07:08:09.012Z": a space instead of the T of ISO 8601, and
    // exactly three digits of milliseconds.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}Z$)")
                    .match(QString::fromStdString(logs[0]["timestamp"].get<std::string>()))
                    .hasMatch());
    EXPECT_NE(logs[0]["id"], logs[1]["id"]);
    EXPECT_EQ(logs[0]["appLaunchTimestamp"], logs[1]["appLaunchTimestamp"]);

    const auto req = server->lastRequest("logs");
    ASSERT_TRUE(req);
    EXPECT_EQ(req->query.at("Api-Version"), "1.0.0");
    EXPECT_EQ(req->header("app-secret"), kSecret);
    EXPECT_TRUE(kUuid.match(QString::fromStdString(req->header("install-id"))).hasMatch());
}

TEST_F(CrashTest, AppCenterInstallIdSurvivesARestartAndUserIdFollowsTheSession) {
    const QString first = AppCenterErrorUploader::_getInstallID();
    EXPECT_TRUE(kUuid.match(first).hasMatch());
    // Dropping the uploader's state and closing the store leaves only what was saved in the data
    // folder, so the second call has to read the id back.
    AppCenterErrorUploader::resetForTest();
    KV::closeForTest();
    EXPECT_EQ(AppCenterErrorUploader::_getInstallID(), first);

    auto user = std::make_shared<User>();
    user->id = "u42";
    AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
    EXPECT_EQ(AppCenterErrorUploader::newLog().userId, "u42");
}

TEST_F(CrashTest, AppCenterRefusalsGiveFalse) {
    // Only the server's side changes. The uploader still sends the fixture's secret, which gives a
    // 401 and no stored record.
    server->setAppCenterSecret("11111111-2222-4333-8444-555555555555");
    EXPECT_FALSE(QCoro::waitFor(AppCenterErrorUploader::_doUpload(AppCenterErrorUploader::newLog())));
    EXPECT_TRUE(server->appCenterLogs().empty());
    EXPECT_EQ(server->lastRequest("logs")->status, 401);

    // Success takes both a status of 200 and a JSON body that says so. The bare word Success is
    // not JSON and must count as a refusal rather than throw.
    struct Case {
        int status;
        const char* body;
        bool ok;
    } cases[] = {{200, R"({"status":"Success"})", true},
                 {200, R"({"status":"Failure"})", false},
                 {200, "Success", false},
                 {500, R"({"status":"Success"})", false}};
    for (const auto& c : cases)
        EXPECT_EQ(AppCenterUploadHttp::parseResponse(c.status, c.body), c.ok) << c.body;
}

TEST_F(CrashTest, AppCenterIsTheFailureLogOfTheRegistry) {
    ports::install<ports::FailureLog>(&AppCenterErrorUploader::failureLog());
    ports::reportFailure("PushUnSyncBill:disk I/O error");
    ASSERT_TRUE(testenv::waitUntil([&] { return server->appCenterLogs().size() == 1; }));
    EXPECT_EQ(server->appCenterLogs()[0]["exception"]["type"], "PushUnSyncBill:disk I/O error");
    // A refused upload stays with App Center: the caller is not disturbed.
    server->setAppCenterSecret("11111111-2222-4333-8444-555555555555");
    ports::reportFailure("PushUnSyncBill:again");
    // Waiting for the 401 comes first: a count taken earlier would still be 1 simply because the
    // second upload had not arrived.
    ASSERT_TRUE(testenv::waitUntil([&] { return server->lastRequest("logs")->status == 401; }));
    EXPECT_EQ(server->appCenterLogs().size(), 1u);
}
