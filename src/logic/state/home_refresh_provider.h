#pragma once

#include "utils/state/state.h"

#include <functional>

// Reload mark of the home budget cards: the time in milliseconds on a new home period or new
// settings, otherwise adding 1 (bills changed, synced, budgets saved) makes them reload.
StateProvider<qint64>& homeBudgetRefreshProvider();

// Whether and how the home page shows its budget card.
struct BudgetEntrySettings {
    int style = 1; // 0 hidden, 1 shown
    int type = 0;  // 0 follows the home period, 1 month first, 2 year first
    bool operator==(const BudgetEntrySettings&) const = default;
};
// The home page's budget card settings, the only ones the cards read: the settings sheet's
// preview while it has one, else the stored settings of the current book, recomputed on a preview
// change, a book switch, an account change, the sheet's Confirm and the settings page's switch.
StateProvider<BudgetEntrySettings>& homeBudgetEnableProvider();

// The home page's weekly card installs how it reloads its statistics; nothing until it does.
void setWeeklyEntryStatRefresh(std::function<void()> refresh);
void refreshWeeklyEntryStat();

// Once bills moved in a synchronisation ("bill.on_sync_success" with a count above 0): the
// budget cards reload and the weekly card refreshes. Installed once, by the wiring point.
void listenForSyncedBills();
