#pragma once

#include "utils/state/state.h"

#include <QtCore/QString>
#include <memory>

// The shown name of the server region, made when first watched and released with its last
// watcher.
AutoDisposeProvider<StateProvider<QString>>& locationProvider();
// Reads the region name again, so every row on screen shows it.
void refreshLocationProvider();
// The region dialog's choice: applied even when it is the current region.
void chooseLocation(bool overseas);
