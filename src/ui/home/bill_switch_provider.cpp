/*
 * Keeps three on/off display states, all built by one factory from a function that reads the
 * stored switch. An accessor creates its provider on the first call and returns that same object
 * afterwards, so all callers share one state.
 */
#include "ui/home/bill_switch_provider.h"

#include "core/api_configs.h"

namespace bill_switch_provider_impl {
// Takes the reader, not its result: initial() runs when a state is created, so a recreated state
// starts from the switch as stored then.
AutoDisposeProvider<StateProvider<bool>>* make(bool (*initial)()) {
    return new AutoDisposeProvider<StateProvider<bool>>(
        [initial] { return std::make_shared<StateProvider<bool>>(initial()); });
}
} // namespace bill_switch_provider_impl

AutoDisposeProvider<StateProvider<bool>>& billRemarkFirstSwitchProvider() {
    static auto* p = bill_switch_provider_impl::make(&UserApiConfigs::isBillRemarkFirstOpen);
    return *p;
}

AutoDisposeProvider<StateProvider<bool>>& billFullCategorySwitchProvider() {
    static auto* p = bill_switch_provider_impl::make(&UserApiConfigs::isBillFullCategoryOpen);
    return *p;
}

AutoDisposeProvider<StateProvider<bool>>& billShowIconSwitchProvider() {
    static auto* p = bill_switch_provider_impl::make(&UserApiConfigs::isBillShowIconOpen);
    return *p;
}
