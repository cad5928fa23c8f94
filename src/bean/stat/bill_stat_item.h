#pragma once

#include "bean/stat/stat_set.h"

#include <QtCore/QString>

#include <optional>

class Bill;

// The contribution of one bill to every accumulator of a StatSet. The classification of a bill
// (spend or income, reimbursement, refund, transfer, fee or coupon, flagged amounts) lives here.
class BillStatItem {
public:
    int type;
    StatSet statSet;

    explicit BillStatItem(int billType) : type(billType) {}

    struct Options {
        std::optional<QString> convertCurrency; // none: the base currency
    };
    // forBudget: a bill counts unless it is flagged not in budget; otherwise unless flagged not
    // counted.
    static BillStatItem fromBill2(const Bill& bill, bool forBudget, const Options& opts = {});
    static BillStatItem fromBill(const Bill& bill, const Options& opts = {}) { return fromBill2(bill, false, opts); }
};
