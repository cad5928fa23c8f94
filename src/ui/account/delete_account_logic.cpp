/*
 * Asks the server to delete the signed-in account and clears the local sign-in once the server has
 * agreed. The password way sends a digest with the current user id; the outside way sends a login
 * type with its token, and onWeiboAnswer leads into it when the authorisation succeeded. Both end
 * in afterDelete, and a refused request returns false before reaching it, so the user stays signed
 * in.
 */
#include "ui/account/delete_account_logic.h"

#include "core/account_manager.h"
#include "core/network/api/account_api.h"
#include "generated/s.h"
#include "logic/account/login_completion_logic.h"
#include "ui/account/weibo_auth_helper_logic.h"
#include "utils/digests.h"
#include "utils/kv.h"
#include "utils/ui_hooks.h"

#include <qcoro/qcorotask.h>

namespace delete_account {

bool usesPassword(int platform) { return platform == 2 || platform == 6; }

// Trims as deleteByPassword does before hashing, so blanks cannot make up the length: " abc "
// counts as 3 and is refused.
bool passwordEnabled(const QString& text) { return text.trimmed().size() >= 4; }

namespace delete_account_logic_impl {
void afterDelete() {
    // LoginLogic::initialAccount reads this setting, so without the removal the sign-in page would
    // offer the deleted account again.
    KV::saveSysString(QString::fromLatin1(LoginCompletion::kLoginAccount), std::nullopt);
    AccountManager::instance().onLogout();
}
} // namespace delete_account_logic_impl

QCoro::Task<bool> deleteByPassword(QString password) {
    AccountAPI api;
    // LoginLogic::_gotoLogin trims the password too; both must treat blanks alike, or a password
    // accepted there could fail here.
    const QString digest = functions::md5_encode(password.trimmed());
    const APIResult result = co_await api.deleteAccount(AccountManager::instance().getLoginUserId(), digest);
    if (!result.isSuccess()) co_return false;
    delete_account_logic_impl::afterDelete();
    co_return true;
}

QCoro::Task<bool> deleteThird(int loginType, QString outsideUserId, QString accessToken, bool webauth) {
    AccountAPI api;
    const APIResult result = co_await api.deleteThirdAccount(loginType, outsideUserId, accessToken, webauth);
    if (!result.isSuccess()) co_return false;
    delete_account_logic_impl::afterDelete();
    co_return true;
}

QCoro::Task<bool> onWeiboAnswer(WeiboAuthResponse answer) {
    const S& s = S::of();
    if (answer.errCode == -1) {
        functions::toast(s.auth_weibo_cancel());
        co_return false;
    }
    if (answer.errCode != 0) {
        functions::toast(s.platform_weibo() + QStringLiteral(" ") + s.auth_cancel_suffix());
        co_return false;
    }
    co_return co_await deleteThird(3, answer.uid, answer.accessToken, false);
}

void toastUnsupported(int platform) {
    const S& s = S::of();
    switch (platform) {
    case 10: functions::toast(s.only_ios_support_auth_prefix() + QStringLiteral(" AppleID ") + s.login()); break;
    case 3: functions::toast(s.not_support() + QStringLiteral(": ") + s.platform_weibo()); break;
    case 5: functions::toast(s.not_support() + QStringLiteral(": QQ")); break;
    case 7: functions::toast(s.not_support() + QStringLiteral(": ") + s.platform_wechat()); break;
    // Any other platform, such as phone (2) or e-mail (6), shows nothing.
    default: break;
    }
}

} // namespace delete_account
