#pragma once

#include <QtCore/QString>
#include <optional>

struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber; // also the version code
    QString buildSignature;
    QString toString() const;
};

// Which program, version and device a request, report or web page comes from. One instance,
// filled by init() at start-up.
class DeviceInfoCompat {
public:
    static DeviceInfoCompat& instance();

    // Reads the package record, then the device fields; failures are logged and leave the
    // fallback values ("Null" brand and model, empty texts). Never throws.
    void init();
    std::optional<QString> getDeviceIdOrNull() const;
    QString toString() const;

    static PackageInfo builtInPackageInfo();

    QString deviceBrand = QStringLiteral("Null");
    QString deviceModel = QStringLiteral("Null");
    QString deviceId;
    QString osName;
    QString osVersion;
    int osApiVersionInt = 0;
    bool isIpad = false;
    PackageInfo packageInfo;
    QString _androidMarket;
};
