/*
 * Keeps the balance changes of refunds as JSON notes in the key_value table until the refund bill
 * turns up among the local bills. noteRefund writes a note under a key made of user and operation,
 * and forget removes it. settle walks one user's notes, asks arrivedBill whether the bill has
 * come, and then adds the noted deltas to the accounts. The balance writes and the deletion of the
 * note lie between the start and the commit of one transaction, so a note is used up together with
 * its booking.
 */
#include "core/bills/pending_bookings.h"

#include "bean/asset.h"
#include "bean/bill.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/decimal.h"
#include "utils/json_input.h"

#include <QtCore/QLoggingCategory>

#include <cmath>

namespace pending_bookings_impl {

Q_LOGGING_CATEGORY(lcBookings, "zelvo.core")

using Json = nlohmann::ordered_json;

// 30 days are 2,592,000,000 ms, more than a 32-bit int holds, so the product has to start as a
// long long.
constexpr qint64 kKeepMs = 30LL * 24 * 3600 * 1000;

// The closing colon ends the user id: without it the prefix for user "1" would also take in the
// keys of user "12".
QString prefixOf(const QString& userId) { return QStringLiteral("pending_booking:") + userId + QLatin1Char(':'); }
QString keyOf(const QString& userId, const QString& op) { return prefixOf(userId) + op; }

// Amounts within half a cent count as equal: 10.001 fits 10.00, 10.01 does not. A NaN fits
// nothing.
bool sameMoney(double a, double b) { return std::fabs(a - b) < 0.005; }

bool matches(const Bill& b, const Json& print) {
    if (b.type != Bill::Refund || b.status == Bill::Deleted) return false;
    if (!b.extra || b.extra->refundsid != print.value("source", qint64(-1))) return false;
    return b.time == print.value("time", qint64(0)) && b.assetid == print.value("asset", qint64(-1)) &&
           sameMoney(b.money, print.value("money", 0.0));
}

// Local refund bills that fit the print now.
QList<qint64> fittingBills(zdb::Database& d, const Json& print) {
    QList<qint64> out;
    // The query narrows by type and time only. Source, account and amount are compared in matches
    // on the loaded bill, the amount with its tolerance.
    const auto rows = d.query(QStringLiteral("SELECT id FROM user_bill WHERE type=? AND time=? AND status!=0"),
                              {int(Bill::Refund), print.value("time", qint64(0))});
    BillDao dao;
    for (const auto& r : rows) {
        const qint64 id = r.value("id", qint64(-1));
        const std::optional<Bill> b = dao.findById(id);
        if (b && matches(*b, print)) out << id;
    }
    return out;
}

// The operation's own refund bill once it is stored, else none.
std::optional<qint64> arrivedBill(zdb::Database& d, const Json& note) {
    // The const operator[] requires the key to exist, so callers check for "print" first, as
    // settle does.
    const Json& print = note["print"];
    if (print.contains("former")) {
        const qint64 former = print.value("former", qint64(-1));
        const std::optional<Bill> b = BillDao().findById(former);
        // The edited bill was stored before the request and may fit the print already, so only a
        // later updatetime proves the edit has come: with formerUpdate 1000, a bill still at 1000
        // is not it, one at 1001 is.
        if (b && matches(*b, print) && b->updatetime > print.value("formerUpdate", qint64(0))) return former;
        return std::nullopt;
    }
    QList<qint64> known;
    if (const auto it = note.find("known"); it != note.end() && it->is_array())
        for (const Json& id : *it)
            if (id.is_number_integer()) known << id.get<qint64>();
    // With known holding 7 and bills 7 and 9 fitting, 9 is the answer. An absent known list makes
    // the first fitting bill count.
    for (qint64 id : fittingBills(d, print))
        if (!known.contains(id)) return id;
    return std::nullopt;
}

} // namespace pending_bookings_impl

using namespace pending_bookings_impl;

