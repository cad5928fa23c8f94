#pragma once

#include "utils/state/state.h"

// The counter through which the saving-plan screens tell the home list to read its plans again.
namespace saving_home_refresh {

using Counter = StateProvider<int>;

AutoDisposeProvider<Counter>& refreshSavingHomeProvider();
// Adds 1 while the home list watches it; nothing otherwise.
void bump();

} // namespace saving_home_refresh
