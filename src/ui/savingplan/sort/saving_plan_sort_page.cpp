/*
 * Feeds the drag-to-sort page with the user's saving plans, using each planid as the row key.
 * loadKeys() fills _list, and buildRow() and send() look the keys up in it, so it has to run
 * before them. send() turns the final key order back into plans and leaves the rest to
 * saveOrder().
 */
#include "ui/savingplan/sort/saving_plan_sort_page.h"

#include "database/saving_plan_dao.h"
#include "generated/s.h"
#include "ui/savingplan/sort/saving_plan_sort_logic.h"
#include "ui/savingplan/widget/saving_plan_sort_widget.h"
#include "utils/session.h"

#include <QtCore/QHash>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

SavingPlanSortPage::SavingPlanSortPage(bool inSheet, QWidget* parent)
    : SortPage({.title = S::of().saving_plan_sort_title(),
                .inDialog = inSheet,
                .tapScrollToTop = true,
                .taskName = QStringLiteral("saving plan sort")},
               parent) {
    setObjectName(QStringLiteral("savingPlanSortPage"));
}

QStringList SavingPlanSortPage::loadKeys() {
    _list = SavingPlanDao().listAllPlans(Session::userId());
    QStringList keys;
    for (const SavingPlan& p : _list)
        keys << p.planid;
    return keys;
}

QWidget* SavingPlanSortPage::buildRow(const QString& key) {
    SavingPlan plan;
    for (const SavingPlan& p : _list)
        if (p.planid == key) plan = p;
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new SavingPlanSortWidget(plan));
    return w;
}

QCoro::Task<bool> SavingPlanSortPage::send(QStringList order) {
    // An id missing from _list would put a default-made plan into the order, so it may hold only
    // keys from loadKeys().
    QHash<QString, SavingPlan> byId;
    for (const SavingPlan& p : _list)
        byId.insert(p.planid, p);
    QList<SavingPlan> sorted;
    for (const QString& id : order)
        sorted << byId.value(id);
    co_return co_await saving_plan_sort::saveOrder(sorted);
}
