#pragma once

#include "logic/weekly/weekly_entry_helper_logic.h"
#include "utils/state/state.h"

#include <memory>

// What the weekly card shows: its mode and a reload count whose change reloads the data.
struct WeeklyEntryStatParams {
    int mode = weekly_mode::kDefault;
    int reload = 0;
    bool operator==(const WeeklyEntryStatParams&) const = default;
};

// Holds the weekly card's params.
class WeeklyEntryStatNotifier : public StateProvider<WeeklyEntryStatParams> {
public:
    using StateProvider::StateProvider;
    // The same mode again, loaded anew.
    void refresh();
    // Another mode; the same one does nothing.
    void refreshType(int mode);
};

// The params of the home period: -1 while now lies outside it, else the current book's stored
// mode; rebuilt on a new home period and a book switch.
WeeklyEntryStatNotifier& weeklyEntryParamProvider();
// The loaded data of the params (a null pointer for mode -1), read again on every params change
// while a card shows them.
AsyncProvider<std::shared_ptr<WeeklyEntryData>>& weeklyEntryDataProvider();

namespace weekly_entry {
// Params from the home period and the stored mode (the reload count back to 0).
void rebuildParams();
// Reads the data of the params now.
void load();
// A card shows the data from now on (read now when they are not current) / no longer shows them.
void attachCard();
void detachCard();
// The home list's bill events: the held data take the bill in place; true when they changed
// (the caller then refreshes).
bool onBillAdd(const Bill& bill);
bool onBillEdit(const Bill& bill);
bool onBillDelete(const Bill& bill);
// The cards show the held data again after one of those changed them in place; nothing is read.
void showHeld();
// Once, by the wiring point: the params follow the home period and book switches, the data the
// params, and the home page's weekly refresh is the notifier's.
void installWeeklyEntryProviders();
} // namespace weekly_entry
