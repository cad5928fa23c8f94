#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

// Balance changes of a server-made refund whose answer may never be stored (a lost reply, a
// kill). The change is noted in the database before the request; storing the answer forgets it,
// and otherwise the refund bill's arrival by a pull books it against its account, once.
namespace pending_bookings {

struct AccountChange {
    qint64 assetId = -1;
    double delta = 0.0; // in the account's currency
};

// What identifies the refund bill the server makes from the request.
struct RefundPrint {
    qint64 sourceId = -1;
    std::optional<qint64> formerId; // an edit: the refund bill it changes
    qint64 formerUpdateTime = 0;
    double money = 0.0;
    qint64 time = 0;
    qint64 assetId = -1;
};

// Stores the note under the operation id (a later note of the same id replaces it). Bills that
// already match the print are remembered and never taken for the operation's own.
void noteRefund(const QString& userId, const QString& operationId, const RefundPrint& print,
                const QList<AccountChange>& changes);
// Drops the note; inside the caller's transaction when there is one.
void forget(const QString& userId, const QString& operationId);

// Books every noted change whose refund bill is now stored, and forgets those notes and the ones
// older than 30 days. Returns the accounts changed.
QList<qint64> settle(const QString& userId);

} // namespace pending_bookings
