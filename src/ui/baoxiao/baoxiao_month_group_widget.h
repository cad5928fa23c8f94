#pragma once

#include "database/bill_dao.h"
#include "ui/base/accessibility.h"

#include <QtCore/QRect>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>

class AbsBillGroup;
class BillItemDelegate;
class BaoxiaoManageLogic;
class QPainter;

// The painted header of one month of the reimbursement manager: check box, month title with the
// count (and total) line, the open or reimbursed total in the reimbursement colour, and the
// collapse arrow. Collapsed: all corners rounded; expanded: the top ones and a divider.
namespace BaoxiaoMonthGroupWidget {

struct Content {
    QString title;
    QString subtitle;
    QString label;  // "UnReimb" or "Reimbursed"
    QString amount; // with the base currency's sign
    bool collapsed = false;
    bool checked = false;
};
Content contentOf(const AbsBillGroup& group, bool collapsed, bool checked, BXFilterType type);

int height();
// The card of the header inside the row's rect (the gap above it left out).
QRect cardRect(const QRect& row);
QRect checkBoxRect(const QRect& row);
void paint(QPainter& p, const QRect& row, const Content& c, bool focused);

} // namespace BaoxiaoMonthGroupWidget

// The rows of the manager's month list: painted month headers and the shared bill rows with
// their check boxes. Taps go through onClick with where they landed.
class BaoxiaoListDelegate : public QStyledItemDelegate, public kit::RowSpeech {
    Q_OBJECT
public:
    BaoxiaoListDelegate(BaoxiaoManageLogic* logic, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A month reads its title, count line, label and total; a bill as the bill lists read it. Both
    // tell whether their check box is ticked.
    QString spokenText(const QModelIndex& index) const override;
    std::optional<bool> rowChecked(const QModelIndex& index) const override;

    // A tap at pos (in the row's rect): a check box toggles, a header collapses or expands, a
    // bill opens its detail.
    void onClick(const QWidget* context, int row, const QRect& rowRect, const QPoint& pos);
    void repaint();

private:
    BaoxiaoManageLogic* _logic;
    BillItemDelegate* _bills;
};
