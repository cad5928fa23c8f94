#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <functional>
#include <optional>

#include <QCoroTask>

class QWidget;

namespace platform_utils {

struct DialogReactOptions {
    bool barrierDismissible = true;
    std::function<void()> cancelCallback;
    std::function<void()> confirmCallback;
    QString confirmText = QStringLiteral("确定");
    QWidget* messageWidget = nullptr; // shown in place of the message; the dialog takes it
    std::optional<QColor> themeColor;
    bool withCancel = true;
    bool withConfirm = true;
};

// The confirm dialog as a modal route: Confirm closes it, then runs confirmCallback; Cancel runs
// cancelCallback; a tap outside (when allowed) closes it with neither. Ends when it has closed.
QCoro::Task<void> showDialogReact(const QWidget* context, std::optional<QString> title, std::optional<QString> message,
                                  DialogReactOptions o = {});

} // namespace platform_utils
