#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// Puts files into the object storage under a key with an upload token. A file up to one part goes
// in one request; a larger one in parts, then a completing request. Each request is tried again
// after a transport failure or a server error, up to the retry limit; a refusal (4xx) is final.
// Requests carry the token in the "Authorization" header, never in the address; nothing of the
// token reaches a log line.
class ObjectStorageClient {
public:
    static constexpr qint64 kMiB = 1024 * 1024;

    struct PutOptions {
        QString key;
        bool forceSingleRequest = false;
        int partSizeMiB = 4;
        int retryLimit = 5;
        qint64 maxBytes = 100 * kMiB; // a larger file is refused before anything is read
        std::function<void(const QString& status)> onStatus;
        std::function<void(double fraction)> onProgress;
    };
    struct PutResult {
        std::optional<QString> key; // the stored key; none on failure
        QString error;              // why it failed
        int requests = 0;           // requests sent, retries included
        int httpStatus = 0;         // status of the last answer; 0 when none came
        QByteArray raw;             // body of the last answer
    };

    // uploadHost: the storage's address, ending with "/"; empty: the configured "upload.host".
    explicit ObjectStorageClient(QString uploadHost = {});

    QCoro::Task<PutResult> put(const QString& filePath, const QString& token, PutOptions options);

    // A key of our own making: 32 hex digits, optionally after one lower-case folder.
    static bool isValidKey(const QString& key);

private:
    QString _host;
};
