#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <optional>

class Bill;
class StatSet;

namespace account_bill_stats {

// Adds a bill to a statistic set exactly as the bill list of that account adds it to the group
// holding it: currency is the account's (the base currency when it has none of its own).
void addBill(StatSet& target, const Bill& bill, qint64 accountId, const std::optional<QString>& currency);

} // namespace account_bill_stats
