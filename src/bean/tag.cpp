/*
 * Converts tags, tag groups and currencies to and from JSON, and turns a tag's colour text into a
 * colour. Each fromJson first turns away unsuitable maps, then reads the fields inside a try
 * block, so a field reader that throws leads to a log line and an empty result instead of a
 * half-filled object. A group reads its tags through Tag::fromJson, but its toJson leaves them
 * out, so writing and reading back a group loses them.
 */
#include "bean/tag.h"

#include "bean/bill_extra.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

using namespace json_utils;

std::optional<Tag> Tag::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "tag")) return std::nullopt;
    if (!map.is_object() || !map.contains("id") || !map.contains("name")) {
        return std::nullopt;
    }
    try {
        // Checked before any field is read: a groupid that is a number, list or map refuses the
        // whole tag, while null passes.
        const Json& g = get(map, "groupid");
        if (!g.is_null() && !g.is_string()) {
            throw BeanError("\"groupid\" is not a text");
        }
        Tag t;
        t.id = reqStr(map, "id");
        t.name = reqStr(map, "name");
        t.userid = reqStr(map, "userid");
        t.groupid = optStr(map, "groupid");
        t.color = optStr(map, "color");
        t.sort = intOr32(map, "sort", 0);
        t.createtime = intOr(map, "createtime", 0);
        t.updatetime = intOr(map, "updatetime", 0);
        // The fallback is 1, in use, so a tag without a status does not turn up as archived.
        t.status = intOr32(map, "status", 1);
        t.bookid = optInt(map, "bookid");
        return t;
    } catch (const std::exception& e) {
        logRefused("tag", e);
        return std::nullopt;
    }
}

Json Tag::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["groupid"] = jstr(groupid);
    j["name"] = name.toStdString();
    j["sort"] = sort;
    j["bookid"] = jopt(bookid);
    j["userid"] = userid.toStdString();
    j["color"] = jstr(color);
    j["createtime"] = createtime;
    j["updatetime"] = updatetime;
    j["status"] = status;
    return j;
}

// Once a colour is cached, the text is not read again. A text that cannot be parsed leaves the
// cache empty, so it is tried again on the next call.
std::optional<QColor> Tag::getTagColor() {
    if (_cachedColor) {
        return _cachedColor;
    }
    if (color && !color->isEmpty()) {
        _cachedColor = parseColor(color);
        return _cachedColor;
    }
    return std::nullopt;
}

std::optional<QColor> Tag::parseColor(const std::optional<QString>& text) {
    if (!text || text->isEmpty() || !color) {
        return std::nullopt;
    }
    // fromRgba takes the top byte as alpha. "3792FA" becomes "FF3792FA" and is opaque; without the
    // prefix its alpha would be 0 and the colour invisible.
    if (color->size() == 6) {
        color = QStringLiteral("FF") + *color;
    }
    bool ok = false;
    // Fails on non-hexadecimal text and on values that do not fit in 32 bits.
    const uint argb = color->toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    return QColor::fromRgba(argb);
}

std::optional<TagGroup> TagGroup::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "tag group")) return std::nullopt;
    if (!map.is_object() || !map.contains("id") || !map.contains("name")) {
        return std::nullopt;
    }
    try {
        TagGroup g;
        // Three outcomes are kept apart: nothing found leaves tags unset, a JSON null stores an
        // empty list, and any other value that is not a list refuses the group.
        if (const Json* tags = find(map, "tags")) {
            if (!tags->is_array() && !tags->is_null()) {
                throw BeanError("\"tags\" is not a list");
            }
            QList<Tag> list;
            if (tags->is_array()) {
                for (const Json& item : *tags) {
                    // A refused tag is skipped and the group survives: three items with one
                    // lacking "id" give two tags.
                    if (auto t = Tag::fromJson(item)) list.append(std::move(*t));
                }
            }
            g.tags = std::move(list);
        }
        g.id = reqStr(map, "id");
        g.userid = reqStr(map, "userid");
        g.name = optStr(map, "name");
        g.bookid = optInt(map, "bookid");
        g.sort = intOr32(map, "sort", 0);
        g.createtime = intOr(map, "createtime", 0);
        return g;
    } catch (const std::exception& e) {
        logRefused("tag group", e);
        return std::nullopt;
    }
}

Json TagGroup::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = jstr(name);
    j["bookid"] = jopt(bookid);
    j["userid"] = userid.toStdString();
    j["sort"] = sort;
    j["createtime"] = createtime;
    return j;
}

std::optional<Currency> Currency::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "currency")) return std::nullopt;
    if (!map.is_object() || map.empty()) {
        return std::nullopt;
    }
    try {
        Currency c;
        c.symbol = reqStr(map, "symbol");
        c.name = reqStr(map, "name");
        c.sign = reqStr(map, "sign");
        c.iscommon = int(BillExtra::parseAsInt(get(map, "iscommon")));
        c.type = int(BillExtra::parseAsInt(get(map, "type")));
        c.baseprice = BillExtra::parseAsDouble(get(map, "baseprice"));
        // An unusable price does not refuse the currency; it is kept with price 0. A price of 2e9
        // is logged and then zeroed, while an exact 0 also fails the range test but passes without
        // a log line.
        if (!isSanePrice(c.baseprice)) {
            if (c.baseprice != 0.0)
                qCWarning(lcCore).noquote() << "currency: price of" << c.symbol.left(16) << "refused:" << c.baseprice;
            c.baseprice = 0.0;
        }
        c.pricetime = optInt(map, "pricetime");
        c.logo = optStr(map, "logo");
        return c;
    } catch (const std::exception& e) {
        logRefused("currency", e);
        return std::nullopt;
    }
}

Json Currency::toJson() const {
    Json j = Json::object();
    j["symbol"] = symbol.toStdString();
    j["name"] = name.toStdString();
    j["sign"] = sign.toStdString();
    j["iscommon"] = iscommon;
    j["type"] = type;
    j["baseprice"] = baseprice;
    j["pricetime"] = jopt(pricetime);
    j["logo"] = jstr(logo);
    return j;
}
