/*
 * Sends the installment plan calls and builds the JSON they carry. Callers of config and
 * prepayment first make the values with buildConfigValues or buildPrepayValues and pass them in,
 * while submit serializes the plan itself. Submit, config and prepayment share
 * InstallmentSubmitParser, which reads the plan and its bills from one answer. Deleting needs no
 * parser, as only success or failure matters.
 */
#include "core/network/api/installment_api.h"

#include "bean/api_results.h"
#include "bean/currency_extra.h"
#include "bean/filter/value_filters.h"
#include "bean/installment.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

namespace installment_api_impl {

using Json = nlohmann::ordered_json;

using InstallmentListParser = RecordListParser<Installment>;

// "install" and "bills". With requirePlan an answer without a readable plan is a failure;
// otherwise it is a success without the plan (the caller asks the server for it).
class InstallmentSubmitParser : public AbsParser<InstallmentSubmitBean> {
public:
    // The three calls below pass false, so their callers must check that install is set before
    // using it.
    explicit InstallmentSubmitParser(bool requirePlan) : _requirePlan(requirePlan) {}
    // A missing "install", or one that is not an object, leaves bean.install unset; with
    // _requirePlan that ends in a ParseError before the bills are read. Without it the bills are
    // still read, so an answer can yield bills and no plan.
    std::optional<InstallmentSubmitBean> parse(const Json* data) override {
        const Json& d = requireData(data);
        InstallmentSubmitBean bean;
        auto it = d.find("install");
        if (it != d.end() && it->is_object()) bean.install = Installment::fromJson(*it);
        if (_requirePlan && !bean.install) throw ParseError("the answer holds no readable \"install\"");
        bean.bills = readBillList(d, "bills");
        return bean;
    }

private:
    bool _requirePlan;
};

} // namespace installment_api_impl

using Json = nlohmann::ordered_json;

QString InstallmentAPI::buildSortValue(const SortFilter& sort) {
    return BaseFilter<QString>::buildFilterParams({&sort});
}

Json InstallmentAPI::buildPrepayValues(const PrepayValues& v) {
    // Each inner pair starts with a string, which makes nlohmann build an object and not an array.
    // ordered_json keeps the keys in the order written here, with the optional ones after them.
    Json m = {{"dataid", v.dataid}, {"bookid", v.bookid}, {"time", v.time},
              {"fee", v.fee},       {"money", v.money},   {"fromid", v.fromid}};
    if (!v.remark.isEmpty()) m["remark"] = v.remark.toStdString();
    if (!v.images.isEmpty()) {
        Json list = Json::array();
        // The JSON library does not know QString, so each key is converted to a UTF-8 std::string.
        for (const QString& key : v.images)
            list.push_back(key.toStdString());
        m["images"] = list;
    }
    // Both currency pointers are borrowed and read only during this call; null leaves the key out.
    if (v.spendCurrency) m["spendCurrency"] = v.spendCurrency->toJson();
    if (v.transferCurrency) m["transferCurrency"] = v.transferCurrency->toJson();
    return m;
}

// Writes numbers and not JSON booleans: true and false give {"incount":1,"feeincount":0}.
Json InstallmentAPI::buildConfigValues(bool inCount, bool feeInCount) {
    return Json{{"incount", inCount ? 1 : 0}, {"feeincount", feeInCount ? 1 : 0}};
}

QCoro::Task<APIResult> InstallmentAPI::list(const QString& uid, const SortFilter& sort) {
    CommonRequest r("installment", "list");
    r.userId(uid).param("flts", buildSortValue(sort));
    return r.withParser(std::make_shared<installment_api_impl::InstallmentListParser>()).post();
}

QCoro::Task<APIResult> InstallmentAPI::submit(const QString& uid, const Installment& plan, const QString& operationId) {
    CommonRequest r("installment", "submit");
    r.userId(uid).value(plan.toJson()).operation(operationId);
    return r.withParser(std::make_shared<installment_api_impl::InstallmentSubmitParser>(false)).post();
}

QCoro::Task<APIResult> InstallmentAPI::config(const QString& uid, qint64 planId, const Json& settings) {
    CommonRequest r("installment", "config");
    r.userId(uid).dataId(planId).value(settings);
    return r.withParser(std::make_shared<installment_api_impl::InstallmentSubmitParser>(false)).post();
}

QCoro::Task<APIResult> InstallmentAPI::prepayment(const QString& uid, const Json& values, const QString& operationId) {
    CommonRequest r("installment", "prepay");
    r.userId(uid).value(values).operation(operationId);
    return r.withParser(std::make_shared<installment_api_impl::InstallmentSubmitParser>(false)).post();
}

QCoro::Task<APIResult> InstallmentAPI::deletePlan(const QString& uid, qint64 planId) {
    return CommonRequest("installment", "delete").userId(uid).dataId(planId).post();
}
