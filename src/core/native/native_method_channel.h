#pragma once

#include "core/native/desktop_host.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

// The method channel between the program and its desktop host. Incoming calls arrive through
// the single-instance socket (or the program's own launch arguments); outgoing calls are done
// here: notifications through the desktop's notification service, the guide video in the
// browser; the shortcut data has no host to go to.
class NativeMethodChannel {
public:
    using Json = nlohmann::ordered_json;
    using Handler = DesktopHost::Handler;

    static constexpr const char* kChannelName = "com.ravodudiza.zelvo/zelvo";
    static constexpr int kNotificationMs = 5000;

    static NativeMethodChannel& instance();

    void init(Handler handler);
    // An incoming call, as the host would make it.
    QCoro::Task<MethodResult> dispatch(const QString& method, const Json& argument);
    QCoro::Task<Json> invokeMethod(const QString& method, const Json& argument = nullptr);

    void setHost(DesktopHost* host); // not owned
    DesktopHost* host() const { return _host; }

    void resetForTest();

private:
    Handler _handler;
    DesktopHost* _host = nullptr;
};
