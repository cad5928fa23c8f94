#pragma once

#include "core/network/request_environment.h"

#include <QtCore/QString>
#include <memory>
#include <string>

namespace standin {
class StandinServer;
}

namespace testsupport {

// The device a test's requests come from: a fixed id and a whole build number, as the server
// expects of a real build.
DeviceValues standinDevice(const QString& deviceId = QStringLiteral("dev-1"));

// The feedback project's key and secret of test runs (the stand-in checks them; the
// configuration of a session carries them).
inline constexpr const char* kTestPelloraKey = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kTestPelloraSecret = "fedcba9876543210fedcba9876543210";

// A stand-in server on loopback for screen tests: the installed request layer calls it as
// standinDevice(), and the resource host (random avatars) is the stand-in too. The request layer,
// the hosts and the shared client are put back when it goes.
class StandinSession {
public:
    StandinSession();
    ~StandinSession();
    StandinSession(const StandinSession&) = delete;
    StandinSession& operator=(const StandinSession&) = delete;

    standin::StandinServer& server() { return *_server; }
    QString url(const QString& path) const;

    // A user of the stand-in, signed in on this device: a sign-in record of standinDevice() and a
    // token for it. Returns the token; the caller holds it in its session.
    std::string signInOnThisDevice(const std::string& uid);
    // A sign-in record of the user on another device.
    void addSignInElsewhere(const std::string& uid, const std::string& deviceId, const std::string& name);

private:
    std::unique_ptr<standin::StandinServer> _server;
};

} // namespace testsupport
