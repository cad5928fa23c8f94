/*
 * Binds auto-bill log records to their table; reads go through fromJson, writes through the
 * inherited toRow and toDbJson.
 */
#pragma once

#include "bean/auto_bill_log.h"
#include "database/base_dao.h"

// The log of bills recorded automatically.
class AutoBillLogDao : public BaseDao<AutoBillLog> {
public:
    AutoBillLogDao() : BaseDao<AutoBillLog>(QStringLiteral("auto_bill_log4")) {}
    std::optional<AutoBillLog> parseFromDB(const zdb::Row& row) const override { return AutoBillLog::fromJson(row); }
};
