/*
 * Describes the running program and its device in one shared object with public fields. init()
 * first sets fallbacks, then fills the package record, then the device fields, among them an id
 * kept in KV so that later runs find the same one. The text and id getters only read those fields,
 * so before init() they show the fallbacks.
 */
#include "utils/device_info_compat.h"

#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QSysInfo>
#include <QtCore/QUuid>

#include <exception>

namespace device_info_compat_impl {
const QString kDeviceIdKey = QStringLiteral("local_device_id");
} // namespace device_info_compat_impl

using namespace device_info_compat_impl;

QString PackageInfo::toString() const {
    return QStringLiteral("PackageInfo(appName=") + appName + QStringLiteral(", packageName=") + packageName +
           QStringLiteral(", version=") + version + QStringLiteral(", buildNumber=") + buildNumber +
           QStringLiteral(", buildSignature=") + buildSignature + QLatin1Char(')');
}

DeviceInfoCompat& DeviceInfoCompat::instance() {
    // Built at the first call and kept for the rest of the run, so a returned reference stays
    // valid.
    static DeviceInfoCompat info;
    return info;
}

PackageInfo DeviceInfoCompat::builtInPackageInfo() {
    // The name is read from Qt at the call; if the program has set none by then, Qt gives the
    // executable's name.
    return {.appName = QCoreApplication::applicationName(),
            .packageName = QStringLiteral("com.tarniktech.zelvo.vedave"),
            .version = QStringLiteral("4.3.6"),
            .buildNumber = QStringLiteral("1396"),
            .buildSignature = QString()};
}

void DeviceInfoCompat::init() {
    // Fallbacks first, so a failure halfway leaves them in the fields not yet filled.
    deviceBrand = deviceModel = QStringLiteral("Null");
    deviceId.clear();
    osName.clear();
    osVersion.clear();
    osApiVersionInt = 0;
    isIpad = false;
    _androidMarket.clear();
    try {
        packageInfo = builtInPackageInfo();
        // The values the server and the web pages know this desktop client by.
        deviceBrand = QStringLiteral("Windows");
        deviceModel = QStringLiteral("Windows");
        // A missing entry and a stored empty text both end as an empty id, and both lead to a new
        // one.
        QString id = KV::getSysString(kDeviceIdKey).value_or(QString());
        if (id.isEmpty()) {
            id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
            // A failed save does not stop start-up: this run keeps the new id, but a later run
            // that finds none stored makes another.
            if (!KV::saveSysString(kDeviceIdKey, id)) qCCritical(lcCore) << "device id could not be stored";
        }
        // Assigned only once the id is settled, so an exception from KV leaves it empty and
        // getDeviceIdOrNull() gives nullopt.
        deviceId = id;
        osName = QStringLiteral("windows");
        osVersion = QSysInfo::prettyProductName();
        osApiVersionInt = 0;
        isIpad = false;
    } catch (const std::exception& e) {
        qCCritical(lcCore) << "device information incomplete:" << e.what();
    } catch (...) {
        qCCritical(lcCore) << "device information incomplete";
    }
}

std::optional<QString> DeviceInfoCompat::getDeviceIdOrNull() const {
    if (deviceId.isEmpty()) return std::nullopt;
    return deviceId;
}

QString DeviceInfoCompat::toString() const {
    return QStringLiteral("Brand=") + deviceBrand + QStringLiteral(";Model=") + deviceModel +
           QStringLiteral(";deviceId=") + deviceId + QStringLiteral(";OSName=") + osName +
           QStringLiteral(";OSVersion=") + osVersion + QStringLiteral(";OSApiVersionInt=") +
           QString::number(osApiVersionInt) + QStringLiteral(";PackageInfo=") + packageInfo.toString();
}
