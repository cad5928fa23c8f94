/*
 * Sends one App Center record by HTTP and tells whether it was accepted. post takes the kept
 * client, checks its host against host_rules, adds the secret and install id as headers, waits for
 * the reply and lets parseResponse judge it. The client is made at the first post and shared by
 * later ones.
 */
#include "core/crash/appcenter/app_center_upload_http.h"
#include "utils/json_input.h"

#include "core/crash/appcenter/app_center_configs.h"
#include "core/crash/appcenter/app_center_log.h"
#include "core/global/host_rules.h"
#include "core/network/http_client.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace app_center_upload_http_impl {

struct Client {
    std::shared_ptr<QNetworkAccessManager> nam;
    QString base;
};

std::shared_ptr<Client>& kept() {
    static std::shared_ptr<Client> c;
    return c;
}

// The host is read only when the client is made, so a changed configuration takes effect after
// resetForTest, not before.
std::shared_ptr<Client> client() {
    auto& c = kept();
    if (!c) {
        c = std::make_shared<Client>();
        c->nam = ProxyHttpOverrides::createHttpClient();
        c->base = host_rules::withSlash(AppCenterConfigs::ingestionHost());
    }
    return c;
}

} // namespace app_center_upload_http_impl

// Status 200 alone is not enough: the body must be an object whose "status" is the string
// "Success". Any other status, 202 included, counts as a failure.
bool AppCenterUploadHttp::parseResponse(int status, const QByteArray& body) {
    if (status != 200) return false;
    const auto j = json_input::parse(body, "crash upload answer");
    if (j.is_discarded() || !j.is_object()) return false;
    auto it = j.find("status");
    return it != j.end() && it->is_string() && it->get<std::string>() == "Success";
}

// log and installId are references, but both are turned into request data before the co_await and
// are not touched after it.
QCoro::Task<bool> AppCenterUploadHttp::post(const AppCenterLog& log, const QString& installId) {
    try {
        const QString secret = AppCenterConfigs::getApiToken();
        // This shared copy keeps the network manager alive during the wait even if resetForTest
        // drops the kept one.
        auto c = app_center_upload_http_impl::client();
        // Checked before the request is built, so the secret is not sent to a host outside the
        // rules.
        if (!host_rules::isAllowedHost(c->base)) {
            qCWarning(lcNet) << "App Center: the ingestion host is not allowed:" << c->base;
            co_return false;
        }
        QNetworkRequest request(QUrl(c->base + QStringLiteral("logs?Api-Version=1.0.0")));
        request.setTransferTimeout(kTimeoutMs);
        request.setRawHeader("app-secret", secret.toUtf8());
        request.setRawHeader("install-id", installId.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // The body carries a "logs" array, here with a single record.
        nlohmann::ordered_json body = {{"logs", nlohmann::ordered_json::array({log.toJson()})}};
        const std::string text = body.dump();
        // The QPointer turns null if the reply is destroyed during the wait, which the check after
        // it relies on.
        QPointer<QNetworkReply> reply = c->nam->post(request, QByteArray::fromStdString(text));
        co_await reply.data();
        if (!reply) co_return false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        // Status 0 means that no HTTP answer came. An answer such as 500 is not logged here;
        // parseResponse turns it into false.
        if (reply->error() != QNetworkReply::NoError && status == 0)
            qCWarning(lcNet) << "App Center: upload failed:" << reply->errorString();
        reply->deleteLater();
        co_return parseResponse(status, answer);
    } catch (const std::exception& e) {
        qCWarning(lcNet) << "App Center: upload failed:" << e.what();
    }
    co_return false;
}

void AppCenterUploadHttp::resetForTest() { app_center_upload_http_impl::kept().reset(); }
