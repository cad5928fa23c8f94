#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QObject;
class QUrlQuery;

// Opens the target addresses the server hands out: web pages in the system browser, links of
// the program's own "zvgoto" scheme on the page named by the link's path. Screens register the
// pages they own; an unregistered target is treated as unknown.
class GotoHandler {
public:
    // Opens a target with the link's query; gives the link's result. context may be null (the
    // root view's navigator is meant then).
    using Opener = std::function<bool(QObject* context, const QUrlQuery& query)>;
    using Params = QList<QPair<QString, QString>>;

    static GotoHandler& instance();

    void registerTarget(const QString& name, Opener opener);
    void unregisterTarget(const QString& name);

    QCoro::Task<bool> openGoto(QObject* context, const std::optional<QString>& address);
    // The same, at once.
    bool open(QObject* context, const std::optional<QString>& address);

    // "zvgoto://<web domain>/feedback", with params as the query in their order.
    static QString buildGoto(const Params& params = {});
    // "open_budget" for zvgoto://h/open_budget and zvgoto://h/open_budget/.
    static QString targetOf(const QString& path);

    void resetForTest();

private:
    bool _goto(QObject* context, const QString& address);
    QHash<QString, Opener> _targets;
    bool _fromWebAddress = false; // opening a zvgoto link taken from a web page address
};

class QUrl;

namespace functions {

struct OpenUrlOptions {
    bool beautyUrl = true; // add the client parameters first
};
// Opens http, https and "zvgoto" links with the system's handler; anything else is refused.
bool openUrl(const QString& url, const OpenUrlOptions& o = {});
// An http or https link with a host, or one of the program's own "zvgoto" links.
bool isOpenableLink(const QUrl& url);

} // namespace functions
