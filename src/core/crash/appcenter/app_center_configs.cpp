/*
 * Reads the App Center settings from the configuration: the secret is kept in a static after its
 * first read, even when empty, while the host is read anew each time.
 */
#include "core/crash/appcenter/app_center_configs.h"

#include "utils/app_config.h"

#include <optional>

namespace app_center_configs_impl {
std::optional<QString>& tokenCache() {
    static std::optional<QString> t;
    return t;
}
} // namespace app_center_configs_impl

QString AppCenterConfigs::getApiToken() {
    auto& t = app_center_configs_impl::tokenCache();
    if (!t) t = AppConfig::string("appcenter.app_secret");
    return *t;
}

QString AppCenterConfigs::ingestionHost() { return AppConfig::string("appcenter.host"); }

void AppCenterConfigs::resetForTest() { app_center_configs_impl::tokenCache().reset(); }
