/*
 * Converts recurring bills between JSON and objects. RepeatTask reads its own fields and passes
 * "data" to RepeatTaskData, which in turn hands "end" and "repeat" to their readers. The nested
 * readers let BeanError travel upwards, and RepeatTask::fromJson catches it, so one malformed
 * nested value refuses the whole task. Writing follows the same tree downwards, with "data" as a
 * map or as text.
 */
#include "bean/repeat_task.h"
#include "bean/json_amounts.h"

#include "bean/bill_extra.h"

using namespace json_utils;

RepeatConfig RepeatConfig::fromJson(const Json& map) {
    // This reader returns a plain value and so has no "none" to give; too deep a rule has to
    // throw.
    if (json_utils::refuseDeep(map, "repeat config")) throw BeanError("a repeat rule nested too deep");
    if (!map.is_object()) throw BeanError("repeat rule is not a map");
    RepeatConfig c;
    c.type = reqStr(map, "type");
    const Json& v = get(map, "value");
    if (!v.is_null()) {
        if (!v.is_array()) throw BeanError("\"value\" is not a list");
        for (const Json& item : v) {
            // Items that are not texts are kept as their JSON text, so [1, "15"] becomes "1" and
            // "15". An absent or null list leaves the value empty.
            c.value.append(item.is_string() ? qstr(item.get_ref<const std::string&>()) : qstr(item.dump()));
        }
    }
    return c;
}

Json RepeatConfig::toJson() const {
    Json j = Json::object();
    j["type"] = type.toStdString();
    j["value"] = jstrList(value);
    return j;
}

std::optional<RepeatEnd> RepeatEnd::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "repeat end")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("repeat end is not a map");
    RepeatEnd e;
    e.date = optStr(map, "date");
    e.count = intOr32(map, "count", 0);
    return e;
}

Json RepeatEnd::toJson() const {
    Json j = Json::object();
    j["date"] = jstr(date);
    j["count"] = count;
    return j;
}

std::optional<RepeatTaskData> RepeatTaskData::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "repeat task data")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("repeat task data is not a map");
    RepeatTaskData d;
    if (auto m = string_to_map(get(map, "category"))) {
        // When the category reader gives none, the field stays empty and the rest of the data is
        // still read. The pointer is shared and const, so copies of this data refer to one
        // category that none of them can change through it.
        if (auto c = Category::fromJson(*m)) d.category = std::make_shared<const Category>(std::move(*c));
    }
    // An absent "end" arrives here as null, which reads as none: a task without an end.
    d.end = RepeatEnd::fromJson(get(map, "end"));
    const Json* repeat = find(map, "repeat");
    // The rule is the one nested part that must be present. Checking for null here gives an error
    // that names the key, rather than the general one about not being a map.
    if (isNull(repeat)) throw BeanError("\"repeat\" is missing");
    d.repeat = RepeatConfig::fromJson(*repeat);
    d.images = BillExtra::parseJsonImages(map);
    d.tags = BillExtra::parseJsonTags(map);
    d.money = checkedAmount(BillExtra::parseAsDouble(get(map, "money")), "money");
    d.fee = checkedAmount(BillExtra::parseAsDouble(get(map, "fee")), "fee");
    d.billflag = intOr32(map, "billflag", 0);
    d.start = optStr(map, "start");
    d.cateid = optInt(map, "cateid");
    d.fromid = optInt(map, "fromid");
    d.targetid = optInt(map, "targetid");
    d.remark = optStr(map, "remark");
    d.bookid = optInt(map, "bookid");
    d.time = optStr(map, "time");
    d.currency = optStr(map, "currency");
    return d;
}

// The transient tagList is left out; only tags is written, so tagList does not survive a round
// trip.
Json RepeatTaskData::toJson() const {
    Json j = Json::object();
    j["start"] = jstr(start);
    j["end"] = end ? end->toJson() : Json(nullptr);
    j["repeat"] = repeat.toJson();
    j["cateid"] = jopt(cateid);
    j["fromid"] = jopt(fromid);
    j["targetid"] = jopt(targetid);
    j["remark"] = jstr(remark);
    j["images"] = jstrList(images);
    j["bookid"] = jopt(bookid);
    j["money"] = jopt(money);
    j["fee"] = jopt(fee);
    j["time"] = jstr(time);
    j["category"] = category ? category->toJson() : Json(nullptr);
    j["billflag"] = billflag;
    j["tags"] = jstrList(tags);
    j["currency"] = jstr(currency);
    return j;
}

std::optional<RepeatTask> RepeatTask::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "repeat task")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    try {
        if (!map.is_object()) throw BeanError("repeat task is not a map");
        RepeatTask t;
        // Both written forms are accepted here, the map of toJson() and the text of toDbJson().
        // Null or "null" leaves the task without data, while malformed text throws and refuses the
        // task.
        if (auto m = string_to_map(get(map, "data"))) t.data = RepeatTaskData::fromJson(*m);
        t.id = optInt(map, "id");
        t.createtime = optInt(map, "createtime");
        t.updatetime = optInt(map, "updatetime");
        t.count = optInt32(map, "count");
        t.status = optInt32(map, "status");
        t.packid = optInt(map, "packid");
        t.userid = optStr(map, "userid");
        // The type is the only required key at this level: the other fields stay empty when absent
        // or null.
        t.type = reqInt32(map, "type");
        return t;
    } catch (const std::exception& e) {
        logRefused("repeat task", e);
        return std::nullopt;
    }
}

Json RepeatTask::write(bool dataAsText) const {
    Json j = Json::object();
    j["id"] = jopt(id);
    j["userid"] = jstr(userid);
    j["createtime"] = jopt(createtime);
    j["updatetime"] = jopt(updatetime);
    j["type"] = type;
    j["count"] = jopt(count);
    j["status"] = jopt(status);
    j["packid"] = jopt(packid);
    // Missing data becomes null in the map form and the text "null" in the database form; fromJson
    // reads either back as no data.
    j["data"] = convert_to_json(data, dataAsText);
    return j;
}
