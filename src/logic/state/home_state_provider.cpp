/*
 * Creates on demand the states the home page shares with other screens. Switches are rebuilt from
 * the stored configuration for their watchers, while amount visibility, the pane key and the home
 * period sit in one RunState until the run ends or a test resets them. The home data starts as an
 * empty month list and is tied to bill notices for as long as its holder lives.
 */
#include "logic/state/home_state_provider.h"

#include "bean/billlist/home_page_data_list.h"
#include "core/api_configs.h"
#include "core/user_configs_notifier.h"
#include "logic/state/home_data_loader_logic.h"
#include "logic/state/home_period_logic.h"
#include "utils/events.h"
#include "utils/kv.h"

#include <optional>

namespace home_providers {

namespace home_state_provider_impl {

// A switch follows the stored configuration while it is watched: the switches stored at a sign-in,
// a refresh or in the settings, and a sign-out, change it at once.
Switch makeSwitch(bool (*read)()) {
    // Runs for each new holder, so a switch watched again starts from the stored value of that
    // moment.
    return Switch([read] {
        auto state = std::make_shared<BoolState>(read());
        BoolState* raw = state.get();
        QObject::connect(&UserConfigsNotifier::instance(), &UserConfigsNotifier::changed, raw,
                         [raw, read] { raw->set(read()); });
        // The bus does not know the state's lifetime: the callback keeps a raw pointer, so the
        // token must be removed when the state is destroyed. The configuration signal above needs
        // no such step, because the state is its context object.
        const EventBus::Token account = listen(events::accountChange, [raw, read](bool) { raw->set(read()); });
        QObject::connect(raw, &QObject::destroyed, [account] { unlisten(events::accountChange, account); });
        return state;
    });
}

// Pointers rather than values, so that an empty slot means "not read yet" and the getter builds it
// again.
struct RunState {
    std::unique_ptr<BoolState> amountVisible;
    std::unique_ptr<StateProvider<QString>> paneKey;
    std::unique_ptr<StateProvider<DateFilter>> homeTime;
};

RunState& runState() {
    static RunState s;
    return s;
}

} // namespace home_state_provider_impl

using home_state_provider_impl::makeSwitch;
using home_state_provider_impl::runState;

Switch& assetSwitchProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isAssetOpen);
    return p;
}
Switch& baoxiaoSwitchProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isBaoXiaoOpen);
    return p;
}
Switch& balanceSheetSwitchProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isAssetRecordOpened);
    return p;
}
Switch& billRemarkFirstSwitchProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isBillRemarkFirstOpen);
    return p;
}
Switch& billFullCategorySwitchProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isBillFullCategoryOpen);
    return p;
}
Switch& billShowIconSwitchProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isBillShowIconOpen);
    return p;
}
Switch& billTagSwitchProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isTagEnabled);
    return p;
}
Switch& openDebtLoanEntryProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isOpenDebtLoan);
    return p;
}
Switch& gracePeriodSwitchProvider() {
    static Switch p = makeSwitch(&UserApiConfigs::isGracePeriodEnabled);
    return p;
}

StateFamily<QString, BoolState>& multiCurrencyProvider() {
    // The user key separates the states but does not enter the read: each starts from the stored
    // switch at its creation.
    static StateFamily<QString, BoolState> p(
        [](const QString&) { return std::make_shared<BoolState>(UserApiConfigs::isMultiCurrencyOpen()); });
    return p;
}

BoolState& assetAmountVisibleProvider() {
    auto& slot = runState().amountVisible;
    if (!slot) {
        const QString key = QString::fromLatin1(kAssetAmountVisibleKey);
        const std::optional<qint64> stored = KV::getSysInt(key);
        // A missing value or 1 shows the amounts; another number, such as 0, hides them.
        slot = std::make_unique<BoolState>(!stored || *stored == 1);
        BoolState* p = slot.get();
        // Connected after the initial value is in place, so reading the setting does not write it
        // back.
        QObject::connect(p, &StateNode::changed, p, [p, key] { KV::saveSysInt(key, p->value() ? 1 : 0); });
    }
    return *slot;
}

StateProvider<QString>& leftSideIndexProvider() {
    auto& slot = runState().paneKey;
    if (!slot) slot = std::make_unique<StateProvider<QString>>(QString::fromLatin1(kBillsPane));
    return *slot;
}

StateProvider<DateFilter>& homeTimeProvider() {
    auto& slot = runState().homeTime;
    // checkMonth runs once here; a later change of day or book reaches the period through
    // resetMonth.
    if (!slot) slot = std::make_unique<StateProvider<DateFilter>>(home_period::checkMonth());
    return *slot;
}

AutoDisposeProvider<HomeData>& homeDataProvider() {
    static AutoDisposeProvider<HomeData> p([] {
        auto data = std::make_shared<HomeData>(std::make_shared<const HomePageDataList>(DateFilter::newMonthFilter()));
        const QList<std::pair<QString, EventBus::Token>> tokens = home_data_loader::followBills();
        // The tokens are copied into the handler because the local list is gone by the time the
        // holder dies.
        QObject::connect(data.get(), &QObject::destroyed, [tokens] {
            for (const auto& [name, token] : tokens)
                eventBus().removeListener(name, token);
        });
        return data;
    });
    return p;
}

void resetForTest() {
    home_state_provider_impl::RunState& s = runState();
    // References obtained from these getters before the reset dangle afterwards and must be
    // fetched again.
    s.amountVisible.reset();
    s.paneKey.reset();
    s.homeTime.reset();
}

} // namespace home_providers
