/*
 * Routes an address either to a page opener or to the system opener. GotoHandler::open() splits by
 * scheme: zvgoto links go to _goto(), which treats some target names itself and looks up the rest
 * in the registered table, while other addresses go to functions::openUrl(). That function hands
 * zvgoto links back to open(), so the two can call each other; _fromWebAddress stops this after
 * one link nested in a web page address.
 */
#include "core/goto_handler.h"

#include "generated/s.h"
#include "utils/app_config.h"
#include "utils/log_categories.h"
#include "utils/package_utils.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <exception>

namespace goto_handler_impl {

// The setting may be a bare host or a full address. Only the host is kept from the latter, because
// buildGoto() puts its own scheme in front.
QString webDomain() {
    const QString v = AppConfig::string("links.web_domain");
    if (v.contains(QStringLiteral("://"))) return QUrl(v).host();
    return v;
}

QString docsHost() { return AppConfig::docsHost(); }

// beautyUrl is off, so the address goes out as given, without the client parameters.
bool openInBrowser(const QString& url) { return functions::openUrl(url, {.beautyUrl = false}); }

} // namespace goto_handler_impl

GotoHandler& GotoHandler::instance() {
    static GotoHandler h;
    return h;
}

void GotoHandler::registerTarget(const QString& name, Opener opener) { _targets.insert(name, std::move(opener)); }

void GotoHandler::unregisterTarget(const QString& name) { _targets.remove(name); }

QCoro::Task<bool> GotoHandler::openGoto(QObject* context, const std::optional<QString>& address) {
    co_return open(context, address);
}

bool GotoHandler::open(QObject* context, const std::optional<QString>& address) {
    if (!address) {
        functions::toast(S::of().not_support() + QStringLiteral(", goto=null"));
        return false;
    }
    const QUrl url(*address);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("zvgoto")) return _goto(context, *address);
    // Web pages, and anything else, go to the system opener, which takes only http and https.
    return goto_handler_impl::openInBrowser(*address);
}

// Removes every slash, not just those at the ends, so "/a/b" becomes "ab".
QString GotoHandler::targetOf(const QString& path) {
    QString t = path;
    t.remove(QLatin1Char('/'));
    return t;
}

bool GotoHandler::_goto(QObject* context, const QString& address) {
    const QUrl url(address);
    const QString target = targetOf(url.path());
    const QUrlQuery query(url);
    // The names handled from here on come before the general table lookup, so an opener registered
    // as "open_appstore" is not reached.
    if (target == QLatin1String("open_appstore")) {
        return goto_handler_impl::openInBrowser(goto_handler_impl::docsHost() +
                                                QStringLiteral("/change-log/change_log_pc.html"));
    }
    if (target == QLatin1String("webview")) {
        // The web page, once a screen has registered it; else straight to the browser.
        auto page = _targets.constFind(target);
        if (page != _targets.constEnd() && *page) {
            // The opener is copied because it may register or unregister targets while it runs,
            // which could invalidate the iterator and destroy the function being executed.
            const Opener opener = *page;
            return opener(context, query);
        }
    }
    if (target == QLatin1String("webview") || target == QLatin1String("syswebview")) {
        // No web engine on the desktop: both open in the browser.
        const QString page = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
        // A link without a page address counts as handled, although nothing opens.
        if (page.isEmpty()) return true;
        const bool ownLink = page.startsWith(QLatin1String("zvgoto:"), Qt::CaseInsensitive);
        // One link of our own scheme may sit in a web page address; one inside that is refused.
        if (ownLink && _fromWebAddress) {
            qCWarning(lcCore) << "link refused: a zvgoto link nested in a web page address of another";
            return false;
        }
        // Only the call that found the flag clear resets it. Say link A carries zvgoto link B: A
        // sets the flag and B is opened through openUrl(). If B carries an https page, that page
        // opens and B leaves the flag set for A to clear; if B carries another zvgoto link, B is
        // refused above.
        const bool outer = !_fromWebAddress;
        _fromWebAddress = ownLink || _fromWebAddress;
        const bool opened = goto_handler_impl::openInBrowser(page);
        if (outer) _fromWebAddress = false;
        // "webview" reports success whatever the browser did, while "syswebview" passes the
        // browser's result on.
        return target == QLatin1String("webview") ? true : opened;
    }
    // Refused before the table lookup and without a toast, unlike an unknown target. The same
    // holds for a feedback link without an id below.
    if (target == QLatin1String("appstore_score")) return false;
    if (target == QLatin1String("feedback") &&
        query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded).isEmpty()) {
        return false;
    }
    auto it = _targets.constFind(target);
    // The second test catches an empty function registered under the name; calling it would throw.
    if (it != _targets.constEnd() && *it) {
        const Opener opener = *it;
        return opener(context, query);
    }
    qCWarning(lcCore) << "link target not supported:" << target.left(100);
    functions::toast(S::of().goto_not_supported() + QStringLiteral(":") + address);
    return false;
}

// Keys and values are encoded separately, so a "&" or "=" inside them cannot split the query: the
// pair ("a", "x&y") becomes "?a=x%26y". The list form keeps repeated keys.
QString GotoHandler::buildGoto(const Params& params) {
    QString link = QStringLiteral("zvgoto://") + goto_handler_impl::webDomain() + QStringLiteral("/feedback");
    if (params.isEmpty()) return link;
    QStringList parts;
    for (const auto& [k, v] : params)
        parts << QString::fromUtf8(QUrl::toPercentEncoding(k)) + QStringLiteral("=") +
                     QString::fromUtf8(QUrl::toPercentEncoding(v));
    return link + QStringLiteral("?") + parts.join(QLatin1Char('&'));
}

void GotoHandler::resetForTest() { _targets.clear(); }

namespace functions {

bool isOpenableLink(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // Web links need a host, so "https:" alone fails; a zvgoto link passes without one.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    return scheme == QLatin1String("zvgoto");
}

bool openUrl(const QString& url, const OpenUrlOptions& o) {
    // The program's own links never reach the system opener.
    if (QUrl(url).scheme().compare(QLatin1String("zvgoto"), Qt::CaseInsensitive) == 0)
        return GotoHandler::instance().open(nullptr, url);
    const QString target = o.beautyUrl ? PackageUtils::beautyWebUrl(url) : url;
    // Strict parsing makes a malformed address invalid instead of repairing it, and
    // isOpenableLink() then refuses it. The check runs on the final address, after any client
    // parameters were added.
    const QUrl u(target, QUrl::StrictMode);
    if (!isOpenableLink(u)) {
        qCWarning(lcUi) << "refusing to open a link that is not http, https or zvgoto:" << url.left(200);
        return false;
    }
    // Exceptions from the host calls are logged and reported, then end in the false below, so
    // callers need to check only the result.
    try {
        IUiHost& host = UiHooks::host();
        if (!host.canOpenUrl(u)) return false;
        return host.openUrl(u);
    } catch (const std::exception& e) {
        qCCritical(lcUi) << "openUrl failed:" << url << e.what();
        UiHooks::reportError(QStringLiteral("openUrl failed: url=") + url + QStringLiteral(" ex=") +
                             QString::fromUtf8(e.what()));
    } catch (...) {
        qCCritical(lcUi) << "openUrl failed:" << url;
        UiHooks::reportError(QStringLiteral("openUrl failed: url=") + url + QStringLiteral(" ex=unknown"));
    }
    return false;
}

} // namespace functions
