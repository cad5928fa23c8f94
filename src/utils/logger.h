#pragma once

#include <QtCore/QString>

// The console logger: error and warning lines under the zelvo.core category, nothing written to
// a file. New code logs through the categories of utils/log_categories.h directly.
namespace logger {
void loge(const QString& message);
void logw(const QString& message);
// True while a user is signed in whose id is one of the configured debug user ids.
bool showDebugInfo();
} // namespace logger
