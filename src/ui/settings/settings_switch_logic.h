#pragma once

#include "utils/state/state.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <functional>
#include <memory>

// The switches of the settings list: where each is stored, what it sends and which shared state
// it refreshes. Every toggle takes effect at once; a signed-in user's server copy follows
// through a call nobody awaits.
namespace settings_switches {

// The key of the page in the right pane of the desktop settings; empty while only the list shows.
// Dropped with its last watcher, so a settings page opened again starts with an empty pane.
using PaneKey = StateProvider<QString>;
AutoDisposeProvider<PaneKey>& settingPageIndexProvider();

// Stores "confu_" + name as 1 or 0, runs the event (if any), and for a signed-in user starts
// "user/updateconfig" with {name: 1 or 0} without waiting.
void onUpdateSwitch(const QString& name, bool value, const std::function<void()>& event = {});

// Provider switches. Those that need a signed-in user return false (after the sign-in toast)
// when nobody is signed in.
bool toggleAsset();
bool toggleGracePeriod();
bool toggleAssetRecord();
bool toggleMultiCurrency();
bool toggleBaoxiao();
bool toggleBillTag();
bool toggleBudgetEntry();
void toggleWeeklyStatEntry();
bool budgetEntryOn();
bool weeklyEntryOn();
bool multiCurrencyOn();
QString baseCurrencyCode();

// "moneycolor": true spending red. Nothing happens for true while true is in force; otherwise
// stores, sends "money_color_switch" and calls the server. Returns whether it stored.
bool onSwitchColor(bool redSpend);

// The switches the page holds itself, read at its delayed start.
struct PageSwitches {
    bool billTimeOpen = false;
    bool billImageOpen = true;
    bool billFlagOpen = true;
    bool couponOpen = true;
    bool quickOpen = false;
    bool expandSubList = true;
    bool thousands = false;

    void load();
    void toggleCoupon();
    bool toggleBillImage(); // false: nobody signed in (toast)
    void toggleBillFlag();
    void toggleBillTime();
    void toggleQuickOpen();
    void toggleExpandSubList();
    void toggleThousands();
};
inline constexpr const char* kQuickOpenKey = "isQuickOpen";

// "logic=WxH pixel=PWxPH" of a window's logical size at a device pixel ratio.
QString deviceText(QSize logical, double dpr);

} // namespace settings_switches
