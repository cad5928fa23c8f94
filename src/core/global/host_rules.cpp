/*
 * Judges a server address by its parsed parts, never by text prefix: the scheme decides first, and
 * the host name matters only for plain http.
 */
#include "core/global/host_rules.h"

#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

namespace host_rules {

bool isAllowedHost(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty()) return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = u.host().toLower();
    if (host == QLatin1String("localhost")) return true;
    // QHostAddress parses numeric addresses and does no name lookup, so any other host name gives
    // a null address and is refused.
    const QHostAddress addr(host);
    return !addr.isNull() && addr.isLoopback();
}

QString withSlash(const QString& url) {
    if (url.isEmpty() || url.endsWith(QLatin1Char('/'))) return url;
    return url + QLatin1Char('/');
}

} // namespace host_rules
