#include "core/appstore_helper.h"

#include "core/crash/crashkit/crash_kit_handler.h"
#include "utils/crash/detach.h"

namespace appstore_helper {

bool gotoAppStoreScore() { return false; }

void logGotoAppStoreScore(bool accepted) {
    nlohmann::ordered_json params = {{"platform", ""}, {"yesorno", accepted ? "yes" : "no"}};
    detach(
        [](nlohmann::ordered_json params) -> QCoro::Task<void> {
            // A named options value: a temporary held across the suspension is destroyed twice by
            // some compilers.
            CrashUploadLogOptions options;
            options.params = std::move(params);
            co_await CrashKitHandler::uploadLog(QStringLiteral("open_appstore_score"), options);
        }(std::move(params)),
        QStringLiteral("rating log"));
}

} // namespace appstore_helper
