/*
 * Turns a method name and a JSON argument into calls on RootHooks and GotoHandler. handle() picks
 * the branch by name: shortcuts run straight through, while recording and links are awaited. Only
 * the recording branch returns a payload. A shortcut or link that is refused, or fails with a
 * std::exception, is logged and still answered with ok, so the caller cannot tell it from success.
 */
#include "ui/startup/native_calls_logic.h"

#include "core/account_manager.h"
#include "core/global/root_hooks.h"
#include "core/goto_handler.h"
#include "utils/app_config.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

QCoro::Task<MethodResult> NativeCallsLogic::handle(const QString& method, const Json& argument) {
    if (method == QLatin1String("clickShortcut")) {
        clickShortcut(argument);
        co_return MethodResult::ok();
    }
    if (method == QLatin1String("receiveZelvoAutoToShortcuts"))
        co_return MethodResult::ok(co_await receiveAuto(argument));
    if (method == QLatin1String("handleZelvoURL")) {
        co_await handleUrl(argument);
        co_return MethodResult::ok();
    }
    co_return MethodResult::notImplemented();
}

void NativeCallsLogic::clickShortcut(const Json& argument) {
    if (!argument.is_string()) {
        qCWarning(lcUi) << "clickShortcut: the shortcut id is not a text";
        return;
    }
    const std::string id = argument.get<std::string>();
    QObject* ctx = context ? context() : nullptr;
    try {
        if (id == kAddSpend) {
            RootHooks::openBillEntry(ctx, 0);
        } else if (id == kAddIncome) {
            RootHooks::openBillEntry(ctx, 1);
        } else if (id == kStatics) {
            // Unlike the two entry shortcuts, this one opens its page only when checkLogin()
            // returns true.
            if (AccountManager::instance().checkLogin()) RootHooks::openBillStat(ctx);
        }
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "clickShortcut failed:" << e.what();
    }
}

QCoro::Task<NativeCallsLogic::Json> NativeCallsLogic::receiveAuto(const Json& argument) {
    // Filled by either handler, so both kinds of failure share the log line and reply at the end.
    QString message;
    try {
        if (!argument.is_string()) co_return Json{{"result", false}, {"message", "参数错误"}};
        const AutoResult r = co_await RootHooks::receiveAuto(QString::fromStdString(argument.get<std::string>()));
        // A result without a message sends JSON null, so the reply has both keys in every case.
        co_return Json{{"result", r.result}, {"message", r.message ? Json(r.message->toStdString()) : Json(nullptr)}};
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("unknown error");
    }
    qCWarning(lcUi) << "automatic recording failed:" << message;
    co_return Json{{"result", false}, {"message", message.toStdString()}};
}

QCoro::Task<void> NativeCallsLogic::handleUrl(const Json& argument) {
    try {
        // The order matters: operator[] on a const object requires the key to exist, so contains()
        // is asked first.
        if (!argument.is_object() || !argument.contains("url") || !argument["url"].is_string()) {
            qCWarning(lcUi) << "handleZelvoURL: no url";
            co_return;
        }
        // Strict parsing makes a malformed link invalid instead of quietly repairing it.
        const QUrl url(QString::fromStdString(argument["url"].get<std::string>()), QUrl::StrictMode);
        const bool zvgoto = url.scheme() == QLatin1String("zvgoto");
        if (!url.isValid() || (url.scheme() != QLatin1String("zelvo") && !zvgoto)) {
            qCWarning(lcUi) << "handleZelvoURL: not a zelvo: or zvgoto: link";
            co_return;
        }
        // Called only once the link has passed the checks, and before the first co_await, so the
        // flag is up while the link is still being followed.
        if (setUrlFlag) setUrlFlag();
        QPointer<QObject> ctx = context ? context() : nullptr;
        // Links of the x-callback host record bills; every other zelvo: link opens the page its
        // path names, as the same zvgoto: link does (zelvo://x/feedback?id=7).
        const QString callbackHost =
            AppConfig::string("links.app_link_host", QStringLiteral("x-callback-url")).toLower();
        // Both hosts are lower-cased, so case does not matter. The hook gets the whole argument,
        // not just the url.
        if (!zvgoto && url.host().toLower() == callbackHost) {
            co_await RootHooks::processXCallback(ctx, argument);
            co_return;
        }
        // Only the scheme changes; host, path and query are kept. A zvgoto: link passes through as
        // it is.
        QUrl target(url);
        target.setScheme(QStringLiteral("zvgoto"));
        if (!GotoHandler::instance().open(ctx, target.toString()))
            qCWarning(lcUi) << "handleZelvoURL: the link names no page:" << url.path();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "handleZelvoURL failed:" << e.what();
    }
}
