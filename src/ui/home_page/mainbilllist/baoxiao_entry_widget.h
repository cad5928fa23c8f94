#pragma once

#include "bean/filter/date_filter.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>

// The reimbursement summary of the home list: the title, "UnReimb:open Total:total" and an arrow;
// a tap opens the reimbursement manager.
class BaoXiaoEntryWidget : public PressableWidget {
    Q_OBJECT
public:
    BaoXiaoEntryWidget(double total, double open, const DateFilter& filter, QWidget* parent = nullptr);
    QString title() const;
    QString summary() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _total;
    double _open;
    DateFilter _filter;
};
