/*
 * Decides what is shown at start-up and reaches the screen only through the view interface. The
 * change log comes first; then two detached tasks start, and the remote-configuration task is told
 * whether the change log was opened, so that a new version is not offered in the same start. The
 * once-only marks live in the system key-value store.
 */
#include "ui/home_page/home_startup_logic.h"

#include "configkit/config_kit.h"
#include "core/account_manager.h"
#include "core/crash/crash_catcher.h"
#include "ui/home_page/client_configs_logic.h"
#include "ui/parts/notice/config_kit_dialog_logic.h"
#include "utils/crash/detach.h"
#include "utils/device_info_compat.h"
#include "utils/kv.h"

#include <QtCore/QPointer>

HomeStartupLogic::HomeStartupLogic(IHomeStartupView* view, QObject* parent) : QObject(parent), _view(view) {}

QString HomeStartupLogic::upgradeLogKey() {
    return QStringLiteral("show_upgrade_log_") + DeviceInfoCompat::instance().packageInfo.buildNumber;
}

// The platform's launch refresh of home-screen widgets: the desktop has none.
void HomeStartupLogic::launchRefreshHook() {}

bool HomeStartupLogic::_handleUpgradeLog() {
    bool changeLogShown = false;
    const QString key = upgradeLogKey();
    if (!KV::getSysBool(key)) {
        _view->openUpgradeInfo();
        // Saved as soon as the sheet is asked for, not when it closes, so quitting with it open
        // does not bring it back.
        KV::saveSysBool(key, true);
        changeLogShown = true;
    }
    if (AccountManager::instance().isLogin() && !KV::getSysBool(QString::fromLatin1(kLaunchRefreshKey))) {
        launchRefreshHook();
        KV::saveSysBool(QString::fromLatin1(kLaunchRefreshKey), true);
    }
    detach(home_page_initer::refresh_client_configs(true), QStringLiteral("client configuration"));
    detach(startConfigKit(changeLogShown), QStringLiteral("remote configuration"));
    return changeLogShown;
}

QCoro::Task<void> HomeStartupLogic::startConfigKit(bool changeLogShown) {
    QPointer<HomeStartupLogic> self(this);
    ConfigKit kit;
    std::optional<ConfigKitData> doc = co_await kit.pull();
    // The logic can be destroyed during the pull; leaving here keeps _view and the signal
    // untouched.
    if (!self) co_return;
    // A notice wins: a document with both a notice and a version shows the notice alone.
    if (doc && doc->notice) {
        _view->showNotice(*doc->notice);
    } else if (doc && doc->version && !changeLogShown &&
               !config_kit_dialog_logic::isVersionDeclined(doc->version->versionCode)) {
        _view->showVersion(*doc->version);
    }
    Q_EMIT configKitDone();
}
