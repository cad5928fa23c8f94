/*
 * Connects the request layer to the account, the host settings, the device data and the toasts
 * through a set of replaceable functions. programWiring builds the set, instance hands out the one
 * installed as a service, and reset puts the program's functions back into it. The file also
 * offers the shared HTTP client to the core as a port that can drop it.
 */
#include "core/network/request_environment.h"

#include "core/account_manager.h"
#include "core/l10n/language_manager.h"
#include "core/network/http_client.h"
#include "core/server_host_config.h"
#include "generated/s.h"
#include "utils/app_helper.h"
#include "utils/app_locale.h"
#include "utils/core_ports.h"
#include "utils/device_info_compat.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

RequestEnvironment RequestEnvironment::programWiring() {
    RequestEnvironment e;
    // These functions look their value up at each call, so a new host, token or proxy shows
    // without wiring again.
    e.apiHost = [] { return ServerHostConfig::getCurrentHost(); };
    e.token = [] { return AccountManager::instance().token().value_or(QString()); };
    e.forceSignOut = [] { AccountManager::instance().onLogout(); };
    e.inPeakPeriod = [] { return app_helper::isNetworkPeakPeriod(); };
    e.toast = [](const QString& text, bool isError) {
        if (isError)
            functions::toastError(text);
        else
            functions::toast(text);
    };
    e.device = [] {
        const DeviceInfoCompat& info = DeviceInfoCompat::instance();
        DeviceValues d;
        d.packageName = info.packageInfo.packageName;
        d.versionName = info.packageInfo.version;
        d.buildNumber = info.packageInfo.buildNumber;
        d.deviceId = info.deviceId;
        d.osVersion = info.osVersion;
        d.brand = info.deviceBrand;
        d.model = info.deviceModel;
        return d;
    };
    e.storedProxy = [] { return ServerHostConfig::getServerProxy(); };
    return e;
}

RequestEnvironment& RequestEnvironment::instance() {
    if (RequestEnvironment* env = ports::find<RequestEnvironment>()) return *env;
    static RequestEnvironment none;
    // The functions in this fallback are empty, and calling an empty std::function throws
    // std::bad_function_call, so callers have to test one before use.
    return none;
}

void RequestEnvironment::reset() {
    // Assigns into the installed object, so references obtained from instance() stay valid.
    if (RequestEnvironment* env = ports::find<RequestEnvironment>()) *env = programWiring();
}

namespace request_environment_impl {
// Region, host and proxy changes reach the shared client through the core's port.
class SharedClientPort : public ports::SharedHttpClient {
public:
    // The leading :: is needed: inside this class the plain name SharedHttpClient means the base
    // class from ports.
    void drop() override { ::SharedHttpClient::drop(); }
};
} // namespace request_environment_impl

ports::SharedHttpClient& requestLayerClient() {
    static request_environment_impl::SharedClientPort port;
    return port;
}
