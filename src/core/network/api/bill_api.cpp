/*
 * Turns the values of a refund into JSON and posts them against the source bill. The caller runs
 * buildRefundValues first and passes its result to refund, whose answer is read as a list of
 * bills.
 */
#include "core/network/api/bill_api.h"

#include "bean/currency_extra.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

using Json = nlohmann::ordered_json;

namespace bill_api_impl {

// A list of texts, or null for an empty one.
Json textList(const QStringList& list) {
    if (list.isEmpty()) return nullptr;
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace bill_api_impl

Json BillAPI::buildRefundValues(const RefundValues& v) {
    // Money, time and images are present in every result; the keys below are added when set. For
    // tags, a missing key (not given) differs from null (given but empty), so the two cases must
    // stay apart.
    Json m = {{"money", v.money}, {"time", v.time}, {"images", bill_api_impl::textList(v.images)}};
    if (!v.remark.isEmpty()) m["remark"] = v.remark.toStdString();
    if (v.billid) m["billid"] = *v.billid;
    if (v.assetid) m["assetid"] = *v.assetid;
    if (v.currency) m["currency"] = v.currency->toJson();
    if (v.tags) m["tags"] = bill_api_impl::textList(*v.tags);
    return m;
}

QCoro::Task<APIResult> BillAPI::refund(const QString& uid, qint64 sourceBillId, const Json& refund,
                                       const QString& operationId) {
    CommonRequest r("bill", "refund2");
    r.userId(uid).dataId(sourceBillId).value(refund);
    // An empty id adds no key at all, so such a request carries nothing to match a repeat by.
    if (!operationId.isEmpty()) r.param("opid", operationId);
    return r.withParser(std::make_shared<BillListParser>()).post();
}
