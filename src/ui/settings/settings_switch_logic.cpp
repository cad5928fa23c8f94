/*
 * Flips the settings switches, keeping up to three places in step: the stored value, the shared
 * state that widgets watch, and the signed-in user's copy on the server. Many toggles end in
 * onUpdateSwitch, which stores first, then runs the event, then queues a server change. One
 * coroutine drains that queue, and a static list and flag shared by the whole process keep it
 * single. The budget, weekly, quick-open and sub-list toggles bypass that route and use their own
 * helpers or stores.
 */
#include "ui/settings/settings_switch_logic.h"

#include "bean/book.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/network/api/user_api.h"
#include "logic/budget/budget_helper_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/state/home_refresh_provider.h"
#include "logic/state/home_state_provider.h"
#include "logic/weekly/weekly_entry_helper_logic.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "ui/parts/currency/base_currency_provider.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QCoroTask>
#include <cmath>
#include <nlohmann/json.hpp>

namespace settings_switch_logic_impl {

// Switch changes go to the server one after another, so the last one a user makes is the one
// the server keeps (two requests in flight may arrive in either order).
struct PendingSwitch {
    // Taken when the switch is flipped, so a change that waits in the queue still goes to the user
    // who made it.
    QString uid;
    QString name;
    int value = 0;
};

QList<PendingSwitch>& pendingSwitches() {
    static QList<PendingSwitch> q;
    return q;
}

// True from the start of a drain until the queue is empty; sendSwitch reads it so that no second
// loop starts.
bool& sending() {
    static bool s = false;
    return s;
}

// Checks the queue again after each request, so changes appended during the wait go out in the
// same run. If "tagon" 1 is in flight when "tagon" 0 is added, 0 is sent second.
QCoro::Task<void> sendPendingSwitches() {
    sending() = true;
    while (!pendingSwitches().isEmpty()) {
        // Taken out before the wait as a copy, because the list may grow while the coroutine is
        // suspended.
        const PendingSwitch next = pendingSwitches().takeFirst();
        try {
            nlohmann::ordered_json v = nlohmann::ordered_json::object();
            v[next.name.toStdString()] = next.value;
            co_await UserAPI().updateConfig(next.uid, v);
        } catch (const std::exception& e) {
            // The entry has already left the queue, so a failed change is logged and dropped, and
            // the loop goes on with the next one.
            qCWarning(lcNet) << "settings switch not sent:" << e.what();
        }
    }
    sending() = false;
}

void sendSwitch(const QString& uid, const QString& name, int value) {
    // Appended before the flag is tested: a running loop will pick it up, and a new one finds the
    // queue filled.
    pendingSwitches().append({uid, name, value});
    if (!sending()) detach(sendPendingSwitches(), QStringLiteral("settings switch"));
}

bool signedIn() { return AccountManager::instance().checkLogin(); }

// Flips a shared switch; the store runs after the state when storeFirst is false.
bool flip(home_providers::Switch& provider, const char* name, bool needLogin, bool storeFirst) {
    if (needLogin && !signedIn()) return false;
    const auto state = provider.get();
    // Worked out once, before either order, so the store and the state get the same value.
    const bool on = !state->value();
    if (storeFirst) {
        settings_switches::onUpdateSwitch(QString::fromLatin1(name), on);
        state->set(on);
    } else {
        state->set(on);
        settings_switches::onUpdateSwitch(QString::fromLatin1(name), on);
    }
    return true;
}

} // namespace settings_switch_logic_impl

