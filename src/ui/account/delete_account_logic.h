#pragma once

#include <QtCore/QString>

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
// The authorisation page's tap for accounts without a WeChat authorisation here: Apple ID tells
// it works only on iOS; Weibo and QQ have no kit on this platform; nothing is sent.
void toastUnsupported(int platform);

} // namespace delete_account
