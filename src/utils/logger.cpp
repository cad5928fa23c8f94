/*
 * Sends ready-made text to the zelvo.core category and looks the signed-in user up in a configured
 * list.
 */
#include "utils/logger.h"

#include "utils/app_config.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtCore/QDebug>

namespace logger {

void loge(const QString& message) { qCCritical(lcCore).noquote() << message; }

void logw(const QString& message) { qCWarning(lcCore).noquote() << message; }

bool showDebugInfo() {
    const QString uid = Session::userId();
    // Signed out, the list is not consulted, so an empty entry in it cannot match.
    if (uid.isEmpty()) return false;
    return AppConfig::stringList("debug.user_ids").contains(uid);
}

} // namespace logger
