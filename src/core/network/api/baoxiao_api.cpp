/*
 * Builds and posts the requests that reimburse bills, cancel a reimbursement and run "upgradev2".
 * The caller makes the per-bill amounts with buildAmounts first and hands that Json to baoxiao,
 * which sends it as the request's value. Reimbursing and cancelling both pass on an operation id.
 */
#include "core/network/api/baoxiao_api.h"

#include "bean/currency_extra.h"
#include "core/network/abs_request.h"
#include "core/network/param_value.h"
#include "core/network/parser/record_parsers.h"

using Json = nlohmann::ordered_json;

// The currency pointer of a share is read during this call, so its CurrencyExtra must still be
// alive here; when set, it takes the place of the plain money. Bill 12 with money 30.5 and no
// currency gives {"12": {"money": 30.5}}. A second share for the same bill overwrites the first.
Json BaoxiaoAPI::buildAmounts(const QList<Share>& shares) {
    Json m = Json::object();
    for (const Share& s : shares) {
        const std::string key = std::to_string(s.billId);
        if (s.currency)
            m[key] = Json{{"curr", s.currency->toJson()}};
        else
            m[key] = Json{{"money", s.money}};
    }
    return m;
}

namespace baoxiao_api_impl {
ParamValue listOrNull(const std::optional<QStringList>& list) {
    if (!list || list->isEmpty()) return ParamValue(Json(nullptr));
    return ParamValue(*list);
}
} // namespace baoxiao_api_impl

QCoro::Task<APIResult> BaoxiaoAPI::baoxiao(const QString& uid, qint64 accountId, qint64 time,
                                           const std::optional<QStringList>& images, const Json& amounts,
                                           const QString& remark, const std::optional<QStringList>& tags,
                                           const QString& operationId) {
    using baoxiao_api_impl::listOrNull;
    CommonRequest r("baoxiao", "baoxiao");
    r.userId(uid).value(amounts);
    if (!remark.isEmpty()) r.param("remark", remark);
    r.param("tags", listOrNull(tags)).param("images", listOrNull(images));
    if (accountId > 0) r.dataId(accountId);
    r.param("bxtime", time).operation(operationId);
    return r.withParser(std::make_shared<BaoxiaoResultParser>()).post();
}

QCoro::Task<APIResult> BaoxiaoAPI::cancelBaoXiao(const QString& uid, const QList<qint64>& billIds,
                                                 const QString& operationId) {
    // The ids are joined into text first, so value() receives a string and not a list.
    const QString text = ParamValue(billIds).text();
    CommonRequest r("baoxiao", "cancelbaoxiao");
    r.userId(uid).value(text).operation(operationId);
    return r.withParser(std::make_shared<IntListParser>()).post();
}

QCoro::Task<APIResult> BaoxiaoAPI::upgradeV2(const QString& uid) {
    CommonRequest r("baoxiao", "upgradev2");
    r.userId(uid);
    return r.withParser(std::make_shared<IntValueParser>()).post();
}
