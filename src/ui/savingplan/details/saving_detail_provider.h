#pragma once

#include "utils/state/state.h"

#include <QtCore/QString>

// Counters keyed by plan id through which forms and the deposit page tell a plan's detail page to
// read the plan again (after an edit) or to read it and check its level (after a deposit).
namespace saving_detail_refresh {

using Counter = StateProvider<int>;

StateFamily<QString, Counter>& refreshSavingDetailProvider();
StateFamily<QString, Counter>& savingDepositProvider();
// Adds 1 while a detail page of the plan watches; nothing otherwise.
void bumpDetail(const QString& planid);
void bumpDeposit(const QString& planid);

} // namespace saving_detail_refresh
