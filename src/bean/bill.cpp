/*
 * Reads, writes, prints and creates bills. The throwing reader walks the map once, finds each key
 * in a shared table and switches to that field's conversion, noting the required keys in a bit
 * mask that it checks after the loop; fromJson wraps it for callers that want a logged refusal.
 * One writer makes both the server and the database form, chosen by a flag. Member and book names
 * go to the out-of-line side record through setters that avoid creating it for nothing.
 */
#include "bean/bill.h"
#include "bean/bill_time.h"
#include "bean/json_amounts.h"

#include "bean/bean_env.h"
#include "utils/clock.h"

#include <string_view>
#include <unordered_map>

using namespace json_utils;

namespace bill_impl {

enum class BillKey {
    Id,
    Userid,
    Bookid,
    Type,
    Remark,
    Money,
    Status,
    Cateid,
    Time,
    Createtime,
    Updatetime,
    Assetid,
    Fromid,
    Targetid,
    Descinfo,
    Category,
    Extra,
    Fromact,
    Targetact,
    Packid,
    Platform,
    Username,
    Bookname,
    Images,
};

// Built on the first call and only read afterwards. The views point at string literals, which live
// as long as the program. A new field needs an enum value, an entry here and a case in
// fromJsonOrThrow; a key without an entry is skipped silently.
const std::unordered_map<std::string_view, BillKey>& billKeys() {
    static const std::unordered_map<std::string_view, BillKey> keys = {
        {"id", BillKey::Id},
        {"userid", BillKey::Userid},
        {"bookid", BillKey::Bookid},
        {"type", BillKey::Type},
        {"remark", BillKey::Remark},
        {"money", BillKey::Money},
        {"status", BillKey::Status},
        {"cateid", BillKey::Cateid},
        {"time", BillKey::Time},
        {"createtime", BillKey::Createtime},
        {"updatetime", BillKey::Updatetime},
        {"assetid", BillKey::Assetid},
        {"fromid", BillKey::Fromid},
        {"targetid", BillKey::Targetid},
        {"descinfo", BillKey::Descinfo},
        {"category", BillKey::Category},
        {"extra", BillKey::Extra},
        {"fromact", BillKey::Fromact},
        {"targetact", BillKey::Targetact},
        {"packid", BillKey::Packid},
        {"platform", BillKey::Platform},
        {"username", BillKey::Username},
        {"bookname", BillKey::Bookname},
        {"images", BillKey::Images},
    };
    return keys;
}

std::optional<QString> billText(const Json& v, const char* key) {
    if (v.is_null()) return std::nullopt;
    return toStr(v, key);
}

// Null becomes -1, the default of these id fields in Bill, so a null column and a missing one read
// alike.
qint64 billIdOr(const Json& v, const char* key) { return v.is_null() ? -1 : toInt(v, key); }

} // namespace bill_impl

using namespace bill_impl;

std::optional<Bill> Bill::fromJsonOrThrow(const Json& map) {
    if (map.is_null()) {
        // None here means that there is no bill, which lets a reader of a composite answer tell it
        // from a malformed one, which throws.
        return std::nullopt;
    }
    if (!map.is_object()) {
        throw BeanError("bill is not a map");
    }
    Bill b;
    // One bit for each required key: id 1, userid 2, type 4, status 8, time 16 and money 32,
    // together 63. A further required key needs a new bit, a new total and a name in the list
    // below, in bit order.
    unsigned seen = 0;
    const auto& keys = billKeys();
    for (auto it = map.begin(); it != map.end(); ++it) {
        auto k = keys.find(it.key());
        if (k == keys.end()) continue;
        const Json& v = it.value();
        switch (k->second) {
        case BillKey::Id:
            b.id = toInt(v, "id");
            seen |= 1;
            break;
        case BillKey::Userid:
            b.userid = toStr(v, "userid");
            seen |= 2;
            break;
        case BillKey::Type:
            b.type = toInt32(v, "type");
            seen |= 4;
            break;
        case BillKey::Status:
            b.status = toInt32(v, "status");
            seen |= 8;
            break;
        case BillKey::Time:
            b.time = toInt(v, "time");
            // Checked while reading, so one time out of range refuses the whole bill.
            if (!bill_time::sane(b.time)) throw BeanError("\"time\" is outside the years 1970 to 9999");
            seen |= 16;
            break;
        case BillKey::Money:
            b.money = toMoney(v, "money");
            seen |= 32;
            break;
        case BillKey::Bookid: b.bookId = billIdOr(v, "bookid"); break;
        case BillKey::Remark: b.remark = billText(v, "remark"); break;
        case BillKey::Cateid: b.cateid = v.is_null() ? std::nullopt : std::optional<qint64>(toInt(v, "cateid")); break;
        case BillKey::Createtime: b.createtime = BillExtra::parseAsInt(v); break;
        case BillKey::Updatetime: b.updatetime = BillExtra::parseAsInt(v); break;
        case BillKey::Assetid: b.assetid = billIdOr(v, "assetid"); break;
        case BillKey::Fromid: b.fromid = billIdOr(v, "fromid"); break;
        case BillKey::Targetid: b.targetid = billIdOr(v, "targetid"); break;
        case BillKey::Packid: b.packId = billIdOr(v, "packid"); break;
        case BillKey::Descinfo: b.descinfo = billText(v, "descinfo"); break;
        case BillKey::Fromact: b.fromact = billText(v, "fromact"); break;
        case BillKey::Targetact: b.targetact = billText(v, "targetact"); break;
        // A null name does not create the side record, so a bill without names stays small.
        case BillKey::Username: b.setUserName(billText(v, "username")); break;
        case BillKey::Bookname: b.setBookName(billText(v, "bookname")); break;
        case BillKey::Platform: b.platform = v.is_null() ? 0 : toInt32(v, "platform"); break;
        case BillKey::Category:
            // A category that is not a map is ignored and the bill is still read. The record is
            // held as shared and const, so copies of the bill can point to the same one.
            if (v.is_object()) {
                if (auto c = Category::fromJson(v)) b.category = std::make_shared<const Category>(std::move(*c));
            }
            break;
        case BillKey::Extra:
            if (auto m = string_to_map(v)) b.extra = BillExtra::fromJson(*m);
            break;
        case BillKey::Images: break; // below, with the map
        }
    }
    // The loop names the first missing key in bit order. With only the time absent, seen is 47,
    // bit 16 is clear, and index 4 gives "time".
    if (seen != 63) {
        static const char* names[] = {"id", "userid", "type", "status", "time", "money"};
        for (int i = 0; i < 6; ++i) {
            if (!(seen & (1u << i))) throw BeanError(std::string("\"") + names[i] + "\" is missing");
        }
    }
    b.images = BillExtra::parseJsonImages(map);
    return b;
}

