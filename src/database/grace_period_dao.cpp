/*
 * Works out, in days, how long a card purchase stays free of interest, and stores which cards are
 * left out of these figures. Both calculations find the statement a purchase falls into, then that
 * statement's due date, and count the days with both ends included. The versions without a date
 * pass in today's local date.
 */
#include "database/grace_period_dao.h"

#include "utils/clock.h"
#include "utils/database/sqlite_db.h"

#include <algorithm>

std::optional<GracePeriodDisable> GracePeriodDisable::fromJson(const Json& map) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find("id");
    // A number with a fraction or a text is refused, not converted, so a wrong id can't name
    // another card.
    if (it == map.end() || !it->is_number_integer()) return std::nullopt;
    return GracePeriodDisable(it->get<qint64>());
}

Json GracePeriodDisable::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    return j;
}

namespace grace_period_dao_impl {

// A date from year, month and day where an overflowing month or day rolls into the next year or
// month (month 13 is January of the next year, June 31 is July 1).
QDate rolledDate(int year, int month, int day) { return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1); }

// Decides how the due day is read: as a number of days after the statement, or as a day of the
// month.
bool isDaysAfterStatement(const CreditInfo& info) { return CreditInfo::isLaterPayDate(info.paydate2); }

} // namespace grace_period_dao_impl

using namespace grace_period_dao_impl;

int GracePeriod::calculateCurrentGracePeriod(const CreditInfo& info, const QDate& today) {
    const int s = info.statedate.value_or(0);
    const int c = CreditInfo::getPayDateInt(info.paydate2);
    const int d = today.day();
    // A purchase on the statement day itself still belongs to this month's statement only when
    // statein is 1.
    const bool current = d < s || (d == s && info.statein == 1);
    const int m = today.month() + (current ? 0 : 1);
    QDate due;
    if (isDaysAfterStatement(info))
        due = rolledDate(today.year(), m, s).addDays(c);
    else
        due = rolledDate(today.year(), c < s ? m + 1 : m, c);
    // With statement day 5 and fixed due day 25, June 10 falls into the July statement: due July
    // 25, 45 days away, 46 with today.
    return int(today.daysTo(due)) + 1;
}

int GracePeriod::calculateMaxGracePeriod(const CreditInfo& info, const QDate& today) {
    const int s = info.statedate.value_or(0);
    const int c = CreditInfo::getPayDateInt(info.paydate2);
    QDate start = rolledDate(today.year(), today.month(), s);
    // The longest period starts with the first purchase that misses this month's statement.
    if (info.statein == 1) start = start.addDays(1);
    QDate due;
    if (isDaysAfterStatement(info))
        due = rolledDate(today.year(), today.month() + 1, s).addDays(c);
    else
        due = rolledDate(today.year(), c < s ? today.month() + 2 : today.month() + 1, c);
    return int(start.daysTo(due)) + 1;
}

int GracePeriod::calculateCurrentGracePeriod(const CreditInfo& info) {
    return calculateCurrentGracePeriod(info, Clock::now().toLocalTime().date());
}

int GracePeriod::calculateMaxGracePeriod(const CreditInfo& info) {
    return calculateMaxGracePeriod(info, Clock::now().toLocalTime().date());
}

void GracePeriod::sort(QList<GracePeriod>& list) {
    // Stable, so cards with equal days keep their order.
    std::stable_sort(list.begin(), list.end(),
                     [](const GracePeriod& a, const GracePeriod& b) { return a.currentDays > b.currentDays; });
}

void GracePeriodDisableDao::replaceForUser(const QString& userId, const QList<GracePeriodDisable>& off) const {
    zdb::Transaction tx(db());
    // The table has no user column, so ownership is looked up in user_asset. This must come before
    // saveAll, or it would delete the new rows.
    deleteAll({QStringLiteral("id NOT IN (SELECT id FROM user_asset WHERE userid IS NOT NULL AND userid<>?)")},
              {userId}, false);
    saveAll(off);
    tx.commit();
}
