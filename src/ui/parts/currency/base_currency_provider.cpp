/*
 * Keeps the base currency as shared state per user id and changes it on the server first, so a
 * refused change leaves the local value as it was.
 */
#include "ui/parts/currency/base_currency_provider.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/user_api.h"
#include "utils/events.h"
#include "utils/session.h"

#include <qcoro/qcorotask.h>

namespace base_currency {

StateFamily<QString, Provider>& baseCurrencyProvider() {
    static StateFamily<QString, Provider> family(
        [](const QString&) { return std::make_shared<Provider>(UserApiConfigs::getBaseCurrency()); });
    return family;
}

std::shared_ptr<Provider> current() { return baseCurrencyProvider().get(AccountManager::instance().getLoginUserId()); }

QCoro::Task<bool> change(QString code) {
    if (code.isEmpty() || code == UserApiConfigs::getBaseCurrency()) co_return false;
    const QString uid = AccountManager::instance().getLoginUserId();
    nlohmann::ordered_json v = nlohmann::ordered_json::object();
    v["basecur"] = code.toStdString();
    const APIResult r = co_await UserAPI().updateConfig(uid, v);
    if (!r.isSuccess()) co_return false;
    UserApiConfigs::updateBaseCurrency(code);
    // The provider is set only if it is already alive; one created later starts from the code
    // stored just above. The events go last, so lists that reload on them find the new code.
    if (baseCurrencyProvider().isAlive(Session::userId())) baseCurrencyProvider().get(Session::userId())->set(code);
    send(events::assetRefreshLocal);
    send(events::billMainRefreshLocal);
    co_return true;
}

} // namespace base_currency
