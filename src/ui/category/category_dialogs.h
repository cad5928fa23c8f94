#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <functional>
#include <optional>

class QWidget;

// The question dialogs of the category screens.
namespace category_dialogs {

struct ConfirmOptions {
    std::optional<QColor> confirmColor;
    bool withCancel = true;
    std::optional<QString> confirmText;
    bool barrierDismissible = true;
};
// Title, message, Cancel and Confirm; Confirm closes it and runs onConfirm. The route id.
int confirm(const QWidget* context, const QString& title, const QString& message, std::function<void()> onConfirm,
            const ConfirmOptions& o = {});

} // namespace category_dialogs
