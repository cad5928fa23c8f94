#pragma once

#include "bean/currency_extra.h"
#include "bean/json_utils.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <optional>

// Bill id to amount, in insertion order (refunds, reimbursements).
using IdAmountMap = QList<QPair<qint64, double>>;

// What a bill carries beyond its columns: fee or coupon, refunds, reimbursements, links back
// to the source bill, flag bits, currency values and tag ids. Both the older single refund and
// "reimbursed" mark and the newer maps are kept.
struct BillExtra {
    int baoxiaoed = 0;
    qint64 baoxiaotime = 0;
    double baoxiaov = -1.0;
    double transfee = 0.0;
    qint64 refundid = -1;
    std::optional<double> refundv = 0.0;
    std::optional<IdAmountMap> rfds;
    qint64 refundsid = -1;
    int flag = 0;
    std::optional<IdAmountMap> bxs;
    qint64 bxsid = -1;
    std::optional<CurrencyExtra> curr;
    std::optional<QStringList> tagIDs;

    enum Flag { NotCount = 1, NotBudget = 2 };

    // Throws BeanError for a malformed extra (see the readers below).
    static BillExtra fromJson(const Json& map);
    Json toJson() const;

    bool isHasFlag(int f) const { return (flag & f) == f; }

    bool hasOldRefund() const { return refundid > 0 && refundv.value_or(0.0) > 0; }
    QList<qint64> getRefundBillIds() const;
    int getRefundCount() const;
    bool hasRefunded() const;
    double getTotalRefundMoney() const;

    QList<qint64> getBaoxiaoEDBillIds() const;
    int getBaoxiaoEDCount() const { return bxs ? int(bxs->size()) : 0; }
    bool hasBaoxiaoEdV2() const { return bxs && !bxs->isEmpty(); }

    // Lenient readers shared by every record. Unreadable texts log a line and give the default.
    static qint64 parseAsInt(const Json& value, qint64 defaultValue = 0);
    // Throws BeanError for a boolean, list or map.
    static double parseAsDouble(const Json& value, double defValue = 0.0);
    // The text items under "tags"; none without the key or when it is not a list.
    static std::optional<QStringList> parseJsonTags(const Json& map);
    // The keys under "images": none without the key, empty for null; throws for a non-text item.
    static std::optional<QStringList> parseJsonImages(const Json& map);

    static std::optional<IdAmountMap> _parseMapList(const char* key, const Json& map);
    static Json _convertMapList(const std::optional<IdAmountMap>& map);

    bool operator==(const BillExtra&) const = default;
};

Q_DECLARE_METATYPE(BillExtra)
