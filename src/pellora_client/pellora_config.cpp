/*
 * Builds the feedback client's settings from the installation's values and decides whether they
 * can be used. fromAppConfig only copies and trims, so a missing or malformed value surfaces when
 * usable is called, as _request does before signing. usable stops at the first check that fails
 * and reports that one reason.
 */
#include "pellora_client/pellora_config.h"

#include "core/network/http_client.h"
#include "utils/app_config.h"

#include <QtCore/QUrl>

namespace pellora_config_impl {

// Upper-case digits fail as well, so "AB..." is refused where "ab..." passes.
bool isHex32(const QString& s) {
    if (s.size() != 32) return false;
    for (QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

} // namespace pellora_config_impl

using namespace pellora_config_impl;

PelloraConfig PelloraConfig::fromAppConfig() {
    PelloraConfig c;
    c.baseUrl = AppConfig::string("pellora.host");
    while (c.baseUrl.endsWith(QLatin1Char('/')))
        c.baseUrl.chop(1);
    c.apiKey = AppConfig::string("pellora.api_key");
    c.apiSecret = AppConfig::string("pellora.api_secret");
    return c;
}

bool PelloraConfig::usable(QString* why) const {
    auto refuse = [why](const QString& text) {
        // The reason is optional; callers that need only the verdict pass no pointer.
        if (why) *why = text;
        return false;
    };
    const QUrl url(baseUrl, QUrl::StrictMode);
    // A path, query or fragment here would end up in front of the request path when the two are
    // joined.
    if (!url.isValid() || url.host().isEmpty() || !(url.path().isEmpty() || url.path() == QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return refuse(QStringLiteral("the feedback host is not a bare address"));
    QString hostWhy;
    if (!isAllowedApiHost(baseUrl, &hostWhy)) return refuse(QStringLiteral("the feedback host: ") + hostWhy);
    if (!isHex32(apiKey)) return refuse(QStringLiteral("the feedback key is not 32 lowercase hex digits"));
    if (!isHex32(apiSecret)) return refuse(QStringLiteral("the feedback secret is not 32 lowercase hex digits"));
    return true;
}

QString PelloraConfig::toString() const {
    return QStringLiteral("PelloraConfig(baseUrl: ") + baseUrl + QStringLiteral(", debug: ") +
           (debug ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", timeout: ") +
           QString::number(timeoutSec) + QStringLiteral("s)");
}

QString PelloraUser::toString() const {
    return QStringLiteral("PelloraUser(userId: ") + userId + QStringLiteral(", userName: ") + userName +
           QStringLiteral(", userAvatar: ") + userAvatar.value_or(QStringLiteral("null")) + QLatin1Char(')');
}
