/*
 * Converts a bill's extra values between JSON and BillExtra, and answers questions about its
 * refunds and reimbursements. fromJson checks the shape of the map, then hands the fields to small
 * readers: an unreadable integer falls back to a default, while the wrong kind of value for an
 * amount throws BeanError. toJson goes the other way and leaves out several fields that hold
 * nothing. The refund getters share one rule, that a valid older single refund wins over the rfds
 * map, so ids, count and total describe the same refunds.
 */
#include "bean/bill_extra.h"
#include "bean/json_amounts.h"

#include "utils/decimal.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

#include <cmath>

using namespace json_utils;

// Booleans, lists, maps and numbers that don't fit end at the warning below and give the default,
// so a bad integer doesn't stop a record from loading. Null gives the default without a log line.
qint64 BillExtra::parseAsInt(const Json& value, qint64 defaultValue) {
    if (value.is_number_integer()) {
        qint64 out = defaultValue;
        if (tryInt(value, out)) return out;
    } else if (value.is_null()) {
        return defaultValue;
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound lies just under 2^63, about 9.223e18, because casting a larger double to
        // qint64 is undefined. trunc cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
        if (std::isfinite(d) && std::fabs(d) < 9.2e18) {
            return qint64(std::trunc(d));
        }
    } else if (value.is_string()) {
        qint64 out = 0;
        const Json& v = value;
        // Only decimal integer texts; "12.5" is not one.
        const std::string& s = v.get_ref<const std::string&>();
        if (s.find_first_of(".eE") == std::string::npos && tryInt(v, out)) {
            return out;
        }
    }
    qCWarning(lcCore).noquote() << "not an integer:" << qstr(value.dump()).left(80);
    return defaultValue;
}

double BillExtra::parseAsDouble(const Json& value, double defValue) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_null()) {
        return defValue;
    }
    if (value.is_string()) {
        double out = 0;
        if (tryNum(value, out)) return out;
        qCWarning(lcCore).noquote() << "not a number:" << qstr(value.dump()).left(80);
        return defValue;
    }
    throw BeanError(std::string("a ") + value.type_name() + " where a number is expected");
}

std::optional<QStringList> BillExtra::parseJsonTags(const Json& map) {
    const Json* v = map.is_object() ? find(map, "tags") : nullptr;
    if (!v || !v->is_array()) {
        return std::nullopt;
    }
    QStringList out;
    for (const Json& item : *v) {
        // Items of another kind are passed over, so a list of "a", 3 and "b" gives a and b.
        if (item.is_string()) out.append(qstr(item.get_ref<const std::string&>()));
    }
    return out;
}

std::optional<QStringList> BillExtra::parseJsonImages(const Json& map) {
    const Json* v = map.is_object() ? find(map, "images") : nullptr;
    if (!v) {
        return std::nullopt;
    }
    // Declared outside the branch because list may point at it until the loop ends.
    Json decoded;
    const Json* list = v;
    if (v->is_string()) {
        decoded = decode(v->get_ref<const std::string&>());
        if (!decoded.is_array() && !decoded.is_null()) {
            throw BeanError("\"images\" text is not a list");
        }
        list = &decoded;
    }
    QStringList out;
    // A decoded null, or a value that is neither text nor list, gives an empty list rather than
    // none.
    if (!list->is_array()) {
        return out;
    }
    for (const Json& item : *list) {
        if (item.is_null()) continue;
        out.append(toStr(item, "images"));
    }
    return out;
}

std::optional<IdAmountMap> BillExtra::_parseMapList(const char* key, const Json& map) {
    const Json* v = find(map, key);
    // An empty list is accepted here as an empty map; a list with items throws below.
    if (isNull(v) || ((v->is_object() || v->is_array()) && v->empty())) {
        return std::nullopt;
    }
    if (!v->is_object()) {
        throw BeanError(std::string("\"") + key + "\" is not a map");
    }
    IdAmountMap out;
    out.reserve(qsizetype(v->size()));
    for (auto it = v->begin(); it != v->end(); ++it) {
        // JSON keys are text, so the id is parsed from it. An unreadable key becomes 0, and when
        // two keys give the same id the first amount stays.
        const qint64 id = parseAsInt(Json(it.key()));
        bool seen = false;
        for (const auto& e : out) {
            if (e.first == id) {
                seen = true;
                break;
            }
        }
        if (!seen) out.append({id, parseAsDouble(it.value())});
    }
    return out;
}

