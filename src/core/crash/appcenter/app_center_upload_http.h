#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

struct AppCenterLog;

// Posts App Center records to the ingestion service, on a client of its own.
class AppCenterUploadHttp {
public:
    static constexpr int kTimeoutMs = 15000;

    // Whether App Center accepted the record; failures are logged and give false.
    static QCoro::Task<bool> post(const AppCenterLog& log, const QString& installId);
    static bool parseResponse(int status, const QByteArray& body);
    // Forgets the kept client (tests that move the host).
    static void resetForTest();
};
