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

struct RequestEnvironment {
    std::function<QString()> apiHost;      // the current API host, ending with "/"
    std::function<QString()> token;        // the sign-in token; empty when none is held
    std::function<QString()> userId;       // the signed-in user; empty when nobody
    std::function<void()> forceSignOut;    // the server said the sign-in is no longer valid
    std::function<QString()> languageCode; // of the application locale ("en", "zh")
    std::function<QString()> countryCode;  // of the application locale; empty when it has none
    std::function<bool()> inPeakPeriod;    // network peak period: time-outs are not reported
    std::function<void(const QString& text, bool isError)> toast;
    std::function<DeviceValues()> device;
    std::function<QString()> storedProxy; // "host:port" or empty

    static RequestEnvironment& instance();
    // Back to the program's own wiring (tests call this between cases).
    static void reset();
};

// Start-up: connects the request layer to the core (the shared client is dropped when the
// region, the host or the proxy change).
void installRequestLayer();
