/*
 * Keeps the shown region name in step with the stored choice.
 */
#include "logic/account/location_provider.h"

#include "utils/image_host_config.h"

AutoDisposeProvider<StateProvider<QString>>& locationProvider() {
    static AutoDisposeProvider<StateProvider<QString>> p(
        [] { return std::make_shared<StateProvider<QString>>(ImageHostConfig::getLocationName()); });
    return p;
}

void refreshLocationProvider() {
    // With nobody watching there is no state to update; the factory reads the name when it next
    // makes one.
    if (locationProvider().isAlive()) locationProvider().get()->set(ImageHostConfig::getLocationName());
}

void chooseLocation(bool overseas) {
    ImageHostConfig::updateLocation(overseas);
    // Has to follow the update, or the old name would be read again.
    refreshLocationProvider();
}
