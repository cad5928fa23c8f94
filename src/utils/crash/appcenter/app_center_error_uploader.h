#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

struct AppCenterLog;

// Reports a failed round of the bill push to App Center.
class AppCenterErrorUploader {
public:
    static QCoro::Task<void> onReport(const QString& exceptionType); // never fails
    static AppCenterLog newLog();
    static QString _getInstallID();
    static QCoro::Task<bool> _doUpload(const AppCenterLog& log);
    static void resetForTest();
};
