/*
 * Reads and writes category nodes and the icons offered for them. Parsing a category recurses
 * through "sublist", so one call yields a node with its children; the throwing parser does the
 * work and fromJson wraps it to log and answer none. Missing keys and explicit nulls are told
 * apart for several fields, which decides whether a node counts as first level.
 */
#include "bean/category.h"

using namespace json_utils;

std::optional<Category> Category::fromJsonOrThrow(const Json& map) {
    // "id": null is as id-less as a missing id: such a row could never be found again.
    if (!map.is_object() || map.empty() || !map.contains("id") || map["id"].is_null()) {
        return std::nullopt;
    }
    Category c;
    // A missing "sublist" leaves subList unset; null gives an empty list.
    if (const Json* sub = find(map, "sublist")) {
        if (!sub->is_array() && !sub->is_null()) {
            throw BeanError("\"sublist\" is not a list");
        }
        QList<Category> list;
        if (sub->is_array()) {
            for (const Json& item : *sub) {
                // A child without an id is dropped, but a malformed one throws through every level
                // and takes the whole tree with it.
                if (auto child = fromJsonOrThrow(item)) list.append(std::move(*child));
            }
        }
        c.subList = std::move(list);
    }
    c.bookId = intOr(map, "bookid", -1);
    c.id = optInt(map, "id");
    if (auto s = optInt(map, "sort")) c.sort = checkedInt32(*s, "sort");
    c.name = optStr(map, "name");
    c.icon = optStr(map, "icon");
    c.userid = optStr(map, "userid");
    c.type = reqInt32(map, "type");
    c.editable = intOr32(map, "editable", 1);
    // A missing "parentid" means a top node, -1; an explicit null gives none, and getSubListCount
    // then answers 0 for the node.
    c.parentId = map.contains("parentid") ? optInt(map, "parentid") : std::optional<qint64>(-1);
    // A missing "level" keeps the default of 1, while null clears it.
    if (map.contains("level")) {
        auto l = optInt(map, "level");
        c.level = l ? std::optional<int>(checkedInt32(*l, "level")) : std::nullopt;
    }
    return c;
}

std::optional<Category> Category::fromJson(const Json& map) {
    // Checked once for the whole tree before the recursion starts; fromJsonOrThrow has no such
    // check, so its direct callers must bound the depth themselves.
    if (json_utils::refuseDeep(map, "category")) return std::nullopt;
    try {
        return fromJsonOrThrow(map);
    } catch (const std::exception& e) {
        logRefused("category", e);
        return std::nullopt;
    }
}

// Children and isSpecialType are not written, so a round trip keeps only the node's own fields.
Json Category::toJson() const {
    Json j = Json::object();
    j["id"] = jopt(id);
    j["name"] = jstr(name);
    j["type"] = type;
    j["sort"] = jopt(sort);
    j["icon"] = jstr(icon);
    j["userid"] = jstr(userid);
    j["parentid"] = jopt(parentId);
    j["editable"] = jopt(editable);
    j["level"] = jopt(level);
    j["bookid"] = jopt(bookId);
    return j;
}

int Category::getSubListCount() const {
    // Only a first-level node without a parent reports children, whatever subList holds.
    if (level == 1 && parentId == -1) {
        return subList ? int(subList->size()) : 0;
    }
    return 0;
}

Category Category::buildTypedCategory(int code, const QString& name, const QString& icon) {
    Category c(name, code);
    // The code serves as both id and type: FeeCode gives 10021 for each.
    c.id = code;
    c.icon = icon;
    c.editable = 0;
    c.parentId = -1;
    c.level = 1;
    c.isSpecialType = true;
    return c;
}

QString Category::toString() const {
    auto n = [](const auto& o) { return o ? QString::number(*o) : QStringLiteral("null"); };
    return QStringLiteral("id=%1;name=%2;level=%3;parent_id=%4;sort=%5;bookid=%6;type=%7")
        .arg(n(id), name.value_or(QStringLiteral("null")), n(level), n(parentId), n(sort), n(bookId))
        .arg(type);
}

std::optional<CategoryIcon> CategoryIcon::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "category icon")) return std::nullopt;
    if (!map.is_object()) {
        return std::nullopt;
    }
    try {
        CategoryIcon c;
        const Json* g = find(map, "group");
        // "group" wins over "groupname", which is read only when "group" is missing or null.
        // toJson writes "groupname", so its output is read back through that second key.
        c.groupname = !isNull(g) ? std::optional<QString>(toStr(*g, "group")) : optStr(map, "groupname");
        c.name = optStr(map, "name");
        c.icon = optStr(map, "icon");
        return c;
    } catch (const std::exception& e) {
        logRefused("category icon", e);
        return std::nullopt;
    }
}

Json CategoryIcon::toJson() const {
    Json j = Json::object();
    j["icon"] = jstr(icon);
    // A missing group or name is left out, whereas "icon" is written even when unset.
    if (groupname) j["groupname"] = groupname->toStdString();
    if (name) j["name"] = name->toStdString();
    return j;
}
