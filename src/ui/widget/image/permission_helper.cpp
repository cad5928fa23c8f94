/*
 * Logs the error text as a warning, shows the user a fixed message without it, and reports the
 * text through UiHooks.
 */
#include "ui/widget/image/permission_helper.h"

#include "ui/base/toast.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>

void permission_helper::onNoImagePermission(const QWidget* context, const QString& text) {
    qCWarning(lcUi).noquote() << "image pick failed:" << text;
    Toast::show(context, QStringLiteral("图片选择失败"));
    UiHooks::reportError(text);
}
