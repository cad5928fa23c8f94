/*
 * Points the request layer at a given base address by replacing the shared environment's
 * callbacks, then drops the shared HTTP client once they are all in place.
 */
#pragma once

#include "core/account_manager.h"
#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "utils/core_ports.h"

#include <QtCore/QString>

namespace bench_requests {

// The request layer pointed at a loopback server, for the bench's signed-in user.
inline void pointRequestsAt(const QString& base) {
    auto& env = RequestEnvironment::instance();
    env.apiHost = [base] { return base; };
    // Looked up on each call, so a later sign-in is picked up; without a token it gives an empty
    // string.
    env.token = [] { return accountManager().token().value_or(QString()); };
    ports::install(&AccountManager::signedInUser());
    env.toast = [](const QString&, bool) {};
    env.device = [] {
        DeviceValues d;
        d.packageName = "com.ravodudiza.zelvo";
        d.versionName = "1.0.0";
        d.buildNumber = "100";
        d.deviceId = "bench";
        d.osVersion = "Debian 12";
        d.brand = "PC";
        d.model = "desktop";
        return d;
    };
    SharedHttpClient::drop();
}

} // namespace bench_requests
