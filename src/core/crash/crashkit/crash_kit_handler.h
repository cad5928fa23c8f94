#pragma once

#include "core/crash/crash_report.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

struct CrashUploadLogOptions {
    QString log;
    std::optional<nlohmann::ordered_json> params;
};

// Turns caught errors into report texts and sends them through the server's client log.
class CrashKitHandler {
public:
    using UploadLogOptions = CrashUploadLogOptions;

    // Builds and sends the report without waiting; true at once.
    static bool handle(const CrashReport& report);

    static QString buildReportText(const CrashReport& report);
    static CrashReport::Params getApplicationParameters(const CrashReport& report);

    static void uploadCrash(const QString& text); // not awaited
    // True when the server took it (code 200). Never throws; failures go to the log.
    static QCoro::Task<bool> uploadLog(const QString& tag, const UploadLogOptions& options = {}) {
        return _upload(tag, options.log, options.params);
    }
    static QCoro::Task<bool> _upload(QString tag, QString log, std::optional<nlohmann::ordered_json> params);

    // The held token and the signing constants replaced by "***".
    static QString maskSecrets(const QString& text);

    static inline const QString kVersion = QStringLiteral("4.3.6");
    static inline constexpr int kBuildNumber = 1396;
};
