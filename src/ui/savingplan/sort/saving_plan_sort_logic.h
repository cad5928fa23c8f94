#pragma once

#include "bean/saving_plan.h"

#include <QtCore/QList>

namespace QCoro {
template <typename T>
class Task;
}

namespace saving_plan_sort {

// Sends the plans' order; once it is taken, stores sort 0, 1, 2 … in that order and tells the
// home list. A refused order changes nothing here. True when taken.
QCoro::Task<bool> saveOrder(QList<SavingPlan> plans);

} // namespace saving_plan_sort
