#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// The client parameters that the maker's web pages read.
class PackageUtils {
public:
    // url + "&zvclient=zelvo&zvvc=<build>&os=7", with a "?" first when the url has none.
    static QString beautyWebUrl(const QString& url);
    // zvclient, os, zvmk, zvvc, zvpkg, in this order.
    static const QList<QPair<QString, QString>>& webParams();
    // ";k=v" for every web parameter, ";", the signed-in part (empty when nobody is), ";".
    static QString getWebViewUserAgent();
};
