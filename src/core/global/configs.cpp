/*
 * Keeps the launch time and the vibration setting in function-local statics filled on first use;
 * the other functions compute their result from their arguments or constants.
 */
#include "core/global/configs.h"

#include "utils/clock.h"
#include "utils/kv.h"

namespace configs_impl {

QDateTime& launch() {
    static QDateTime t;
    return t;
}

// -1 means not read yet; isVibrateOn() turns it into 0 or 1 once.
int& vibrate() {
    static int v = -1;
    return v;
}

} // namespace configs_impl

using namespace configs_impl;

void Configs::init() {
    if (!launch().isValid()) launch() = Clock::now().toLocalTime();
}

QDateTime Configs::launchTime() { return launch(); }

QDateTime Configs::minChooseDate() { return QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime); }

bool LocalConfigs::isVibrateOn() {
    if (vibrate() == -1) vibrate() = KV::getUserBool(QStringLiteral("isVibrateOpen")) ? 1 : 0;
    return vibrate() == 1;
}

QString KVKeys::getCategoryRefreshTime(qint64 bookId, int type) {
    return QStringLiteral("refresh_cate_%1_%2").arg(bookId).arg(type);
}
