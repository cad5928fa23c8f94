/*
 * Gives the category screens one way to ask a question: confirm puts its arguments and options
 * into a ZVDialogReact, shows it and returns the id of its route.
 */
#include "ui/category/category_dialogs.h"

#include "ui/widget/dialog/zv_dialog_react.h"

namespace category_dialogs {

int confirm(const QWidget* context, const QString& title, const QString& message, std::function<void()> onConfirm,
            const ConfirmOptions& o) {
    // withConfirm is fixed, so the options can drop Cancel but not Confirm.
    auto* dialog = new ZVDialogReact({.title = title,
                                      .message = message,
                                      .confirmText = o.confirmText,
                                      .confirmColor = o.confirmColor,
                                      .onConfirm = std::move(onConfirm),
                                      .withCancel = o.withCancel,
                                      .withConfirm = true});
    return showZVDialog(context, dialog, {.barrierDismissible = o.barrierDismissible});
}

} // namespace category_dialogs
