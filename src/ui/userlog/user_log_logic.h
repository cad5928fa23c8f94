#pragma once

#include "bean/user_log.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

// The newest entries of the local operation log of the signed-in user, and their tags.
namespace user_log {

inline constexpr int kLimit = 400;

struct Entries {
    QList<UserLog> logs;
    QStringList tags; // every tag present (empty ones too), in order of first appearance
};
// A chosen tag narrows the read unless it is empty. Throws what the database throws.
Entries load(const std::optional<QString>& tag);
// "yyyy-MM-dd hh:mm:ss" of the entry's whole second, local time.
QString timeText(qint64 ms);

} // namespace user_log
