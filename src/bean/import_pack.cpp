/*
 * Turns the server's answer to a file import into an ImportPack with its bills, counts, new names
 * and rejected rows. ImportPack::fromJson drives the reading, and the helpers below it throw
 * BeanError on malformed parts. It catches that error, logs it and returns none, so one malformed
 * bill refuses the whole pack. Rejected rows are read more leniently: an unreadable one is just
 * skipped.
 */
#include "bean/import_pack.h"
#include "bean/json_amounts.h"
#include "bean/remark_limit.h"

#include "utils/clock.h"

#include <algorithm>
#include <limits>

using namespace json_utils;

ImportBill ImportBill::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "import bill")) throw BeanError("an import bill nested too deep");
    if (!map.is_object()) throw BeanError("import bill is not a map");
    ImportBill b;
    const Json& remark = get(map, "remark");
    if (remark.is_string()) {
        // The cut reports through remarkCut whether text was lost, so the flag and the remark must
        // be set together.
        b.remark = remark_limit::cut(qstr(remark.get_ref<const std::string&>()), &b.remarkCut);
    } else if (!remark.is_null()) {
        // A remark that is not text is kept as its JSON text, so the number 12 becomes "12" and
        // does not refuse the bill.
        b.remark = remark_limit::cut(qstr(remark.dump()), &b.remarkCut);
    }
    if (auto m = string_to_map(get(map, "extra"))) b.extra = BillExtra::fromJson(*m);
    // The id, type, time and userid are required, and a missing one throws. The status, category
    // and time stamps further down go through parseAsInt instead, with 1 as the fallback for the
    // status and -1 for the category.
    b.id = reqInt(map, "id");
    b.type = reqInt32(map, "type");
    b.time = reqInt(map, "time");
    b.userid = reqStr(map, "userid");
    b.money = moneyOr(map, "money", 0.0);
    b.status = int(BillExtra::parseAsInt(get(map, "status"), 1));
    b.cateid = BillExtra::parseAsInt(get(map, "cateid"), -1);
    b.createtime = BillExtra::parseAsInt(get(map, "createtime"));
    b.updatetime = BillExtra::parseAsInt(get(map, "updatetime"));
    b.descinfo = optStr(map, "descinfo");
    b.fromact = optStr(map, "fromact");
    b.targetact = optStr(map, "targetact");
    b.catename = optStr(map, "catename");
    const Json& tagstr = get(map, "tagstr");
    if (tagstr.is_string() && !tagstr.get_ref<const std::string&>().empty()) {
        // Taken once before the loop, so the tags of one bill share this id and differ by name:
        // "food#trip" gives two tags, food and trip.
        const QString id = QString::number(Clock::nowMs() + 1);
        // The colour text of a display tag: lower-case hexadecimal without the alpha.
        const QString colorText = QString::number(Tag::kDefaultColor, 16).mid(2);
        QList<Tag> tags;
        for (const QString& piece : qstr(tagstr.get_ref<const std::string&>()).split(QLatin1Char('#'))) {
            Tag t;
            t.id = id;
            t.name = piece;
            t.color = colorText;
            tags.append(std::move(t));
        }
        b.editSide().tagList = std::move(tags);
    }
    return b;
}

std::optional<ImportPackInfo> ImportPackInfo::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "import pack info")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    // Thrown inside ImportPack::fromJson's try block, so an info entry of the wrong kind refuses
    // the pack, while a null one just leaves info empty.
    if (!map.is_object()) throw BeanError("pack info is not a map");
    return ImportPackInfo{optStr(map, "name")};
}

QStringList ImportPack::_parse_to_list(const Json& map, const char* key) {
    QStringList out;
    const Json& v = get(map, key);
    if (v.is_null()) return out;
    if (!v.is_array()) throw BeanError(std::string("\"") + key + "\" is not a list");
    for (const Json& item : v) {
        if (item.is_null()) continue;
        // Null entries are dropped and entries that are not text are kept as JSON text: ["Cash",
        // null, 7] gives "Cash" and "7". An entry that is not a list throws.
        out.append(item.is_string() ? qstr(item.get_ref<const std::string&>()) : qstr(item.dump()));
    }
    return out;
}

std::optional<ImportPack> ImportPack::fromJson(const Json& map) {
    // This check covers the whole tree before the bills and lists in it are walked.
    if (json_utils::refuseDeep(map, "import pack")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    try {
        if (!map.is_object()) throw BeanError("import pack is not a map");
        ImportPack p;
        const Json& list = get(map, "billlist");
        if (!list.is_null()) {
            if (!list.is_array()) throw BeanError("\"billlist\" is not a list");
            for (const Json& item : list)
                p.billlist.append(ImportBill::fromJson(item));
        }
        p.id = BillExtra::parseAsInt(get(map, "id"), -1);
        p.name = optStr(map, "name");
        // An absent, null or unreadable number becomes none here and does not refuse the pack.
        auto intOrNone = [&](const char* key) -> std::optional<qint64> {
            qint64 v = 0;
            const Json& j = get(map, key);
            if (!j.is_null() && tryInt(j, v)) return v;
            return std::nullopt;
        };
        p.time = intOrNone("time");
        p.count = checkedInt32(intOrNone("count").value_or(0), "count");
        // Unlike an unreadable count, a readable one outside the int range does refuse the pack:
        // "many" gives none, but 3000000000 throws in checkedInt32.
        auto small = [&](const char* key) -> std::optional<int> {
            auto v = intOrNone(key);
            return v ? std::optional<int>(checkedInt32(*v, key)) : std::nullopt;
        };
        p.spend_count = small("spend_count");
        p.income_count = small("income_count");
        p.transfer_count = small("transfer_count");
        p.baoxiao_count = small("baoxiao_count");
        p.new_accounts = _parse_to_list(map, "new_accounts");
        p.new_spend_cates = _parse_to_list(map, "new_spend_cates");
        p.new_income_cates = _parse_to_list(map, "new_income_cates");
        p.info = ImportPackInfo::fromJson(get(map, "info"));
        // Rows the server left out; an unreadable entry is skipped, the count is never below the
        // entries named.
        const Json& rejected = get(map, "rejected");
        if (rejected.is_array()) {
            for (const Json& item : rejected) {
                if (!item.is_object()) continue;
                qint64 row = 0;
                const Json& r = get(item, "row");
                const Json& reason = get(item, "reason");
                // Row numbers start at 1, so 0 and negative ones are dropped, as are entries whose
                // reason is not text.
                if (!tryInt(r, row) || row < 1 || !reason.is_string()) continue;
                p.rejected.append(ImportRejectedRow{row, qstr(reason.get_ref<const std::string&>())});
            }
        }
        const std::optional<qint64> rejectedCount = intOrNone("rejected_count");
        // The lower bound is the number of rows named above. With three named rows, a count of 1
        // or an absent one becomes 3, and a count of 8 stays 8. The upper bound keeps the cast to
        // int in range.
        p.rejected_count = int(
            std::clamp<qint64>(rejectedCount.value_or(0), qint64(p.rejected.size()), std::numeric_limits<int>::max()));
        return p;
    } catch (const std::exception& e) {
        logRefused("import pack", e);
        return std::nullopt;
    }
}