std::optional<Bill> Bill::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "bill")) return std::nullopt;
    try {
        return fromJsonOrThrow(map);
    } catch (const std::exception& e) {
        logRefused("bill", e);
        return std::nullopt;
    }
}

Json Bill::toJsonMap(const Bill& b, bool forDb) {
    Json j = Json::object();
    j["id"] = b.id;
    j["userid"] = b.userid.toStdString();
    j["bookid"] = b.bookId;
    j["type"] = b.type;
    j["remark"] = jstr(b.remark);
    j["money"] = b.money;
    j["status"] = b.status;
    j["cateid"] = jopt(b.cateid);
    j["time"] = b.time;
    j["createtime"] = b.createtime;
    j["updatetime"] = b.updatetime;
    j["assetid"] = b.assetid;
    j["fromid"] = b.fromid;
    j["targetid"] = b.targetid;
    j["descinfo"] = jstr(b.descinfo);
    // The database form has no "category" key at all and keeps the link through "cateid"; the
    // server form writes null when there is no category.
    if (!forDb) {
        j["category"] = b.category ? b.category->toJson() : Json(nullptr);
    }
    j["extra"] = convert_to_json(b.extra ? &*b.extra : static_cast<const BillExtra*>(nullptr), forDb);
    j["fromact"] = jstr(b.fromact);
    j["targetact"] = jstr(b.targetact);
    j["packid"] = b.packId;
    j["platform"] = b.platform;
    j["username"] = jstr(b.userName());
    j["bookname"] = jstr(b.bookName());
    // An empty list and an unset one are both written as null. Otherwise the database form gets
    // the list as JSON text and the server form gets a real list.
    if (b.hasImages()) {
        Json list = jstrList(b.images);
        j["images"] = forDb ? Json(list.dump()) : list;
    } else {
        j["images"] = nullptr;
    }
    return j;
}

// Prints the server form, but sends the category and the extra values through their own
// conversions instead of printing the nested JSON taken from the bill.
QString Bill::toString() const {
    Json j = toJson();
    QString out = QStringLiteral("{");
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += QLatin1String(", ");
        first = false;
        out += qstr(it.key()) + QLatin1String(": ");
        // The second test matters because the key is present even without a category; its null
        // value then goes to the last branch.
        if (it.key() == "category" && category) {
            out += category->toString();
        } else if (it.key() == "extra" && extra) {
            out += mapText(extra->toJson());
        } else {
            out += mapText(it.value());
        }
    }
    return out + QLatin1Char('}');
}

// Fills in what a fresh record needs: a new id, the times and the Changed status. Book, accounts
// and category keep their "none" defaults until the caller sets them.
Bill Bill::newInstance(const QString& userid, int type, const std::optional<QString>& remark, qint64 time, double money,
                       const std::optional<QStringList>& images) {
    Bill b;
    b.id = BeanEnv::generateId();
    b.createtime = Clock::nowSeconds();
    // Copied instead of asking the clock again, so both times are equal even if a second passes in
    // between.
    b.updatetime = b.createtime;
    b.status = Changed;
    b.userid = userid;
    b.type = type;
    b.remark = remark;
    b.time = time;
    b.money = money;
    b.images = images;
    return b;
}

// side() returns a reference, so the empty value must outlive the call. All bills without a side
// record share this one, and being const it cannot pick up one bill's values.
const Bill::Side& Bill::emptySide() {
    static const Side empty;
    return empty;
}

void Bill::setUserName(const std::optional<QString>& name) {
    // Once a side record exists, none must still go through to clear an old name. Without one
    // there is nothing to clear, and editSide() would create a record just to hold nothing.
    if (name || hasSide()) editSide().userName = name;
}

void Bill::setBookName(const std::optional<QString>& name) {
    if (name || hasSide()) editSide().bookName = name;
}
