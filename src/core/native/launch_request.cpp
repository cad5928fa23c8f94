/*
 * Turns the command line into one call, a method name with its argument, for the running instance
 * to carry out. The first argument decides the form: an option with exactly one value, or a single
 * link. Without arguments the request comes back as constructed, which is a valid result, unlike
 * the nullopt of a refusal.
 */
#include "core/native/launch_request.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

#include <functional>

std::optional<LaunchRequest> LaunchRequest::parse(const QStringList& arguments,
                                                  const std::function<QString()>& stdinText) {
    // arguments[0] is the program.
    const QStringList args = arguments.mid(1);
    LaunchRequest r;
    if (args.isEmpty()) return r;
    const QString first = args.front();
    if (first == QLatin1String("--shortcut")) {
        if (args.size() != 2 || args[1].isEmpty() || args[1].size() > 200) {
            qCWarning(lcCore) << "--shortcut needs one shortcut id";
            return std::nullopt;
        }
        r.method = QStringLiteral("clickShortcut");
        r.argument = args[1].toStdString();
        return r;
    }
    if (first == QLatin1String("--auto-record")) {
        if (args.size() != 2) {
            qCWarning(lcCore) << "--auto-record needs one payload, or - to read it from the standard input";
            return std::nullopt;
        }
        // stdinText is called only for "-", so the other forms do not wait for input; without such
        // a function the payload is empty.
        QString payload = args[1];
        if (payload == QLatin1String("-")) payload = stdinText ? stdinText() : QString();
        // Any text goes on: the instance answers one that is not JSON with its refusal.
        r.method = QStringLiteral("receiveZelvoAutoToShortcuts");
        r.argument = payload.toStdString();
        r.printReply = true;
        return r;
    }
    if (args.size() == 1) {
        const QUrl url(first, QUrl::StrictMode);
        // QUrl gives the scheme in lower case, so a link typed as ZELVO: passes too; the text
        // itself goes on as typed.
        if (url.isValid() && (url.scheme() == QLatin1String("zelvo") || url.scheme() == QLatin1String("zvgoto"))) {
            r.method = QStringLiteral("handleZelvoURL");
            r.argument = {{"url", first.toStdString()}, {"fromApp", ""}};
            return r;
        }
    }
    qCWarning(lcCore)
        << "arguments not understood; only zelvo: and zvgoto: links, --shortcut and --auto-record are taken";
    return std::nullopt;
}
