/*
 * Builds the entries a plan's page shows by adding to the recorded deposits those planned ones
 * that no deposit matches by day and amount.
 */
#include "ui/savingplan/details/saving_detail_logic.h"

#include "bean/savingplan/deposit_rule.h"
#include "utils/date_utils.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <algorithm>

namespace saving_detail {

QString entryKey(const SavingTransaction& entry) {
    return date_utils::format2Date(QDateTime::fromSecsSinceEpoch(entry.time), QString()) + QLatin1Char('_') +
           date_utils::formatMoney(entry.amount);
}

QList<SavingTransaction> getAllScheduledTransactions(const SavingPlan& plan, const QList<SavingTransaction>& deposits) {
    const auto rule = plan.ruleObject();
    const QList<SavingTransaction> schedule = rule ? rule->calculateAllTransactions() : QList<SavingTransaction>();
    if (schedule.isEmpty()) return deposits;
    if (deposits.isEmpty()) return schedule;
    QList<SavingTransaction> out = deposits;
    // With 20240329_100.00 recorded, a planned 100 on that day is left out and a planned 50 is
    // added. One deposit covers every equal planned entry of its day.
    QHash<QString, double> recorded;
    for (const SavingTransaction& d : deposits)
        recorded.insert(entryKey(d), d.amount);
    bool appended = false;
    for (const SavingTransaction& planned : schedule) {
        const auto it = recorded.constFind(entryKey(planned));
        // Different amounts can format to the same text, so the raw value must match as well.
        if (it == recorded.constEnd() || *it != planned.amount) {
            out.append(planned);
            appended = true;
        }
    }
    if (appended) {
        // Stable, so at equal times a deposit stays ahead of a planned entry.
        std::stable_sort(out.begin(), out.end(),
                         [](const SavingTransaction& a, const SavingTransaction& b) { return a.time < b.time; });
    }
    return out;
}

} // namespace saving_detail
