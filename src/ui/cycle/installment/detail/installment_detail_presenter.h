#pragma once

#include "bean/bill.h"
#include "bean/installment.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace QCoro {
template <typename T>
class Task;
}

// The texts of a plan's card and detail page.
namespace installment_texts {

// "In Progress", "Completed", "Error" or "--", with the badge colour (ARGB).
struct Badge {
    QString text;
    quint32 argb;
};
Badge badgeOf(int status);

// The status line of the detail page's plan row and whether it is an error.
struct StatusLine {
    QString text;
    bool error = false;
    bool hint = false;
    bool withCount = true; // "count/totalcount" follows
};
StatusLine statusLineOf(const Installment& plan);

// "3/12".
QString progressText(const Installment& plan);
// The card's title: "category-name" with a category, else the name.
QString titleOf(const Installment& plan);

// The card's note row: none, not counted in the card's debt, or its interest not counted.
enum class Note { None, NotInDebt, FeeNotInDebt };
Note noteOf(const Installment& plan);

// The six amounts of the detail header, in order: total principal, interest, total due,
// remaining principal, remaining interest, remaining due.
struct Cell {
    QString label;
    double value;
};
QList<Cell> detailCells(const Installment& plan);
// The three of the list card: remaining principal, interest and due.
QList<Cell> cardCells(const Installment& plan);

} // namespace installment_texts

// The detail page's actions: settings, early repayment and deletion of one plan.
class InstallmentDetailPresenter : public QObject {
    Q_OBJECT
public:
    explicit InstallmentDetailPresenter(Installment plan, QObject* parent = nullptr);

    const Installment& plan() const { return _plan; }
    void setPlan(const Installment& plan) { _plan = plan; }
    // The plan's bills stored here, newest first.
    QList<Bill> loadBills() const;

    enum class PrepayAction { Open, ToastFinished, ToastOther };
    PrepayAction prepayAction() const;

    // Sends the counting switches (the interest switch as it stands, even when the first is
    // off); true when the server took them, then stored and announced.
    QCoro::Task<bool> saveConfig(bool inDebt, bool feeInDebt);
    // Deletes the plan on the server, then here; its bills stay. True when done.
    QCoro::Task<bool> deletePlan();

private:
    Installment _plan;
};
