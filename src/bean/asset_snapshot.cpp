/*
 * Reads, writes and creates balance snapshots of accounts. A stored snapshot is parsed by fromJson
 * and keeps its number form for toJson, while newRealtimeSnap computes one from a live account.
 * Both kinds supply their figure through getDisplayValue, which settles the sign.
 */
#include "bean/asset_snapshot.h"

#include "bean/asset.h"
#include "bean/filter/date_filter.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/local_time.h"

#include <cmath>

using namespace json_utils;

std::optional<AssetSnapshot> AssetSnapshot::fromJsonOrThrow(const Json& map) {
    // Without these two keys the map is no snapshot and gives none quietly; faults found further
    // down throw and are logged by fromJson.
    if (!map.is_object() || !map.contains("time") || !map.contains("assetid")) return std::nullopt;
    AssetSnapshot s;
    s.dataid = reqStr(map, "dataid");
    s.userid = reqStr(map, "userid");
    s.assetid = reqInt(map, "assetid");
    s.time = reqInt(map, "time");
    const Json& v = get(map, "value");
    if (!v.is_number()) throw BeanError("\"value\" is not a number");
    s.value = v.get<double>();
    // Remembered so that toJson can write 100 back as 100 and not as 100.0.
    s.valueIsInteger = v.is_number_integer();
    if (const Json* a = find(map, "asset"); a && a->is_object() && !a->empty()) {
        // Uses the reader that does not throw, so a malformed account costs only the attached
        // asset and the snapshot survives.
        if (auto asset = Asset::fromJson(*a)) s.asset = std::make_shared<const Asset>(std::move(*asset));
    }
    return s;
}

std::optional<AssetSnapshot> AssetSnapshot::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "asset snapshot")) return std::nullopt;
    try {
        return fromJsonOrThrow(map);
    } catch (const std::exception& e) {
        logRefused("asset snapshot", e);
        return std::nullopt;
    }
}

Json AssetSnapshot::toJson() const {
    Json j = Json::object();
    j["dataid"] = dataid.toStdString();
    j["userid"] = userid.toStdString();
    j["assetid"] = assetid;
    j["time"] = time;
    // The flag alone is not enough, since value may have changed after reading: 12.5 must not be
    // cut to 12. The bound keeps the cast within qint64.
    if (valueIsInteger && value == std::trunc(value) && std::fabs(value) < 9e18) {
        j["value"] = qint64(value);
    } else {
        j["value"] = value;
    }
    return j;
}

// Account id followed by eight date digits, so an account gets the same id for all times within
// one day.
QString AssetSnapshot::newDataId(const Asset& asset, qint64 timeInSec) {
    return QString::number(asset.id) + local_time::dateOf(timeInSec).toString(QStringLiteral("yyyyMMdd"));
}

qint64 AssetSnapshot::getDataTimeInSec(int year, int month) {
    // Adding the month number to 1 January reaches the first of the following month, and one day
    // back is the month's last day. Month 12 thus gives 31 December, and leap years need no
    // special case.
    const QDate last = QDate(year, 1, 1).addMonths(month).addDays(-1);
    return date_utils::startOfDate(last);
}

qint64 AssetSnapshot::getDataTimeInSec(const DateFilter& monthFilter) {
    return getDataTimeInSec(monthFilter.year, monthFilter.month);
}

double AssetSnapshot::getDisplayValue() const {
    // An adjusted value wins and is returned with its own sign; otherwise a debt of 300 shows as
    // -300 and a loan of -300 as 300.
    if (adjustedValue) return *adjustedValue;
    if (asset && asset->stype == Asset::Debt) return -std::fabs(value);
    if (asset && asset->stype == Asset::Loan) return std::fabs(value);
    return value;
}

AssetSnapshot AssetSnapshot::newRealtimeSnap(const std::shared_ptr<const Asset>& asset) {
    AssetSnapshot s;
    const QDate today = Clock::now().date();
    // Dated on the first of the month, unlike getDataTimeInSec, which gives the last day, so the
    // data ids of the two differ.
    s.time = date_utils::startOfDate(QDate(today.year(), today.month(), 1));
    // A null account is accepted: the ids and value keep their defaults, but time and flags are
    // still set.
    if (asset) {
        s.dataid = newDataId(*asset, s.time);
        s.assetid = asset->id;
        s.userid = asset->userid;
        s.value = asset->getMoneyWithInstalment();
    }
    s.asset = asset;
    s.isComputed = true;
    s.isRealtimeValue = true;
    return s;
}
