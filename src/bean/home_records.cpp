/*
 * Reads and writes the small records around the home page and the asset list as JSON. The fromJson
 * readers first refuse a value that nests too deep and then pull out the fields. For activities,
 * key-values and asset groups, a field of the wrong kind is logged and ends in an empty activity
 * or in none, so a half-read record does not reach the caller.
 */
#include "bean/home_records.h"

#include "utils/clock.h"

using namespace json_utils;

HomeActivity HomeActivity::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "home activity")) return {};
    HomeActivity a;
    if (!map.is_object()) return a;
    try {
        a.id = optStr(map, "id");
        a.title = optStr(map, "title");
        a.desc = optStr(map, "desc");
        a.gototitle = optStr(map, "gototitle");
        a.gotoUrl = optStr(map, "goto");
        a.start = intOr(map, "start", 0);
        a.end = intOr(map, "end", 0);
    } catch (const std::exception& e) {
        logRefused("home activity", e);
        // A fresh object is returned instead of the partly filled one, so validate() is false even
        // when the id and title had been read before the failure.
        return HomeActivity();
    }
    return a;
}

Json HomeActivity::toJson() const {
    if (!validate()) return nullptr;
    Json j = Json::object();
    j["id"] = jstr(id);
    j["title"] = jstr(title);
    j["goto"] = jstr(gotoUrl);
    j["start"] = start;
    j["end"] = end;
    j["desc"] = jstr(desc);
    j["gototitle"] = jstr(gototitle);
    return j;
}

bool HomeActivity::validate() const {
    auto filled = [](const std::optional<QString>& s) { return s && !s->isEmpty(); };
    return filled(id) && filled(title) && filled(gotoUrl);
}

bool HomeActivity::notExpired() const {
    const qint64 now = Clock::nowSeconds();
    // Both ends count: with start 100 and end 200 the activity runs from second 100 through second
    // 200. One that came without an end keeps 0 and so is over.
    return now >= start && now <= end;
}

std::optional<KeyValue> KeyValue::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "key value")) return std::nullopt;
    // The key entry must be present, but it may hold null, which leaves key empty. A missing value
    // entry is accepted too.
    if (!map.is_object() || !map.contains("key")) return std::nullopt;
    try {
        KeyValue kv;
        kv.key = optStr(map, "key");
        kv.value = optStr(map, "value");
        return kv;
    } catch (const std::exception& e) {
        logRefused("key-value", e);
        return std::nullopt;
    }
}

Json KeyValue::toJson() const {
    Json j = Json::object();
    j["key"] = jstr(key);
    j["value"] = jstr(value);
    return j;
}

namespace home_records_impl {
// Shared by both readers, which differ in the name of the id field. A missing id, name or userid
// refuses the group, while a missing sort becomes 500.
std::optional<AssetGroup> readAssetGroup(const Json& map, const char* idKey) {
    if (!map.is_object()) return std::nullopt;
    try {
        AssetGroup g;
        g.id = reqStr(map, idKey);
        g.name = reqStr(map, "name");
        g.sort = intOr32(map, "sort", 500);
        g.userid = reqStr(map, "userid");
        return g;
    } catch (const std::exception& e) {
        logRefused("asset group", e);
        return std::nullopt;
    }
}
} // namespace home_records_impl

using namespace home_records_impl;

std::optional<AssetGroup> AssetGroup::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "asset group")) return std::nullopt;
    return readAssetGroup(map, "groupid");
}
// Takes the id from "id", the name toJson writes it under, so this is the reader that takes
// toJson's output back.
std::optional<AssetGroup> AssetGroup::fromDB(const Json& row) { return readAssetGroup(row, "id"); }

Json AssetGroup::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["sort"] = sort;
    j["userid"] = userid.toStdString();
    return j;
}

AssetDeleteCheck AssetDeleteCheck::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "asset delete check")) return {};
    AssetDeleteCheck c;
    if (!map.is_object()) return c;
    qint64 v = 0;
    // tryInt reports false for an absent or unreadable count, which then stays 0.
    if (tryInt(get(map, "installcount"), v)) c.installcount = checkedInt32(v, "installcount");
    if (tryInt(get(map, "repeatcount"), v)) c.repeatcount = checkedInt32(v, "repeatcount");
    return c;
}
