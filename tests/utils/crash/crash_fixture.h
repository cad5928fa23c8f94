/*
 * Surrounds each crash test with a recording server, a fresh data folder and singletons put back
 * to their start. Setup clears the shared state first and then points the App Center settings at
 * the server; teardown clears it again before the folder and the network fixture go.
 */
#pragma once

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/crash/appcenter/app_center_configs.h"
#include "core/crash/appcenter/app_center_error_uploader.h"
#include "core/crash/appcenter/app_center_upload_http.h"
#include "core/crash/crash_catcher.h"
#include "network/network_fixture.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/kv.h"

// The stand-in with the request layer pointed at it, a fresh data folder and crash state.
class CrashTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        data = std::make_unique<testenv::ScopedDataDir>();
        // Closed once the new folder stands, so a store opened by an earlier test is not carried
        // over.
        KV::closeForTest();
        ApiConfigs::resetForTest();
        AccountManager::instance().resetForTest();
        CrashCatcher::instance().resetForTest();
        AppCenterConfigs::resetForTest();
        AppCenterUploadHttp::resetForTest();
        AppCenterErrorUploader::resetForTest();
        // The same secret goes to the server and into the settings, so uploads are accepted until
        // a test changes one side.
        server->setAppCenterSecret(kSecret);
        AppConfig::overlayForTest({{"appcenter", {{"host", server->baseUrl()}, {"app_secret", std::string(kSecret)}}}});
    }
    void TearDown() override {
        Clock::reset();
        AppConfig::reload();
        AccountManager::instance().resetForTest();
        AppCenterConfigs::resetForTest();
        AppCenterUploadHttp::resetForTest();
        AppCenterErrorUploader::resetForTest();
        CrashCatcher::instance().resetForTest();
        ApiConfigs::resetForTest();
        // The store has to be closed before the folder that holds its files is dropped.
        KV::closeForTest();
        data.reset();
        NetworkTest::TearDown();
    }

    // Returns copies of the client log requests in the order the server lists them.
    std::vector<standin::RecordedRequest> logsSent() const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& r : server->requests()) {
            if (r.path == "client/log") out.push_back(r);
        }
        return out;
    }

    static constexpr const char* kSecret = "0b4f7d4e-8a1c-4a5e-9d3b-5f2e6c7a8b9c";
    std::unique_ptr<testenv::ScopedDataDir> data;
};
