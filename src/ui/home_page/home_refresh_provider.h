#pragma once

#include "utils/state/state.h"

#include <functional>

// Counter of the home budget cards: adding 1 makes them reload.
StateProvider<int>& homeBudgetRefreshProvider();

// Whether and how the home page shows its budget card.
struct BudgetEntrySettings {
    int style = 1; // 0 hidden, 1 shown
    int type = 0;  // 0 follows the home period, 1 month first, 2 year first
    bool operator==(const BudgetEntrySettings&) const = default;
};
// The home page's budget card settings; the book grid resets it from enableBudgetEntry of the
// tapped book.
StateProvider<BudgetEntrySettings>& homeBudgetEnableProvider();

// The home page's weekly card installs how it reloads its statistics; nothing until it does.
void setWeeklyEntryStatRefresh(std::function<void()> refresh);
void refreshWeeklyEntryStat();

// Once bills moved in a synchronisation ("bill.on_sync_success" with a count above 0): the
// budget cards reload and the weekly card refreshes. Installed once, by the wiring point.
void listenForSyncedBills();
