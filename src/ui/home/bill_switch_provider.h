#pragma once

#include "core/state/state.h"

// The three display switches of bill rows, each starting from its per-user switch
// ("billremarkfirst", "billfullcategory", "billshowicon"); every bill row watches them and the
// display settings write them.
AutoDisposeProvider<StateProvider<bool>>& billRemarkFirstSwitchProvider();
AutoDisposeProvider<StateProvider<bool>>& billFullCategorySwitchProvider();
AutoDisposeProvider<StateProvider<bool>>& billShowIconSwitchProvider();
