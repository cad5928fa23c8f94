#pragma once

// The app store's rating page, which this platform does not have, and the usage log of the
// home rating invitation.
namespace appstore_helper {

// Opens nothing here: false.
bool gotoAppStoreScore();
// Sends "open_appstore_score" with "yesorno" yes or no; not awaited.
void logGotoAppStoreScore(bool accepted);

} // namespace appstore_helper
