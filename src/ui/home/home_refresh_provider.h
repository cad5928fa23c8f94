#pragma once

#include "core/state/state.h"

#include <functional>

// Counter of the home budget cards: adding 1 makes them reload.
StateProvider<int>& homeBudgetRefreshProvider();

// The home page's weekly card installs how it reloads its statistics; nothing until it does.
void setWeeklyEntryStatRefresh(std::function<void()> refresh);
void refreshWeeklyEntryStat();

// Once bills moved in a synchronisation ("bill.on_sync_success" with a count above 0): the
// budget cards reload and the weekly card refreshes. Installed once, by the wiring point.
void listenForSyncedBills();
