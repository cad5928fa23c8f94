#pragma once

#include "bean/bill.h"
#include "utils/state/state.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

// The bills picked in the reimbursement manager, by id (the copy that was on screen when picked).
// Every change tells the watchers.
class SelectBillNotifier : public StateNode {
    Q_OBJECT
public:
    using StateNode::StateNode;

    // Removes the bill when selected (false), else adds it (true).
    bool toggle(const Bill& bill);
    void addAll(const QList<Bill>& bills);
    void removeAll(const QList<Bill>& bills);
    void clear();

    bool contains(qint64 billId) const { return _bills.contains(billId); }
    int length() const { return int(_bills.size()); }
    bool isEmpty() const { return _bills.isEmpty(); }
    const QHash<qint64, Bill>& bills() const { return _bills; }

    // The open amounts above 0 of the selected bills.
    double totalMoney() const;
    // What the selected reimbursed bills were reimbursed.
    double totalEDMoney() const;
    // Whether any selected bill counts as reimbursed.
    bool hasReimbursed() const;

    // A bill's currency key: the source code of its currency values; bills without currency
    // values share a key of their own, distinct from every code.
    static QString currencyKey(const Bill& bill);
    // The distinct keys of the selection, with the extra bill's when given.
    QSet<QString> currencyKeys(const Bill* extra = nullptr) const;
    // Whether a tap on the bill's check box may proceed: the selection and the bill share one key.
    bool canTap(const Bill& bill) const { return currencyKeys(&bill).size() <= 1; }

private:
    QHash<qint64, Bill> _bills;
};

// The one selection of the manager, its panel and its finish form; made empty on first use and
// dropped when nothing holds it, so every opening starts empty.
AutoDisposeProvider<SelectBillNotifier>& baoxiaoSelectProvider();
