#pragma once

#include <QtCore/QString>

struct WeiboAuthResponse;

namespace QCoro {
template <typename T>
class Task;
}

// Deleting the signed-in account: by password for phone and e-mail accounts, by a fresh
// outside authorisation for the others.
namespace delete_account {

// Phone (2) and e-mail (6) accounts prove themselves by password.
bool usesPassword(int platform);
// The password page's button: at least four characters after trimming.
bool passwordEnabled(const QString& text);

// On success "login_account" is removed and the user signed out.
QCoro::Task<bool> deleteByPassword(QString password);
QCoro::Task<bool> deleteThird(int loginType, QString outsideUserId, QString accessToken, bool webauth);
// A Weibo authorisation answer: code 0 deletes with type 3, the Weibo user id and its token;
// -1 (cancelled) and any other code only toast. Gives whether the account was deleted.
QCoro::Task<bool> onWeiboAnswer(WeiboAuthResponse answer);
// The authorisation page's tap when no authorisation can start here: Apple ID tells it works
// only on iOS; QQ (and a Weibo or WeChat authorisation not configured) has no kit on this
// platform; nothing is sent.
void toastUnsupported(int platform);

} // namespace delete_account
