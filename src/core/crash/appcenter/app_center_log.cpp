/*
 * Builds the JSON of an App Center record. AppCenterLog::toJson writes its own fields and then
 * nests the device and the exception; the ordered JSON type keeps the keys in the order they are
 * assigned here.
 */
#include "core/crash/appcenter/app_center_log.h"

namespace app_center_log_impl {
std::string s(const QString& t) { return t.toStdString(); }
} // namespace app_center_log_impl

nlohmann::ordered_json AppCenterLogDevice::toJson() const {
    using app_center_log_impl::s;
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["appVersion"] = s(appVersion);
    j["appBuild"] = s(appBuild);
    j["sdkName"] = s(sdkName);
    j["sdkVersion"] = s(sdkVersion);
    j["appNamespace"] = s(appNamespace);
    j["osName"] = s(osName);
    j["osVersion"] = s(osVersion);
    j["osApiLevel"] = osApiLevel;
    j["model"] = s(model);
    j["locale"] = s(locale);
    j["timeZoneOffset"] = s(timeZoneOffset);
    j["timeZone"] = s(timeZone);
    j["screenSize"] = s(screenSize);
    j["deviceId"] = s(deviceId);
    return j;
}

// The double braces hold one key and value, which makes an object and not an array.
nlohmann::ordered_json AppCenterLogException::toJson() const { return {{"type", type.toStdString()}}; }

// The pattern prints no zone, so the "Z" is appended by hand after converting: 08:00 at UTC+8
// comes out as 00:00:00.000Z.
QString AppCenterLog::formatUtc(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("Z");
}

nlohmann::ordered_json AppCenterLog::toJson() const {
    using app_center_log_impl::s;
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["type"] = s(type);
    j["timestamp"] = s(formatUtc(timestamp));
    j["appLaunchTimestamp"] = s(formatUtc(appLaunchTimestamp));
    j["id"] = s(id);
    j["processId"] = s(processId);
    // Without a device the process id stands in for the name.
    j["processName"] = s(device ? device->appNamespace : processId);
    j["userId"] = s(userId);
    j["fatal"] = fatal;
    // Absent parts leave their key out altogether; no null is written.
    if (device) j["device"] = device->toJson();
    if (exception) j["exception"] = exception->toJson();
    return j;
}
