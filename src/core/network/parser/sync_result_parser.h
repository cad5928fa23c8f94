#pragma once

#include "core/network/parser/abs_parser.h"
#include "database/bill_dao.h"

#include <QtCore/QMetaType>

#include <optional>

// The answer of a push: the verdict on the bills.
struct SyncDataAll {
    std::optional<SyncDataSet> bill;
};
Q_DECLARE_METATYPE(SyncDataAll)

// Reads "sync_result" (or the data itself), then its "bill" (or that same object), as the verdict.
// A verdict of the wrong shape is a format failure.
class SyncResultParser : public AbsParser<SyncDataAll> {
public:
    std::optional<SyncDataAll> parse(const Json* data) override;
    static SyncDataSet readDataSet(const Json& object);
};
