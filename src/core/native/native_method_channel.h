#pragma once

#include "core/native/desktop_host.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

// The method channel between the program and its desktop host. Incoming calls arrive through
// the single-instance socket (or the program's own launch arguments); outgoing calls are done
// here: notifications through the desktop's notification service, the guide video in the
// browser. The shortcut data is kept in memory (no shortcut runs on this desktop); its options
// decide whether a recorded bill's notification is shown.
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

    // The last shortcut data received (null before any), and how many came.
    const Json& lastShortcutData() const { return _shortcutData; }
    int shortcutDataCount() const { return _shortcutDataCount; }
    // Whether the options last received let notifications show (on until options come).
    bool notifyEnabled() const { return _notify; }

    void setHost(DesktopHost* host); // not owned

    void resetForTest();

private:
    Handler _handler;
    DesktopHost* _host = nullptr;
    Json _shortcutData;
    int _shortcutDataCount = 0;
    bool _notify = true;
};
