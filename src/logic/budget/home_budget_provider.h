#pragma once

#include "bean/stat/budget_set_v2.h"
#include "logic/state/home_refresh_provider.h"
#include "utils/state/state.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class HomePageDataList;

// The settings sheet's preview of the budget card settings; none while it shows nothing.
StateProvider<std::optional<BudgetEntrySettings>>& homeBudgetTempSettingProvider();
// The set the home budget cards show; none while hidden or not yet loaded.
StateProvider<std::optional<BudgetSetV2>>& homeBudgetDataProvider();

// Sets homeBudgetEnableProvider from the preview, else from the stored settings of the current book.
void recomputeHomeBudgetEnable();
// Sets homeBudgetRefreshProvider to the current time in milliseconds (past its value when the
// clock stands still), which reloads the cards.
void resetHomeBudgetRefresh();
// The home applied a bill to its list, which holds its period's bills as stored: the cards reload,
// and while no other reload comes and the home keeps that list, they count the use from it.
void refreshHomeBudgetFromList(const std::shared_ptr<const HomePageDataList>& list);
// Stores the settings (switchBudgetEntry, its toast when hidden), drops the preview and
// recomputes homeBudgetEnableProvider.
void confirmHomeBudgetEntry(const BudgetEntrySettings& settings);
// Once, by the wiring point: the settings follow the preview, book switches and account changes;
// a new home period or new settings reload the cards.
void installHomeBudgetProviders();

namespace home_budget_entry {
// Loads the set of the home period into homeBudgetDataProvider: none while the card is hidden;
// the local set first, then, signed in and past the gate, the server's. Of loads that overlap
// only the newest writes.
QCoro::Task<void> load();
} // namespace home_budget_entry
