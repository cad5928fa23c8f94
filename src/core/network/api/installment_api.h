#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class Installment;
class SortFilter;
struct CurrencyExtra;

// Installment plans with early repayment.
class InstallmentAPI {
public:
    using Json = nlohmann::ordered_json;

    // "flts" of the plan and task lists: {"sort": "<field>,<1|0>"}.
    static QString buildSortValue(const SortFilter& sort);

    struct PrepayValues {
        qint64 dataid = -1; // the plan
        qint64 bookid = -1;
        qint64 time = 0; // seconds
        double fee = 0.0;
        double money = 0.0;
        qint64 fromid = -1; // the paying account
        QString remark;
        QStringList images;
        const CurrencyExtra* spendCurrency = nullptr;
        const CurrencyExtra* transferCurrency = nullptr;
    };
    // "v" of prepay; the remark, images and currency values only when present.
    static Json buildPrepayValues(const PrepayValues& values);
    // "v" of config: the two counting flags as 1 or 0.
    static Json buildConfigValues(bool inCount, bool feeInCount);

    QCoro::Task<APIResult> list(const QString& uid, const SortFilter& sort); // QList<Installment>
    QCoro::Task<APIResult> submit(const QString& uid, const Installment& plan,
                                  const QString& operationId = {}); // InstallmentSubmitBean
    QCoro::Task<APIResult> config(const QString& uid, qint64 planId, const Json& settings);
    QCoro::Task<APIResult> prepayment(const QString& uid, const Json& values,
                                      const QString& operationId = {}); // InstallmentSubmitBean
    QCoro::Task<APIResult> deletePlan(const QString& uid, qint64 planId);
};
