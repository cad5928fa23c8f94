/*
 * Hands the feedback client a configuration obtained anew on each init together with the given
 * user, leaving the user record at its defaults when the pointer is null.
 */
#include "pellora_client/pellora_helper.h"

#include "bean/user.h"
#include "pellora_client/pellora_client.h"

#include <qcoro/qcorotask.h>

PelloraHelper& PelloraHelper::instance() {
    static PelloraHelper* h = new PelloraHelper();
    return *h;
}

QCoro::Task<void> PelloraHelper::init(const User* user) {
    PelloraUser u;
    if (user) {
        u.userId = user->id;
        u.userName = user->name.value_or(QString());
        u.userAvatar = user->avatar;
    }
    PelloraClient::instance().init(PelloraConfig::fromAppConfig(), u);
    co_return;
}
