/*
 * Builds client parameters for web pages in two forms, a query string added to a URL and a
 * semicolon-separated user agent text. Build and package values are read once into statics, while
 * the signed-in part is made anew at each call.
 */
#include "utils/package_utils.h"

#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/device_info_compat.h"
#include "utils/digests.h"
#include "utils/session.h"

QString PackageUtils::beautyWebUrl(const QString& url) {
    // Starts with "&" in both cases: "a/b" becomes "a/b?&zvclient=zelvo...", "a/b?x=1" becomes
    // "a/b?x=1&zvclient=zelvo...".
    static const QString params = QStringLiteral("&zvclient=zelvo&zvvc=") +
                                  DeviceInfoCompat::builtInPackageInfo().buildNumber + QStringLiteral("&os=7");
    if (url.contains(QLatin1Char('?'))) return url + params;
    return url + QLatin1Char('?') + params;
}

const QList<QPair<QString, QString>>& PackageUtils::webParams() {
    static const QList<QPair<QString, QString>> params = [] {
        const PackageInfo p = DeviceInfoCompat::builtInPackageInfo();
        return QList<QPair<QString, QString>>{
            {QStringLiteral("zvclient"), QStringLiteral("zelvo")},
            {QStringLiteral("os"), QStringLiteral("7")},
            {QStringLiteral("zvmk"), QStringLiteral("vedave")},
            {QStringLiteral("zvvc"), p.buildNumber},
            {QStringLiteral("zvpkg"), p.packageName},
        };
    }();
    return params;
}

QString PackageUtils::getWebViewUserAgent() {
    QString ua;
    for (const auto& [k, v] : webParams())
        ua += QLatin1Char(';') + k + QLatin1Char('=') + v;
    // The pairs put ";" in front only, so this one closes the list; signed out, the text ends in
    // ";;".
    ua += QLatin1Char(';');
    const QString uid = Session::userId();
    if (!uid.isEmpty()) {
        // Read once, because the same digits go into the digest and into the time field.
        const QString time = QString::number(Clock::nowSeconds());
        const QString sign = functions::md5_encode(AppConfig::string("webua.sign_text") + uid +
                                                   AppConfig::string("webua.sign_number") + time);
        ua += QStringLiteral("uid=") + AppConfig::string("webua.uid_prefix") + uid +
              AppConfig::string("webua.uid_suffix") + QStringLiteral(";uenc=") + sign + QStringLiteral(";time=") + time;
    }
    ua += QLatin1Char(';');
    return ua;
}
