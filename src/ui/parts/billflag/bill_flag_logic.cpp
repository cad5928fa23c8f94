/*
 * Changes the working state behind the dialog and records a confirmed switch-off, first locally
 * and then on the server for a signed-in user.
 */
#include "ui/parts/billflag/bill_flag_logic.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/user_api.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"

#include "utils/log_categories.h"
#include <QCoroTask>

namespace bill_flag_logic_impl {

// The uid is taken by value so the coroutine keeps its own copy after the caller returns. Failures
// are logged here because nobody awaits the task.
QCoro::Task<void> sendSwitchOff(QString uid) {
    try {
        nlohmann::ordered_json v = nlohmann::ordered_json::object();
        v["billflag"] = false;
        UserAPI api;
        co_await api.updateConfig(uid, v);
    } catch (const std::exception& e) {
        qCWarning(lcNet) << "bill flag switch not sent:" << e.what();
    }
}

} // namespace bill_flag_logic_impl

void BillFlagLogic::toggleFlag(int bit) {
    if (!_on) return;
    // Exclusive or flips just this bit: flags 3 with bit 1 become 2.
    _flags ^= bit;
}

bool BillFlagLogic::onSwitchTapped() {
    _on = !_on;
    return !_on;
}

void BillFlagLogic::onCloseConfirmed() {
    UserApiConfigs::updateUserSwitch(QStringLiteral("billflag"), 0);
    const QString uid = AccountManager::instance().getLoginUserId();
    if (!uid.isEmpty()) detach(bill_flag_logic_impl::sendSwitchOff(uid), "bill flag switch");
    _on = false;
}

QString BillFlagLogic::helpUrl() { return AppConfig::docsUrl(QString::fromLatin1(kHelpPath)); }
