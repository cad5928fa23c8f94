/*
 * Uploads one file to the object storage. put checks the key, the host and the file before it
 * sends anything, then posts the file whole or as numbered parts followed by a completing request.
 * These requests go through send, which repeats postOnce while the answer is worth another try and
 * counts the tries. Success takes both status 200 and an answer naming the requested key.
 */
#include "core/network/object_storage/object_storage_client.h"

#include "core/network/http_client.h"
#include "utils/app_config.h"
#include "utils/log_categories.h"
#include "utils/regular_file.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>
#include <unistd.h>

namespace object_storage_client_impl {

// Qt aborts a transfer when no bytes move for this long; it does not limit the whole upload.
constexpr int kTimeoutMs = 60'000;

struct Answer {
    int status = 0; // HTTP status, 0 for a transport failure
    QByteArray body;
    QString error;
};

// Address, token and body are taken by value, so the coroutine owns them while it waits. The
// manager is a bare pointer and must outlive the call; put holds it.
QCoro::Task<Answer> postOnce(QNetworkAccessManager* nam, QUrl url, QByteArray token, QByteArray body) {
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    req.setRawHeader("Authorization", QByteArrayLiteral("UpToken ") + token);
    req.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = nam->post(req, body);
    co_await qCoro(reply).waitForFinished();
    Answer a;
    // Without an answer the attribute is an invalid QVariant, which toInt turns into 0.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    // Qt also sets an error for statuses such as 404, but there the status itself tells the cause.
    if (reply->error() != QNetworkReply::NoError && a.status == 0) a.error = reply->errorString();
    reply->deleteLater();
    co_return a;
}

// 0 and 503 are tried again; 403 is final.
bool retriable(const Answer& a) { return a.status == 0 || a.status >= 500; }

} // namespace object_storage_client_impl

ObjectStorageClient::ObjectStorageClient(QString uploadHost) : _host(std::move(uploadHost)) {
    if (_host.isEmpty()) _host = AppConfig::string("upload.host");
    if (!_host.endsWith(QLatin1Char('/'))) _host += QLatin1Char('/');
}

// The optional folder is 1 to 32 lower-case letters or digits; upper-case hex digits are refused.
bool ObjectStorageClient::isValidKey(const QString& key) {
    static const QRegularExpression pattern(QStringLiteral("^([a-z0-9]{1,32}/)?[0-9a-f]{32}$"));
    return pattern.match(key).hasMatch();
}

// The client must live until the task ends, because later requests still read _host. filePath and
// token are read before the first wait.
QCoro::Task<ObjectStorageClient::PutResult> ObjectStorageClient::put(const QString& filePath, const QString& token,
                                                                     PutOptions options) {
    using namespace object_storage_client_impl;
    PutResult result;
    if (!isValidKey(options.key)) {
        result.error = QStringLiteral("bad key");
        co_return result;
    }
    QString why;
    if (!isAllowedApiHost(_host, &why)) {
        result.error = QStringLiteral("upload host refused: ") + why;
        co_return result;
    }
    // Only a regular file: a pipe, a device or a folder would block or never end.
    const regular_file::Opened opened = regular_file::open(filePath, options.maxBytes);
    if (opened.refusal != regular_file::Refusal::None) {
        result.error = opened.refusal == regular_file::Refusal::NotRegular ? QStringLiteral("not a regular file")
                       : opened.refusal == regular_file::Refusal::TooLarge ? QStringLiteral("the file is too large")
                                                                           : QStringLiteral("cannot read the file");
        co_return result;
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it; if open fails, ownership has not
    // passed and it is closed by hand.
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        result.error = QStringLiteral("cannot read the file");
        co_return result;
    }
    const qint64 size = opened.size;
    // Values below 1 count as 1 MiB, which also keeps the division below from dividing by zero.
    const qint64 partSize = std::max<qint64>(1, options.partSizeMiB) * kMiB;
    const bool single = options.forceSingleRequest || size <= partSize;
    // Rounds up: 9 MiB in parts of 4 MiB gives 3 parts, the last of 1 MiB. An empty file goes as a
    // single request with an empty body.
    const int parts = single ? 1 : int((size + partSize - 1) / partSize);
    const QByteArray tok = token.toUtf8();
    // One manager serves the whole upload, so a test proxy is taken once and covers all its
    // requests.
    std::shared_ptr<QNetworkAccessManager> nam = ProxyHttpOverrides::createHttpClient();
    auto status = [&](const QString& s) {
        if (options.onStatus) options.onStatus(s);
    };

    // One request with its retries; the answer of the last try.
    auto send = [&](const QString& action, const QUrlQuery& query, const QByteArray& body) -> QCoro::Task<Answer> {
        // This coroutine keeps references to its arguments and to put's locals, so a call must be
        // awaited at once.
        const QString address = _host + QStringLiteral("upload/") + action;
        QUrl url(address);
        url.setQuery(query);
        Answer a;
        // The first try is not a retry: a limit of 5 allows six requests, sent with no pause
        // between them.
        for (int attempt = 0; attempt <= options.retryLimit; ++attempt) {
            ++result.requests;
            a = co_await postOnce(nam.get(), url, tok, body);
            if (!retriable(a)) break;
            qCWarning(lcNet) << "object storage:" << action << "failed, http" << a.status << "try" << attempt + 1;
        }
        co_return a;
    };

    status(QStringLiteral("started"));
    Answer last;
    for (int i = 0; i < parts; ++i) {
        // Parts are read in sequence from the file; a retry resends the bytes in body and does not
        // read again.
        const QByteArray body = single ? file.readAll() : file.read(partSize);
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("key"), options.key);
        if (!single) q.addQueryItem(QStringLiteral("part"), QString::number(i + 1));
        const QString action = single ? QStringLiteral("put") : QStringLiteral("part");
        last = co_await send(action, q, body);
        // Leaves the failed answer in last, which skips the completing request and feeds the error
        // below.
        if (last.status != 200) break;
        // The completing request counts as a step: three parts report 0.25, 0.5 and 0.75, and 1.0
        // follows once the key is confirmed.
        if (options.onProgress) options.onProgress(double(i + 1) / double(parts + (single ? 0 : 1)));
    }
    if (last.status == 200 && !single) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("key"), options.key);
        q.addQueryItem(QStringLiteral("parts"), QString::number(parts));
        q.addQueryItem(QStringLiteral("size"), QString::number(size));
        const QString action = QStringLiteral("complete");
        const QByteArray empty;
        last = co_await send(action, q, empty);
    }
    result.httpStatus = last.status;
    result.raw = last.body;
    if (last.status != 200) {
        // Any status but 200 fails, 204 included; the transport's text is used when no status
        // came.
        result.error = last.status ? QStringLiteral("http %1").arg(last.status) : last.error;
        status(QStringLiteral("failed"));
        co_return result;
    }
    const QJsonObject answer = QJsonDocument::fromJson(last.body).object();
    const QString stored = answer.value(QStringLiteral("key")).toString();
    // A body that is not a JSON object yields an empty key, which cannot match because isValidKey
    // refuses an empty one.
    if (stored != options.key) {
        result.error = QStringLiteral("answer without the key");
        status(QStringLiteral("failed"));
        co_return result;
    }
    if (options.onProgress) options.onProgress(1.0);
    status(QStringLiteral("done"));
    result.key = stored;
    co_return result;
}
