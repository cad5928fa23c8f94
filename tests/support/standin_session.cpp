#include "support/standin_session.h"

#include "core/network/http_client.h"
#include "core/server_host_config.h"
#include "standin_accounts.h"
#include "standin_feedback.h"
#include "standin_server.h"
#include "standin_store.h"
#include "utils/app_config.h"

#include <gtest/gtest.h>
#include <mutex>

namespace testsupport {

DeviceValues standinDevice(const QString& deviceId) {
    DeviceValues d;
    d.packageName = "com.ravodudiza.zelvo";
    d.versionName = "1.0.0";
    d.buildNumber = "100";
    d.deviceId = deviceId;
    d.osVersion = "Debian 12";
    d.brand = "PC";
    d.model = deviceId;
    return d;
}

StandinSession::StandinSession() : _server(std::make_unique<standin::StandinServer>()) {
    // ASSERT_ macros cannot be used in a constructor, so a failed start is reported and the setup
    // goes on.
    EXPECT_GT(_server->start(), 0) << "the stand-in did not start";
    auto& env = RequestEnvironment::instance();
    // The lines below count on a slash at its end: "res/" is appended as it is, and chopped(1)
    // takes the slash off for the feedback host.
    const QString base = QString::fromStdString(_server->baseUrl());
    env.apiHost = [base] { return base; };
    env.device = [] { return standinDevice(); };
    EXPECT_TRUE(ServerHostConfig::updateResHost(base + QStringLiteral("res/")));
    // Bill images go up to and come back from the stand-in.
    AppConfig::overlayForTest({{"bill_image_host", (base + QStringLiteral("billimg/")).toStdString()},
                               {"upload", {{"host", base.toStdString()}}},
                               {"pellora",
                                {{"host", base.chopped(1).toStdString()},
                                 {"api_key", kTestPelloraKey},
                                 {"api_secret", kTestPelloraSecret}}}});
    {
        // The server gets the same key and secret as the configuration above, so that both sides
        // sign alike.
        std::lock_guard lock(_server->store().mutex());
        standin::setPelloraKeys(_server->store(), kTestPelloraKey, kTestPelloraSecret);
    }
    // A client made before the hosts changed must not be used further.
    SharedHttpClient::drop();
}

StandinSession::~StandinSession() {
    // The server goes last, after the client and the settings that refer to it.
    SharedHttpClient::drop();
    RequestEnvironment::reset();
    ServerHostConfig::resetForTest();
    AppConfig::reload();
    _server.reset();
}

QString StandinSession::url(const QString& path) const { return QString::fromStdString(_server->baseUrl()) + path; }

std::string StandinSession::signInOnThisDevice(const std::string& uid) {
    std::lock_guard lock(_server->store().mutex());
    const std::string device = standinDevice().deviceId.toStdString();
    // The record comes first, as the token is made for its number. Its device is the one
    // env.device reports with each request.
    const long long record = standin::addLoginRecord(_server->store(), uid, device, "This PC");
    return standin::createTokenFor(_server->store(), uid, record);
}

// Adds the record alone; no token is made for that device.
void StandinSession::addSignInElsewhere(const std::string& uid, const std::string& deviceId, const std::string& name) {
    std::lock_guard lock(_server->store().mutex());
    standin::addLoginRecord(_server->store(), uid, deviceId, name);
}

} // namespace testsupport
