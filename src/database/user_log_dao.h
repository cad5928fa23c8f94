#pragma once

namespace ports {
class UserLogWriter;
}

#include "bean/user_log.h"
#include "database/base_dao.h"

// The local log of user actions. Entries are written with insertOrReplace and listed with
// conditions; "id" is not the table's key (logid), so nothing is found or deleted by key.
class UserLogDao : public BaseDao<UserLog> {
public:
    UserLogDao() : BaseDao<UserLog>(QStringLiteral("user_log")) {}
    std::optional<UserLog> parseFromDB(const zdb::Row& row) const override { return UserLog::fromJson(row); }

    // Writes one entry; a failure is logged, never thrown (the log must not break the action).
    static void write(const UserLog& log);
    // Lets the application core write its entries (region switches) through this table.
    // The user log as the core's UserLogWriter service (installed by installServices()).
    static ports::UserLogWriter& coreWriter();
};
