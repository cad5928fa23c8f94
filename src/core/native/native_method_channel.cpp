/*
 * Carries calls both ways between the program and its desktop host. Incoming calls reach dispatch
 * through a lambda that init and setHost each put on the host, so those two may run in either
 * order. Outgoing calls go through invokeMethod, which picks the work by method name and answers
 * null to everything but requestNotificationAuthorization. Data taken by updateShortcutData sets
 * _notify, which later decides whether sendSystemNotification does anything.
 */
#include "core/native/native_method_channel.h"

#include "core/goto_handler.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

namespace native_method_channel_impl {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

bool notificationsAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // If the bus query itself fails, value() is a default-constructed bool, so an error reads as
    // "not available".
    return bus.interface()->isServiceRegistered(kService).value();
}

// A missing key, a value that is not a string and an argument that is not an object (the default
// null included) all give an empty string, so callers need only test for empty.
QString text(const nlohmann::ordered_json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace native_method_channel_impl

NativeMethodChannel& NativeMethodChannel::instance() {
    static NativeMethodChannel c;
    return c;
}

void NativeMethodChannel::init(Handler handler) {
    _handler = std::move(handler);
    if (_host) _host->setHandler([](const QString& m, const Json& a) { return instance().dispatch(m, a); });
}

void NativeMethodChannel::setHost(DesktopHost* host) {
    _host = host;
    if (_host) _host->setHandler([](const QString& m, const Json& a) { return instance().dispatch(m, a); });
}

QCoro::Task<MethodResult> NativeMethodChannel::dispatch(const QString& method, const Json& argument) {
    if (!_handler) co_return MethodResult::notImplemented();
    // The copy lives in the coroutine frame, so a handler that suspends stays alive even if init
    // or resetForTest replaces _handler meanwhile.
    Handler handler = _handler;
    co_return co_await handler(method, argument);
}

QCoro::Task<NativeMethodChannel::Json> NativeMethodChannel::invokeMethod(const QString& method, const Json& argument) {
    using namespace native_method_channel_impl;
    if (method == QLatin1String("requestNotificationAuthorization")) co_return Json(notificationsAvailable() ? 1 : 0);
    if (method == QLatin1String("updateShortcutData")) {
        // Only a JSON text is accepted: an argument that is already an object becomes null here
        // and is turned away below.
        const Json data =
            argument.is_string() ? json_input::parse(argument.get_ref<const std::string&>(), "shortcut data") : Json();
        if (!data.is_object()) {
            qCWarning(lcCore) << "updateShortcutData: not a JSON object";
            co_return Json(nullptr);
        }
        _shortcutData = data;
        ++_shortcutDataCount;
        // Options are left out of partial data (a book switch): the earlier ones stand.
        const auto config = data.find("customConfig");
        if (config != data.end() && config->is_object()) _notify = config->value("enableNotify", 0) == 1;
        co_return Json(nullptr);
    }
    if (method == QLatin1String("sendSystemNotification")) {
        if (!_notify) co_return Json(nullptr);
        if (!notificationsAvailable()) {
            qCWarning(lcCore) << "Failed to invoke method: 'sendSystemNotification'. Error: no notification service";
            co_return Json(nullptr);
        }
        // D-Bus builds the call's signature from the C++ types, so the uint and int casts matter.
        // The id 0 asks for a new notification instead of replacing an earlier one.
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        m << QStringLiteral("Zelvo") << uint(0) << QStringLiteral("zelvo") << text(argument, "title")
          << text(argument, "description") << QStringList() << QVariantMap() << int(kNotificationMs);
        QDBusConnection::sessionBus().call(m, QDBus::NoBlock);
        co_return Json(nullptr);
    }
    if (method == QLatin1String("playVideo")) {
        const QString url = text(argument, "url");
        if (!url.isEmpty()) functions::openUrl(url, {.beautyUrl = false});
        co_return Json(nullptr);
    }
    // "addZelvoAutoToShortcuts": no shortcut can be installed on this desktop.
    co_return Json(nullptr);
}

// A host wired earlier keeps its lambda; its calls get notImplemented until init runs again.
void NativeMethodChannel::resetForTest() {
    _handler = {};
    _host = nullptr;
    _shortcutData = Json();
    _shortcutDataCount = 0;
    _notify = true;
}
