/*
 * Sends the calls for saving plans and their deposits. A deposit takes two steps: buildBillInfo
 * turns the bill into JSON, and deposit sends that JSON beside the amount, remark and time. Plan
 * ids are strings here, and an empty one marks a plan that does not exist yet. The helpers in the
 * namespace convert Qt values for the JSON and for optional parameters.
 */
#include "core/network/api/saving_plan_api.h"

#include "bean/currency_extra.h"
#include "bean/saving_plan.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

using Json = nlohmann::ordered_json;

namespace saving_plan_api_impl {

// An empty list gives [] and not null, so the key it fills keeps its array type.
Json textList(const QStringList& list) {
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

// Lets an empty remark reach param as no value instead of as an empty text.
std::optional<QString> nonEmpty(const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); }

} // namespace saving_plan_api_impl

// Two kinds of gaps are kept apart: "currency" and "tags" are left out when there is nothing to
// send, while the asset ids stay in as null. A bill with only outAssetId 5 gives
// {"images":[],"outAssetId":5,"inAssetId":null,"bookId":-1}.
Json SavingPlanAPI::buildBillInfo(const std::optional<DepositBill>& bill) {
    if (!bill) return Json::object();
    Json m = {{"images", saving_plan_api_impl::textList(bill->images)}};
    if (bill->currency) m["currency"] = bill->currency->toJson();
    if (!bill->tags.isEmpty()) m["tags"] = saving_plan_api_impl::textList(bill->tags);
    // Both branches are wrapped in Json because a number and nullptr have no common type for the
    // conditional operator.
    m["outAssetId"] = bill->outAssetId ? Json(*bill->outAssetId) : Json(nullptr);
    m["inAssetId"] = bill->inAssetId ? Json(*bill->inAssetId) : Json(nullptr);
    m["bookId"] = bill->bookId;
    return m;
}

QCoro::Task<APIResult> SavingPlanAPI::list(const QString& uid) {
    CommonRequest r("saving", "list");
    r.userId(uid);
    return r.withParser(std::make_shared<SavingPlanListParser>()).post();
}

QCoro::Task<APIResult> SavingPlanAPI::submit(const QString& uid, const SavingPlan& plan) {
    CommonRequest r("saving", "submit");
    r.userId(uid)
        .dataId(plan.planid) // "" for a new plan
        .param("mode", savingsModeName(plan.mode))
        .param("name", plan.name)
        .param("currency", plan.currency);
    // A null rule is not sent at all; the other fields go out even when they are empty.
    if (!plan.rule.is_null()) r.param("rule", plan.rule);
    r.param("remark", plan.remark).param("icon", plan.icon).param("color", plan.color);
    return r.withParser(std::make_shared<SavingPlanParser>()).post();
}

QCoro::Task<APIResult> SavingPlanAPI::deletePlan(const QString& uid, const QString& planId, bool deleteBills) {
    CommonRequest r("saving", "delete");
    r.userId(uid).dataId(planId).param("deleteBills", deleteBills);
    // The answer's data is a single number, hence the integer parser.
    return r.withParser(std::make_shared<IntValueParser>()).post();
}

QCoro::Task<APIResult> SavingPlanAPI::reorder(const QString& uid, const QStringList& planIds) {
    return CommonRequest("saving", "reorder").userId(uid).value(planIds).post();
}

QCoro::Task<APIResult> SavingPlanAPI::deposit(const QString& uid, const QString& planId, const QString& remark,
                                              qint64 time, const Json& billInfo, double amount,
                                              const QString& operationId) {
    CommonRequest r("saving", "deposit");
    r.userId(uid)
        .dataId(planId)
        .param("amount", amount)
        .param("remark", saving_plan_api_impl::nonEmpty(remark))
        .param("billInfo", billInfo)
        .param("time", time)
        .operation(operationId);
    return r.withParser(std::make_shared<SavingPlanDepositParser>()).post();
}

QCoro::Task<APIResult> SavingPlanAPI::cancelDeposit(const QString& uid, const std::optional<QString>& depositId) {
    // Without a deposit id the call is still made, with an empty data id.
    return CommonRequest("saving", "canceldeposit").userId(uid).dataId(depositId.value_or(QString())).post();
}
