/*
 * Turns asset types, their flat list entries, banks and wallet cards to and from JSON, and names
 * the numeric type codes. The readers first drop input that refuseDeep rejects.
 * AssetType::fromJson lets its exceptions out, and AssetTypeWrapper::fromJson, which calls it,
 * catches them, logs and answers none for the whole entry; banks and cards catch their own.
 * buildGroups then folds the flat list into headers with their types, which works only while the
 * list keeps its order.
 */
#include "bean/asset_type.h"

#include "generated/s.h"

#include <cmath>

using namespace json_utils;

std::optional<AssetType> AssetType::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "asset type")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    // Throws instead of answering none, because a wrapper left without a type would be taken by
    // buildGroups for a group header.
    if (!map.is_object()) throw BeanError("asset type is not a map");
    AssetType t;
    t.icon = optStr(map, "icon");
    t.name = optStr(map, "name");
    t.type = optInt32(map, "type");
    t.stype = optInt32(map, "stype");
    t.c = optStr(map, "c");
    return t;
}

Json AssetType::toJson() const {
    Json j = Json::object();
    j["icon"] = jstr(icon);
    j["name"] = jstr(name);
    j["type"] = jopt(type);
    j["stype"] = jopt(stype);
    j["c"] = jstr(c);
    return j;
}

QString AssetType::getTypeName(int type) {
    const S& s = S::of();
    switch (type) {
    case 1: return s.asset_type_money();
    case 2: return s.asset_type_credit();
    case 3: return s.asset_type_recharge();
    case 4: return s.asset_type_invest();
    case 5: return s.asset_type_debtloan();
    default: return QStringLiteral("--");
    }
}

std::optional<AssetTypeWrapper> AssetTypeWrapper::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "asset type wrapper")) return std::nullopt;
    if (!map.is_object()) return std::nullopt;
    try {
        AssetTypeWrapper w;
        w.name = optStr(map, "name");
        // When no map comes out of "type", the field stays unset, and that alone marks the entry
        // as a header.
        if (auto m = string_to_map(get(map, "type"))) w.type = AssetType::fromJson(*m);
        return w;
    } catch (const std::exception& e) {
        logRefused("asset type", e);
        return std::nullopt;
    }
}

Json AssetTypeWrapper::toJson() const {
    Json j = Json::object();
    j["name"] = jstr(name);
    j["type"] = convert_to_json(type, true);
    return j;
}

// The list A, x, y, B, z, where A and B have no type, gives A with x and y, then B with z. A
// header with no types after it still yields an empty group.
QList<AssetTypeWrapper::Group> AssetTypeWrapper::buildGroups(const QList<AssetTypeWrapper>& list) {
    QList<Group> groups;
    for (const AssetTypeWrapper& w : list) {
        if (!w.type) {
            groups.append({w.name.value_or(QString()), {}});
        } else if (!groups.isEmpty()) {
            groups.last().types.append(*w.type);
        }
    }
    return groups;
}

std::optional<Bank> Bank::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "bank")) return std::nullopt;
    if (!map.is_object()) return std::nullopt;
    try {
        Bank b;
        b.icon = optStr(map, "icon");
        // Only the name is required; a bank without one is refused as a whole.
        b.name = reqStr(map, "name");
        b.c = optStr(map, "c");
        b.name2 = optStr(map, "name2");
        b.name3 = optStr(map, "name3");
        b.type = strOr(map, "type", QString(""));
        return b;
    } catch (const std::exception& e) {
        logRefused("bank", e);
        return std::nullopt;
    }
}

Json Bank::toJson() const {
    Json j = Json::object();
    j["icon"] = jstr(icon);
    j["name"] = name.toStdString();
    j["c"] = jstr(c);
    j["name2"] = jstr(name2);
    j["name3"] = jstr(name3);
    j["type2"] = type.toStdString();
    return j;
}

std::optional<Card> Card::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "card")) return std::nullopt;
    // An empty map counts as no card and is not logged, unlike a map that lacks a required field.
    if (!map.is_object() || map.empty()) return std::nullopt;
    try {
        Card c;
        const Json& id = get(map, "id");
        if (!id.is_null()) {
            qint64 v = 0;
            // A numeric id is turned into text so that both forms pass the same test: 12 and "12"
            // give 12, while 12.0 becomes "12.0" and leaves the id unset. A bad id does not refuse
            // the card.
            const Json text = id.is_string() ? id : Json(id.dump());
            if (text.is_string() && text.get_ref<const std::string&>().find_first_of(".eE") == std::string::npos &&
                tryInt(text, v)) {
                c.id = v;
            }
        }
        c.userid = reqStr(map, "userid");
        const Json& type = get(map, "type");
        // A type in text form such as "1" refuses the card, as does a number that does not fit 32
        // bits.
        if (!type.is_number()) throw BeanError("\"type\" is not a number");
        c.type = checkedInt32(truncatedInt(type, "type"), "type");
        // Creation time and sort order are lenient about form: a value that is not a number leaves
        // them at none and 0.
        if (const Json& t = get(map, "createtime"); t.is_number()) c.createtime = truncatedInt(t, "createtime");
        if (const Json& s = get(map, "sort"); s.is_number()) c.sort = checkedInt32(truncatedInt(s, "sort"), "sort");
        c.cardno = optStr(map, "cardno");
        c.bank = optStr(map, "bank");
        c.owner = optStr(map, "owner");
        c.remark = optStr(map, "remark");
        // A missing or null "images" leaves the field unset, while text holding JSON null gives an
        // empty list. Text that decodes to something else, such as a map, throws and so refuses
        // the card.
        if (const Json* images = find(map, "images"); images && !images->is_null()) {
            Json decoded = images->is_string() ? decode(images->get_ref<const std::string&>()) : *images;
            if (images->is_string() && !decoded.is_array() && !decoded.is_null()) {
                throw BeanError("\"images\" text is not a list");
            }
            c.images = decoded.is_array() ? toStrList(decoded, "images") : QStringList();
        }
        return c;
    } catch (const std::exception& e) {
        logRefused("card", e);
        return std::nullopt;
    }
}

Json Card::toJson() const {
    Json j = Json::object();
    j["id"] = jopt(id);
    j["userid"] = userid.toStdString();
    j["type"] = type;
    j["cardno"] = jstr(cardno);
    j["bank"] = jstr(bank);
    j["owner"] = jstr(owner);
    j["remark"] = jstr(remark);
    j["createtime"] = jopt(createtime);
    j["sort"] = sort;
    // The list is written as JSON text, for example ["a","b"] in one string. An empty list is
    // written as null like an unset one, so it reads back as unset.
    j["images"] = images && !images->isEmpty() ? Json(jstrList(images).dump()) : Json(nullptr);
    return j;
}

QString Card::getCardName(int type) {
    const S& s = S::of();
    switch (type) {
    case 0: return s.card_type_normal();
    case 1: return s.card_type_credit();
    case 2: return s.card_type_bank_book();
    case 3: return s.card_type_bond();
    default: return s.card_type_other();
    }
}
