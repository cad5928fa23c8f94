#pragma once

#include "bean/saving_plan.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtGui/QColor>
#include <functional>

// One entry of a scheduled plan's grid: amount over date; a recorded deposit in the plan colour
// with a check mark.
class SavingTransactionGridItemWidget : public PressableWidget {
    Q_OBJECT
public:
    SavingTransactionGridItemWidget(const SavingTransaction& entry, const QColor& color, std::function<void()> onTap,
                                    QWidget* parent = nullptr);
    const SavingTransaction& entry() const { return _entry; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    SavingTransaction _entry;
    QColor _color;
    QString _amount;
    QString _date;
};

// One deposit of a custom or random plan: amount with the currency sign, date and remark, and a
// check mark filled for a recorded deposit.
class SavingTransactionListItemWidget : public PressableWidget {
    Q_OBJECT
public:
    SavingTransactionListItemWidget(const SavingPlan& plan, const SavingTransaction& entry, std::function<void()> onTap,
                                    QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& p) override;

private:
    SavingTransaction _entry;
    std::optional<QColor> _color;
    QString _amount;
    QString _subtitle;
};
