#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

struct AppCenterLog;
namespace ports {
class FailureLog;
}

// Reports a failed round of the bill push to App Center.
class AppCenterErrorUploader {
public:
    static QCoro::Task<void> onReport(const QString& exceptionType); // never fails
    static AppCenterLog newLog();
    static QString _getInstallID();
    static QCoro::Task<bool> _doUpload(const AppCenterLog& log);
    static void resetForTest();

    // The failure log of the registry: each text becomes one report, sent without waiting.
    static ports::FailureLog& failureLog();
};