// Null tells toJson to leave the key out. Ids become text keys: id 7 with 12.5 is written as "7":
// 12.5.
Json BillExtra::_convertMapList(const std::optional<IdAmountMap>& map) {
    if (!map || map->isEmpty()) {
        return nullptr;
    }
    Json out = Json::object();
    for (const auto& e : *map) {
        out[std::to_string(e.first)] = e.second;
    }
    return out;
}

BillExtra BillExtra::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "bill extra")) return {};
    if (!map.is_object()) {
        throw BeanError("bill extra is not a map");
    }
    BillExtra e;
    e.baoxiaoed = int(parseAsInt(get(map, "baoxiaoed")));
    e.baoxiaotime = parseAsInt(get(map, "baoxiaotime"));
    // A negative value means that no amount was recorded. 0 is a real amount, so it can't be the
    // default here.
    e.baoxiaov = parseAsDouble(get(map, "baoxiaov"), -1.0);
    e.transfee = checkedAmount(parseAsDouble(get(map, "transfee")), "transfee");
    // Without the key, refundid stays -1 and hasOldRefund is false whatever refundv holds.
    if (map.contains("refundid")) {
        e.refundid = parseAsInt(get(map, "refundid"));
        e.refundv = optMoney(map, "refundv");
    }
    e.rfds = _parseMapList("rfds", map);
    if (const Json* c = find(map, "curr")) {
        if (!c->is_object() && !c->is_null()) {
            throw BeanError("\"curr\" is not a map");
        }
        e.curr = CurrencyExtra::fromJson(*c);
    }
    if (map.contains("refundsid")) {
        e.refundsid = parseAsInt(get(map, "refundsid"));
    }
    e.flag = int(parseAsInt(get(map, "flag")));
    e.bxs = _parseMapList("bxs", map);
    e.bxsid = parseAsInt(get(map, "bxsid"));
    e.tagIDs = parseJsonTags(map);
    return e;
}

Json BillExtra::toJson() const {
    Json j = Json::object();
    j["baoxiaoed"] = baoxiaoed;
    j["baoxiaotime"] = baoxiaotime;
    j["baoxiaov"] = baoxiaov;
    j["transfee"] = transfee;
    if (curr) j["curr"] = curr->toJson();
    if (Json m = _convertMapList(rfds); !m.is_null()) j["rfds"] = std::move(m);
    // hasOldRefund needs refundv above 0, which also proves that there is a value to dereference.
    if (hasOldRefund()) {
        j["refundid"] = refundid;
        j["refundv"] = *refundv;
    }
    if (refundsid > 0) j["refundsid"] = refundsid;
    if (flag != 0) j["flag"] = flag;
    if (Json m = _convertMapList(bxs); !m.is_null()) j["bxs"] = std::move(m);
    if (bxsid > 0) j["bxsid"] = bxsid;
    // Unlike the maps above, missing tags are written as an explicit null.
    j["tags"] = (tagIDs && !tagIDs->isEmpty()) ? jstrList(tagIDs) : Json(nullptr);
    return j;
}

// With refundid 5, refundv 3 and rfds holding bill 8, the result is 5 alone; the count is then 1
// and the total 3.
QList<qint64> BillExtra::getRefundBillIds() const {
    QList<qint64> ids;
    if (hasOldRefund()) {
        ids.append(refundid);
    } else if (rfds) {
        for (const auto& e : *rfds)
            ids.append(e.first);
    }
    return ids;
}

int BillExtra::getRefundCount() const {
    if (hasOldRefund()) return 1;
    return rfds ? int(rfds->size()) : 0;
}

bool BillExtra::hasRefunded() const { return hasOldRefund() || (rfds && !rfds->isEmpty()); }

double BillExtra::getTotalRefundMoney() const {
    if (hasOldRefund()) return *refundv;
    double sum = 0.0;
    if (rfds) {
        for (const auto& e : *rfds)
            sum = Decimal::add(sum, e.second);
    }
    return sum;
}

QList<qint64> BillExtra::getBaoxiaoEDBillIds() const {
    QList<qint64> ids;
    if (bxs) {
        for (const auto& e : *bxs)
            ids.append(e.first);
    }
    return ids;
}
