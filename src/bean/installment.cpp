/*
 * Converts installment plans and their bill template between JSON and objects, and works out the
 * amount a plan adds to its account. The template travels in the plan's "data" entry, as a nested
 * map in the server form and as JSON text in the database row, and reading accepts both.
 * Installment::fromJson wraps fromJsonOrThrow, so callers choose between a logged refusal and an
 * exception.
 */
#include "bean/installment.h"
#include "bean/json_amounts.h"

#include "bean/bill_extra.h"
#include "utils/decimal.h"

using namespace json_utils;

std::optional<InstallmentData> InstallmentData::fromJson(const Json& map) {
    // When the template arrives as text, the depth check on the plan saw a single string. The
    // decoded map therefore needs its own check.
    if (json_utils::refuseDeep(map, "installment data")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("installment data is not a map");
    InstallmentData d;
    if (const Json* c = find(map, "category")) {
        // string_to_map accepts the category as a map or as JSON text, and text is the form toJson
        // asks for in both the server form and the row.
        if (auto m = string_to_map(*c)) {
            if (auto cat = Category::fromJson(*m)) d.category = std::make_shared<const Category>(std::move(*cat));
        }
    }
    d.images = BillExtra::parseJsonImages(map);
    d.tags = BillExtra::parseJsonTags(map);
    d.billflag = intOr32(map, "billflag", 0);
    d.cateid = optInt(map, "cateid");
    d.remark = optStr(map, "remark");
    d.feetype = optStr(map, "feetype");
    d.lefttype = optStr(map, "lefttype");
    d.asset = optStr(map, "asset");
    d.prepay = optInt(map, "prepay");
    d.feeincount = optInt32(map, "feeincount");
    return d;
}

Json InstallmentData::toJson() const {
    Json j = Json::object();
    j["cateid"] = jopt(cateid);
    j["remark"] = jstr(remark);
    j["images"] = jstrList(images);
    j["feetype"] = jstr(feetype);
    j["lefttype"] = jstr(lefttype);
    j["category"] = convert_to_json(category.get(), true);
    j["asset"] = jstr(asset);
    j["billflag"] = billflag;
    j["feeincount"] = jopt(feeincount);
    j["prepay"] = jopt(prepay);
    j["tags"] = jstrList(tags);
    return j;
}

std::optional<Installment> Installment::fromJsonOrThrow(const Json& map) {
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("installment is not a map");
    Installment p;
    if (auto m = string_to_map(get(map, "data"))) {
        p.data = InstallmentData::fromJson(*m);
    }
    p.id = optInt(map, "id");
    p.assetid = optInt(map, "assetid");
    p.type = optInt32(map, "type");
    p.starttime = optInt(map, "starttime");
    p.createtime = optInt(map, "createtime");
    p.updatetime = optInt(map, "updatetime");
    p.totalcount = optInt32(map, "totalcount");
    p.count = optInt32(map, "count");
    p.packid = optInt(map, "packid");
    // An absent incount replaces the default 1 with none, and getMoneyWithFee then gives 0.
    p.incount = optInt32(map, "incount");
    p.name = optStr(map, "name");
    p.userid = optStr(map, "userid");
    // The status is read with a required reader, so a plan without one is refused, unlike a plan
    // without an id or a name.
    p.status = reqInt32(map, "status");
    // Each of the four amounts passes checkedAmount, so one that is too large or not finite
    // refuses the plan before it can enter a sum.
    p.totalmoney = checkedAmount(BillExtra::parseAsDouble(get(map, "totalmoney")), "totalmoney");
    p.totalfee = checkedAmount(BillExtra::parseAsDouble(get(map, "totalfee")), "totalfee");
    p.money = checkedAmount(BillExtra::parseAsDouble(get(map, "money")), "money");
    p.fee = checkedAmount(BillExtra::parseAsDouble(get(map, "fee")), "fee");
    return p;
}

std::optional<Installment> Installment::fromJson(const Json& map) {
    // The depth check sits here and not in fromJsonOrThrow, so direct callers of that method get
    // no check of the plan as a whole.
    if (json_utils::refuseDeep(map, "installment")) return std::nullopt;
    try {
        return fromJsonOrThrow(map);
    } catch (const std::exception& e) {
        logRefused("installment", e);
        return std::nullopt;
    }
}

Json Installment::write(bool dataAsText) const {
    Json j = Json::object();
    j["id"] = jopt(id);
    j["name"] = jstr(name);
    j["userid"] = jstr(userid);
    j["assetid"] = jopt(assetid);
    j["type"] = jopt(type);
    j["starttime"] = jopt(starttime);
    j["updatetime"] = jopt(updatetime);
    j["createtime"] = jopt(createtime);
    j["totalcount"] = jopt(totalcount);
    j["count"] = jopt(count);
    j["totalmoney"] = totalmoney;
    j["totalfee"] = totalfee;
    j["money"] = money;
    j["fee"] = fee;
    j["status"] = status;
    j["packid"] = jopt(packid);
    j["incount"] = jopt(incount);
    j["data"] = convert_to_json(data, dataAsText);
    return j;
}

Installment Installment::newInstance() {
    // The members' initial values supply the rest: status 1, incount 1 and zero amounts.
    Installment p;
    InstallmentData d;
    d.feetype = QStringLiteral("ave");
    d.lefttype = QStringLiteral("first");
    p.data = std::move(d);
    return p;
}

double Installment::getMoneyWithFee() const {
    // An incount of none also differs from 1 and gives 0. Otherwise money 100 and fee 2.5 give
    // 102.5 when the fee counts, and 100 when it does not.
    if (incount != 1) return 0.0;
    if (isFeeInCount()) return Decimal::add(money, fee);
    return money;
}
