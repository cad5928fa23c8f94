/*
 * Tells by two fixed, case-sensitive prefixes whether a message is a layout warning to leave
 * unreported.
 */
#include "core/crash/app_error_white_list.h"

#include <QtCore/QStringList>

bool AppErrorWhiteList::shouldIgnore(const QString& text) {
    static const QStringList entries = {QStringLiteral("QLayout: "), QStringLiteral("QWidget::setMinimumSize: ")};
    for (const QString& e : entries) {
        if (text.startsWith(e)) return true;
    }
    return false;
}
