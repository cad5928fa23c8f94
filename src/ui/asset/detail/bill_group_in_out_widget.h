#pragma once

#include "ui/asset/detail/asset_detail_presenter.h"
#include "ui/parts/bill/bill_item.h"

#include <QtWidgets/QWidget>

class AbsBillGroup;

// The rows of an account's month or statement-cycle list: group rows are cards with the title
// (and a cycle's dates), what flowed in and out, and a chevron; bill rows are the standard ones.
class BillGroupInOutDelegate : public BillItemDelegate {
    Q_OBJECT
public:
    BillGroupInOutDelegate(const AssetDetailPresenter* p, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The flow column of a group row in its rect: a tap there opens the breakdown.
    static QRect flowRect(const QRect& row);

private:
    const AssetDetailPresenter* _p;
};

// The breakdown of one group's flows: a header, the inflows, a divider only when both sides have
// entries, the outflows.
class InOutDetailsWidget : public QWidget {
    Q_OBJECT
public:
    InOutDetailsWidget(const StatSet& stat, const QString& sign, QWidget* parent = nullptr);
    // Opens under the rect (global coordinates) of the column.
    static InOutDetailsWidget* popup(QWidget* context, const StatSet& stat, const QString& sign, const QRect& under);

    QStringList lines() const { return _lines; }
    int dividers() const { return _dividers; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList _lines;
    int _dividers = 0;
};
