/*
 * Plain data for one App Center record, with a device and an exception part that may be absent.
 * The uploader fills the fields, and the upload calls AppCenterLog::toJson, which calls the toJson
 * of whichever parts are set.
 */
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <nlohmann/json.hpp>

#include <optional>

struct AppCenterLogDevice {
    QString appVersion;
    QString appBuild;
    QString sdkName = QStringLiteral("appcenter.custom");
    QString sdkVersion = QStringLiteral("1.0.1");
    QString appNamespace;
    QString osName;
    QString osVersion;
    int osApiLevel = 0;
    QString model;
    QString locale;
    QString timeZoneOffset; // whole minutes east of UTC
    QString timeZone;
    QString screenSize; // "<w>x<h>"
    QString deviceId;

    nlohmann::ordered_json toJson() const;
};

struct AppCenterLogException {
    QString type;
    nlohmann::ordered_json toJson() const;
};

// One "managedError" record for App Center's log ingestion.
struct AppCenterLog {
    QString type = QStringLiteral("managedError");
    // Both times have to be set before toJson: an unset QDateTime is invalid and formatUtc would
    // give just "Z".
    QDateTime timestamp;
    QDateTime appLaunchTimestamp;
    std::optional<AppCenterLogDevice> device;
    QString id;
    QString processId;
    QString userId;
    bool fatal = true;
    std::optional<AppCenterLogException> exception;

    nlohmann::ordered_json toJson() const;
    // "yyyy-MM-dd HH:mm:ss.zzzZ" in UTC.
    static QString formatUtc(const QDateTime& t);
};