namespace pending_bookings {

// Call this before the request goes out: a refund bill already stored by then would be listed as
// known and never be recognised as this operation's.
void noteRefund(const QString& userId, const QString& operationId, const RefundPrint& print,
                const QList<AccountChange>& changes) {
    zdb::Database& d = DBProvider::db().database();
    Json p{{"source", print.sourceId}, {"money", print.money}, {"time", print.time}, {"asset", print.assetId}};
    if (print.formerId) {
        p["former"] = *print.formerId;
        p["formerUpdate"] = print.formerUpdateTime;
    }
    Json ch = Json::array();
    for (const AccountChange& c : changes)
        ch.push_back(Json{{"asset", c.assetId}, {"delta", c.delta}});
    Json note{{"at", Clock::nowMs()}, {"print", p}, {"changes", ch}};
    if (!print.formerId) {
        Json known = Json::array();
        for (qint64 id : fittingBills(d, p))
            known.push_back(id);
        note["known"] = known;
    }
    const QString key = keyOf(userId, operationId);
    // Deleting and inserting in one transaction replaces an earlier note of the same key as a
    // whole.
    zdb::Transaction tx(d);
    d.execute(QStringLiteral("DELETE FROM key_value WHERE key=?"), {key});
    d.execute(QStringLiteral("INSERT INTO key_value (key, value) VALUES (?, ?)"),
              {key, QString::fromStdString(note.dump())});
    tx.commit();
}

void forget(const QString& userId, const QString& operationId) {
    DBProvider::db().database().execute(QStringLiteral("DELETE FROM key_value WHERE key=?"),
                                        {keyOf(userId, operationId)});
}

QList<qint64> settle(const QString& userId) {
    QList<qint64> changed;
    if (userId.isEmpty()) return changed;
    zdb::Database& d = DBProvider::db().database();
    const QString prefix = prefixOf(userId);
    // An exact comparison of the first characters; LIKE would read the underscore in the prefix as
    // a wildcard.
    const auto rows = d.query(QStringLiteral("SELECT key, value FROM key_value WHERE substr(key, 1, ?)=?"),
                              {int(prefix.size()), prefix});
    const qint64 now = Clock::nowMs();
    for (const auto& row : rows) {
        const QString key = QString::fromStdString(row.value("key", std::string()));
        const Json note = json_input::parse(row.value("value", std::string()), "pending booking");
        // Each note has its own try and transaction, so one that throws is logged and stays for
        // the next call while the others still settle.
        try {
            zdb::Transaction tx(d);
            const bool readable = note.is_object() && note.contains("print") && note["print"].is_object() &&
                                  note.contains("changes") && note["changes"].is_array();
            if (!readable) {
                qCWarning(lcBookings) << "pending booking unreadable; dropped";
            } else if (arrivedBill(d, note)) {
                AssetDao assets;
                // Entries that are no object, name an account that is not found or carry a
                // non-finite delta are passed over; the note is removed all the same.
                for (const Json& c : note["changes"]) {
                    if (!c.is_object()) continue;
                    std::optional<Asset> a = assets.findById(c.value("asset", qint64(-1)));
                    const double delta = c.value("delta", 0.0);
                    if (!a || !std::isfinite(delta)) continue;
                    a->money = Decimal::add(a->money, delta);
                    assets.insertOrReplace(*a);
                    if (!changed.contains(a->id)) changed << a->id;
                }
                qCInfo(lcBookings) << "a refund that arrived by a pull is booked";
            } else if (now - note.value("at", now) <= kKeepMs) {
                // Leaves without the deletion, so the note waits for the next call. A note lacking
                // "at" takes the current time, has age 0 and does not expire.
                continue; // not arrived yet
            } else {
                qCInfo(lcBookings) << "pending booking expired; dropped";
            }
            // Booked, unreadable and expired notes all end here; for a booked one this must commit
            // together with the balances, or the next call would add them again.
            d.execute(QStringLiteral("DELETE FROM key_value WHERE key=?"), {key});
            tx.commit();
        } catch (const std::exception& e) {
            qCWarning(lcBookings) << "pending booking not settled:" << e.what();
        }
    }
    return changed;
}

} // namespace pending_bookings
