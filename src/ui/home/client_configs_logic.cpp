/*
 * Runs one network round trip behind a time gate and hands each section of the answer to its own
 * store, stamping the gate only at the end.
 */
#include "ui/home/client_configs_logic.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/client_api.h"
#include "core/time_gates.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

namespace home_page_initer {

QCoro::Task<void> refresh_client_configs(bool notify) {
    try {
        if (!gateOpen(gates::clientConfigs)) co_return;
        const QString uid = AccountManager::instance().getLoginUserId();
        ClientAPI api;
        const APIResult result = co_await api.init(uid, std::nullopt, false);
        // Leaves without stamping the gate, so a failed or empty answer does not hold back the
        // next attempt.
        if (!result.isSuccess() || !result.json) co_return;
        const nlohmann::ordered_json& data = *result.json;
        // Each section is optional: one that is absent or not an object is skipped and the others
        // still apply.
        if (auto it = data.find("configs"); it != data.end() && it->is_object()) ApiConfigs::saveConfigs(*it);
        if (auto it = data.find("userinfo"); it != data.end() && it->is_object()) {
            if (std::optional<User> u = User::fromJson(*it))
                AccountManager::instance().updateInfo(std::make_shared<User>(std::move(*u)), notify);
        }
        if (auto it = data.find("userconfigs"); it != data.end() && it->is_object()) UserApiConfigs::saveConfigs(*it);
        // Comes last because an exception in a save above jumps past it and leaves the gate open.
        gateStamp(gates::clientConfigs);
    } catch (const std::exception& e) {
        qCWarning(lcNet) << "client configuration refresh failed:" << e.what();
    }
}

} // namespace home_page_initer
