/*
 * Reads the signed-in user's log entries, newest first and at most kLimit, and formats their
 * times.
 */
#include "ui/userlog/user_log_logic.h"

#include "core/account_manager.h"
#include "database/user_log_dao.h"

#include <QtCore/QDateTime>

namespace user_log {

Entries load(const std::optional<QString>& tag) {
    QStringList wheres{QStringLiteral("userid")};
    QVariantList args{AccountManager::instance().getLoginUserId()};
    if (tag && !tag->isEmpty()) {
        wheres << QStringLiteral("tag");
        args << *tag;
    }
    Entries out;
    out.logs =
        UserLogDao().listAll(wheres, args, {.limit = kLimit, .orderCols = {OrderByCol{QStringLiteral("time"), false}}});
    // Tags come from the rows just read, so a chosen non-empty tag leaves at most itself in the
    // list.
    for (const UserLog& l : out.logs)
        if (l.tag && !out.tags.contains(*l.tag)) out.tags << *l.tag;
    return out;
}

QString timeText(qint64 ms) {
    return QDateTime::fromSecsSinceEpoch(ms / 1000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace user_log
