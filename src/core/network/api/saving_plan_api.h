/*
 * Declares the saving plan calls and the bill data that may go with a deposit. Callers fill a
 * DepositBill, pass it through buildBillInfo and give the result to deposit.
 */
#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class SavingPlan;
struct CurrencyExtra;

// Saving plans and their deposits.
class SavingPlanAPI {
public:
    using Json = nlohmann::ordered_json;

    // The bill recorded with a deposit.
    struct DepositBill {
        QStringList images;
        // Not owned: the object must live until buildBillInfo has returned.
        const CurrencyExtra* currency = nullptr; // only when the amount was converted
        QStringList tags;
        // None is sent as null, not left out; the same holds for inAssetId.
        std::optional<qint64> outAssetId;
        std::optional<qint64> inAssetId;
        // Sent as it stands, so an unset book goes out as -1.
        qint64 bookId = -1;
    };
    // "billInfo": {} without a bill.
    static Json buildBillInfo(const std::optional<DepositBill>& bill);

    QCoro::Task<APIResult> list(const QString& uid);                           // QList<SavingPlan>
    // A plan whose planid is empty is submitted as a new one.
    QCoro::Task<APIResult> submit(const QString& uid, const SavingPlan& plan); // SavingPlan
    QCoro::Task<APIResult> deletePlan(const QString& uid, const QString& planId, bool deleteBills);
    QCoro::Task<APIResult> reorder(const QString& uid, const QStringList& planIds);
    QCoro::Task<APIResult> deposit(const QString& uid, const QString& planId, const QString& remark, qint64 time,
                                   const Json& billInfo, double amount,
                                   const QString& operationId = {}); // SavingPlanDepositResult
    QCoro::Task<APIResult> cancelDeposit(const QString& uid, const std::optional<QString>& depositId);
};
