#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

class Bill;

// Every text that shows a bill's amount: the main amount, the full amount before fee or coupon,
// the conversion to another currency and the secondary lines (refund, reimbursement, fee or
// coupon, actual amount).
struct BillMoneyItems {
    QString totalMoneyStr;
    int showBillType = 0; // the type whose sign and colour the main amount takes
    QString showMoneyStr;
    std::optional<QString> convertMoneyStr;
    QStringList subItems;
    std::optional<QString> baoxiaoDiffStr; // reimbursed minus net; only for a reimbursed bill
};

struct DisplayMoneyOptions {
    bool withReal = false; // adds the actual-amount line (the detail sheet)
};

namespace BillDataHelper {
BillMoneyItems getDisplayMoney(const Bill& bill, const DisplayMoneyOptions& o = {});
} // namespace BillDataHelper

// The two runs of a bill row's amount: the money (coloured by billType) and the caption.
struct BillMoneyRuns {
    QString money;
    int billType = 0; // the colour of the money run (base getBillColor)
    std::optional<QString> caption;
};

namespace BillViewHelper {
BillMoneyRuns getBillMoney(const Bill& bill);
// Whether getBillMoney gives a caption, without making it.
bool hasMoneyCaption(const Bill& bill);
} // namespace BillViewHelper
