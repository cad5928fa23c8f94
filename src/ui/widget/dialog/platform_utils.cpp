#include "ui/widget/dialog/platform_utils.h"

#include "ui/base/navigator.h"
#include "ui/widget/dialog/zv_dialog_react.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotimer.h>

namespace platform_utils {

QCoro::Task<void> showDialogReact(const QWidget* context, std::optional<QString> title, std::optional<QString> message,
                                  DialogReactOptions o) {
    QPointer<Navigator> nav = Navigator::of(context);
    if (!nav) {
        delete o.messageWidget;
        co_return;
    }
    ZVDialogReact::Options d;
    d.title = std::move(title);
    d.message = std::move(message);
    d.messageWidget = o.messageWidget;
    d.confirmText = o.confirmText;
    d.cancelText = QStringLiteral("取消");
    d.confirmColor = o.themeColor;
    d.onConfirm = o.confirmCallback;
    d.onCancel = o.cancelCallback;
    d.withCancel = o.withCancel;
    d.withConfirm = o.withConfirm;
    auto* dialog = new ZVDialogReact(std::move(d));
    DialogRouteOptions route;
    route.barrierDismissible = o.barrierDismissible;
    route.escapeCloses = o.barrierDismissible;
    route.name = QStringLiteral("dialog_react");
    const int id = showZVDialog(context, dialog, route);
    if (!id) co_return;
    co_await nav->closed(id);
    // The dialog closes before it runs its callback, and this resumes inside the close: one turn
    // of the event loop lets the callback run before the caller goes on.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace platform_utils
