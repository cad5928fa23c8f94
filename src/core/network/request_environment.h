#pragma once

#include <QtCore/QString>
#include <functional>

// What the request layer needs from the rest of the program, gathered in one place so that the
// program wires it once at start-up and tests can replace any part.
struct DeviceValues {
    QString packageName;
    QString versionName;
    QString buildNumber; // the version code, read as an integer when signing
    QString deviceId;
    QString osVersion;
    QString brand;
    QString model;
};

// The signed-in user comes from the one session (Session::userId()), the language and region
// headers from the chosen locale (ports::ChosenLocale).
struct RequestEnvironment {
    static constexpr const char* kServiceName = "RequestEnvironment";

    std::function<QString()> apiHost;   // the current API host, ending with "/"
    std::function<QString()> token;     // the sign-in token; empty when none is held
    std::function<void()> forceSignOut; // the server said the sign-in is no longer valid
    std::function<bool()> inPeakPeriod; // network peak period: time-outs are not reported
    std::function<void(const QString& text, bool isError)> toast;
    std::function<DeviceValues()> device;
    std::function<QString()> storedProxy; // "host:port" or empty

    // The installed one (the service RequestEnvironment); an empty one when none is installed.
    static RequestEnvironment& instance();
    // The installed one gets the program's own functions again (tests call this between cases).
    static void reset();
    // The program's own functions: the account's token, the configured host, the kit's toasts.
    static RequestEnvironment programWiring();
};

namespace ports {
class SharedHttpClient;
}
// The request layer's shared client as the core's SharedHttpClient service (dropped when the
// region, the host or the proxy change; installed by installServices()).
ports::SharedHttpClient& requestLayerClient();