namespace settings_switches {

using namespace settings_switch_logic_impl;

AutoDisposeProvider<PaneKey>& settingPageIndexProvider() {
    static AutoDisposeProvider<PaneKey> p([] { return std::make_shared<PaneKey>(); });
    return p;
}

// The event runs after the store, so its listeners read the new value, and it does not wait for
// the server.
void onUpdateSwitch(const QString& name, bool value, const std::function<void()>& event) {
    UserApiConfigs::updateUserSwitch(name, value ? 1 : 0);
    if (event) event();
    AccountManager& am = AccountManager::instance();
    if (am.isLogin()) sendSwitch(am.getLoginUserId(), name, value ? 1 : 0);
}

bool toggleAsset() { return flip(home_providers::assetSwitchProvider(), "asseton2", true, true); }
bool toggleGracePeriod() { return flip(home_providers::gracePeriodSwitchProvider(), "graceperiod", true, true); }
bool toggleAssetRecord() { return flip(home_providers::balanceSheetSwitchProvider(), "assetrecord", true, false); }
bool toggleBaoxiao() { return flip(home_providers::baoxiaoSwitchProvider(), "baoxiaoon", true, false); }
bool toggleBillTag() { return flip(home_providers::billTagSwitchProvider(), "tagon", true, false); }

// The state is kept per user id; toggleMultiCurrency must use the same key to change what this
// reads.
bool multiCurrencyOn() {
    return home_providers::multiCurrencyProvider().get(AccountManager::instance().getLoginUserId())->value();
}

QString baseCurrencyCode() { return base_currency::current()->value(); }

bool toggleMultiCurrency() {
    if (!signedIn()) return false;
    const auto state = home_providers::multiCurrencyProvider().get(AccountManager::instance().getLoginUserId());
    const bool on = !state->value();
    state->set(on);
    onUpdateSwitch(QStringLiteral("mcurrency"), on, [] { send(events::billMainRefreshLocal); });
    return true;
}

bool budgetEntryOn() { return homeBudgetEnableProvider().value().style != 0; }

bool toggleBudgetEntry() {
    if (!signedIn()) return false;
    BudgetEntrySettings next = homeBudgetEnableProvider().value();
    // Style 0 is off and any other is on, so 2 becomes 0 and then 1. The type stays as it was.
    next.style = next.style == 0 ? 1 : 0;
    budget_helper::switchBudgetEntry(next.style, next.type, false);
    homeBudgetEnableProvider().set(next);
    return true;
}

bool weeklyEntryOn() { return weeklyEntryParamProvider().value().mode != -1; }

// Mode -1 is off and any other is on; turning on gives 1. The mode is stored for the current book
// and needs no sign-in.
void toggleWeeklyStatEntry() {
    const int mode = weeklyEntryParamProvider().value().mode == -1 ? 1 : -1;
    weeklyEntryParamProvider().refreshType(mode);
    WeeklyEntryHelper::setWeeklyEntry(BookManager::instance().currentBook().bookid, mode);
}

// Only true is checked against the value in force; false stores and sends the event each time.
bool onSwitchColor(bool redSpend) {
    if (redSpend && UserApiConfigs::getMoneyColorFlag()) return false;
    onUpdateSwitch(QStringLiteral("moneycolor"), redSpend, [] { send(events::moneyColorSwitch); });
    return true;
}

// Must run before the toggles, which flip these fields and not the stored values. With coupons
// stored as off, a toggle before loading would turn the default true into false and store off
// again.
void PageSwitches::load() {
    billTimeOpen = UserApiConfigs::isBillTimeOpen();
    billImageOpen = UserApiConfigs::isBillImageOpen();
    billFlagOpen = UserApiConfigs::isBillFlagOpen();
    couponOpen = UserApiConfigs::isCouponOpen();
    expandSubList = UserApiConfigs::isExpandSubList();
    thousands = UserApiConfigs::isThousandsEnabled();
    quickOpen = KV::getUserBool(QString::fromLatin1(kQuickOpenKey));
}

void PageSwitches::toggleCoupon() {
    couponOpen = !couponOpen;
    onUpdateSwitch(QStringLiteral("couponon"), couponOpen);
}

bool PageSwitches::toggleBillImage() {
    // Tested before the flip, so a refusal leaves the field and the store unchanged.
    if (!signedIn()) return false;
    billImageOpen = !billImageOpen;
    onUpdateSwitch(QStringLiteral("billimageon"), billImageOpen);
    return true;
}

void PageSwitches::toggleBillFlag() {
    billFlagOpen = !billFlagOpen;
    onUpdateSwitch(QStringLiteral("billflag"), billFlagOpen);
}

void PageSwitches::toggleBillTime() {
    billTimeOpen = !billTimeOpen;
    onUpdateSwitch(QStringLiteral("billtimeon"), billTimeOpen);
}

// Kept in the local user store only; nothing is queued for the server.
void PageSwitches::toggleQuickOpen() {
    quickOpen = !quickOpen;
    KV::saveUserBool(QString::fromLatin1(kQuickOpenKey), quickOpen);
}

void PageSwitches::toggleExpandSubList() {
    expandSubList = !expandSubList;
    UserApiConfigs::updateExpandSubList(expandSubList);
}

void PageSwitches::toggleThousands() {
    thousands = !thousands;
    onUpdateSwitch(QStringLiteral("thousands"), thousands, [] { send(events::billMainRefreshUi); });
}

QString deviceText(QSize logical, double dpr) {
    // Rounds down to whole pixels: 1365x767 at 1.25 gives 1706x958.
    const auto px = [dpr](int v) { return qint64(std::floor(double(v) * dpr)); };
    return QStringLiteral("logic=%1x%2 pixel=%3x%4")
        .arg(logical.width())
        .arg(logical.height())
        .arg(px(logical.width()))
        .arg(px(logical.height()));
}

} // namespace settings_switches
