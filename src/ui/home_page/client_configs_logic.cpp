/*
 * Refreshes the stored client configuration with one awaited network call, held back by a time
 * gate. The stored version, user id and first-install mark go into the request, and the parts of a
 * successful answer are applied one by one, each only if it is a JSON object. The gate is stamped
 * last, so an exception on the way leaves it unstamped. Exceptions derived from std::exception end
 * here in a log line and do not reach the awaiting caller.
 */
#include "ui/home_page/client_configs_logic.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/client_api.h"
#include "utils/kv.h"

#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace home_page_initer {

namespace client_configs_logic_impl {

// "version" of the configuration map as an integer; anything else is a failure of the refresh.
qint64 configVersionOf(const nlohmann::ordered_json& configs) {
    const auto it = configs.find("version");
    if (it == configs.end() || !it->is_number()) throw std::runtime_error("configs.version is not a number");
    // A version sent as a floating-point number loses its fraction: 12.0 and 12.7 both give 12.
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

} // namespace client_configs_logic_impl

QCoro::Task<void> refresh_client_configs(bool notify) {
    try {
        if (!gateOpen(gates::clientConfigs)) co_return;
        const QString installedKey = QString::fromLatin1(kAppHasInstalledKey);
        const bool installed = KV::getSysBool(installedKey);
        const qint64 version = KV::getSysInt(QString::fromLatin1(kClientConfigVersionKey)).value_or(-1);
        const QString uid = AccountManager::instance().getLoginUserId();
        ClientAPI api;
        const APIResult result = co_await api.init(uid, version, !installed);
        if (result.isSuccess()) {
            // Static because data below is a reference: an answer without a JSON object still
            // needs something that outlives the expression, and the lookups then simply find
            // nothing.
            static const nlohmann::ordered_json kEmpty = nlohmann::ordered_json::object();
            const nlohmann::ordered_json& data = result.json && result.json->is_object() ? *result.json : kEmpty;
            if (auto it = data.find("configs"); it != data.end() && it->is_object()) {
                // configVersionOf throws before anything is written, so a bad version leaves both
                // the stored version and the stored configs as they were.
                KV::saveSysInt(QString::fromLatin1(kClientConfigVersionKey),
                               client_configs_logic_impl::configVersionOf(*it));
                ApiConfigs::saveConfigs(*it);
            }
            if (auto it = data.find("userinfo"); it != data.end() && it->is_object()) {
                if (std::optional<User> u = User::fromJson(*it))
                    AccountManager::instance().updateInfo(std::make_shared<User>(std::move(*u)), notify);
            }
            if (auto it = data.find("userconfigs"); it != data.end() && it->is_object())
                UserApiConfigs::saveConfigs(*it);
            gateStamp(gates::clientConfigs);
        }
        // No answer at all is not a first request made.
        if (!installed && result.ec != -1) KV::saveSysBool(installedKey, true);
    } catch (const std::exception& e) {
        qCWarning(lcCore) << "client configuration refresh failed:" << e.what();
    }
}

} // namespace home_page_initer
