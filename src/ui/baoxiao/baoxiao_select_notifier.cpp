/*
 * Keeps the selection of the reimbursement manager as a hash from bill id to a copy of the bill,
 * and derives totals and currency keys from it on demand. Each mutator changes the hash first and
 * then emits changed(), so a watcher that reads back sees the new selection. Nothing derived is
 * cached.
 */
#include "ui/baoxiao/baoxiao_select_notifier.h"

#include "bean/currency_extra.h"
#include "utils/money.h"

bool SelectBillNotifier::toggle(const Bill& bill) {
    const bool added = !_bills.contains(bill.id);
    if (added)
        _bills.insert(bill.id, bill);
    else
        _bills.remove(bill.id);
    emit changed();
    return added;
}

// Inserting replaces the copy held under the same id, so a repeated bill is counted once and its
// newest copy wins. One signal covers the whole batch.
void SelectBillNotifier::addAll(const QList<Bill>& bills) {
    for (const Bill& b : bills)
        _bills.insert(b.id, b);
    emit changed();
}

void SelectBillNotifier::removeAll(const QList<Bill>& bills) {
    for (const Bill& b : bills)
        _bills.remove(b.id);
    emit changed();
}

void SelectBillNotifier::clear() {
    _bills.clear();
    emit changed();
}

double SelectBillNotifier::totalMoney() const {
    Money sum;
    for (const Bill& b : _bills) {
        const double open = b.getRealMoney();
        // Bills at or below 0 are skipped so that they cannot reduce the total of the others: 30,
        // -5 and 20 give 50.
        if (open > 0) sum += Money::of(open);
    }
    return sum.value();
}

double SelectBillNotifier::totalEDMoney() const {
    double sum = 0;
    for (const Bill& b : _bills) {
        if (b.hasBaoxiaoedCompat()) sum += b.getBaoXiaoedMoneyCompat();
    }
    return sum;
}

bool SelectBillNotifier::hasReimbursed() const {
    for (const Bill& b : _bills) {
        if (b.hasBaoxiaoedCompat()) return true;
    }
    return false;
}

QString SelectBillNotifier::currencyKey(const Bill& bill) {
    const CurrencyExtra* c = bill.getCurrencyExtra();
    if (!c) return QStringLiteral("none");
    // The prefix keeps a bill whose currency values lack a source code ("c:") apart from one
    // without currency values ("none").
    return QStringLiteral("c:") + c->srcSymbol.value_or(QString());
}

QSet<QString> SelectBillNotifier::currencyKeys(const Bill* extra) const {
    QSet<QString> keys;
    for (const Bill& b : _bills)
        keys.insert(currencyKey(b));
    if (extra) keys.insert(currencyKey(*extra));
    return keys;
}

AutoDisposeProvider<SelectBillNotifier>& baoxiaoSelectProvider() {
    static AutoDisposeProvider<SelectBillNotifier> p([] { return std::make_shared<SelectBillNotifier>(); });
    return p;
}
