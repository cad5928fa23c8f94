#pragma once

#include "bean/saving_plan.h"

#include <QtCore/QList>
#include <QtCore/QString>

// A plan's recorded deposits merged with its planned ones.
namespace saving_detail {

// The local day (yyyyMMdd), "_" and the amount as money text: 20240329_100.00.
QString entryKey(const SavingTransaction& entry);

// The deposits, and every planned entry that no deposit of the same day and amount covers, in
// time order (the deposits alone when the rule plans none).
QList<SavingTransaction> getAllScheduledTransactions(const SavingPlan& plan, const QList<SavingTransaction>& deposits);

} // namespace saving_detail
