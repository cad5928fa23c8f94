#pragma once

#include "bean/saving_plan.h"
#include "ui/widget/reorder/sort_page.h"

// The saving plans in the home list's order, sorted by drag; Save sends the order and closes once
// it is taken. In a sheet it leads with a close button.
class SavingPlanSortPage : public SortPage {
    Q_OBJECT
public:
    explicit SavingPlanSortPage(bool inSheet, QWidget* parent = nullptr);
    const QList<SavingPlan>& list() const { return _list; }

protected:
    QStringList loadKeys() override;
    QWidget* buildRow(const QString& key) override;
    QCoro::Task<bool> send(QStringList order) override;

private:
    QList<SavingPlan> _list;
};
