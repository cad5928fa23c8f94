/*
 * Holds the options of automatic recording and runs the steps behind the settings page. A change
 * goes into the config in memory, then to the redraw callback, then to the key-value store, and
 * last to the host through save(). The install action starts onConfirm() beside it, fetches the
 * address and calls the host. The coroutines can outlive the presenter, so each that touches
 * members after a wait keeps its own copy of _alive and checks it first.
 */
#include "ui/auto/shortcuts/shortcuts_settings_presenter.h"

#include "bean/api_results.h"
#include "core/account_manager.h"
#include "core/native/native_method_channel.h"
#include "core/network/api/auto_record_api.h"
#include "core/server_host_config.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

ShortcutsSettingsPresenter::ShortcutsSettingsPresenter(Deps deps)
    : _deps(std::move(deps)), _config(ShortcutsHandler::loadCustomConfigs()) {}

// Asks for the notification permission if needed, then sends the full config. A second call while
// one is running returns at once.
QCoro::Task<void> ShortcutsSettingsPresenter::onConfirm() {
    if (_busy) co_return;
    _busy = true;
    // The copy keeps the flag itself alive in the coroutine, so it can be read after the presenter
    // has been destroyed.
    const std::shared_ptr<bool> alive = _alive;
    const QString permissionKey = QString::fromLatin1(ShortcutsHandler::kPermissionKey);
    // Asks only while notifications are on and no grant is stored. A refusal is stored as false,
    // so the next confirm asks again.
    if (_config.enableNotify == 1 && !KV::getUserBool(permissionKey)) {
        const nlohmann::ordered_json answer =
            co_await NativeMethodChannel::instance().invokeMethod(QStringLiteral("requestNotificationAuthorization"));
        // Only the integer 1 is a grant; a JSON true, a text "1" or null is stored as false.
        KV::saveUserBool(permissionKey, answer.is_number_integer() && answer.get<qint64>() == 1);
    }
    co_await ShortcutsHandler::updateAllConfig();
    if (*alive) _busy = false;
}

// Any value other than 1 turns into 1, so a stored value outside 0 and 1 becomes on with the first
// toggle.
void ShortcutsSettingsPresenter::toggleEnableBillImage() {
    _config.enableBillImage = _config.enableBillImage == 1 ? 0 : 1;
    if (_deps.redraw) _deps.redraw();
    KV::saveUserInt(QString::fromLatin1(CustomConfig::kBillImageKey), _config.enableBillImage);
    save();
}

// Does not ask for the permission itself; that happens in onConfirm().
void ShortcutsSettingsPresenter::toggleEnableNotification() {
    _config.enableNotify = _config.enableNotify == 1 ? 0 : 1;
    if (_deps.redraw) _deps.redraw();
    KV::saveUserInt(QString::fromLatin1(CustomConfig::kNotifyKey), _config.enableNotify);
    save();
}

void ShortcutsSettingsPresenter::updateCustomConfigGotoAddPage(bool bookkeepingScreen) {
    const int value = bookkeepingScreen ? 1 : 0;
    // Choosing the mode already in force causes no redraw, no write and no message to the host.
    if (value == _config.gotoAddPage) return;
    _config.gotoAddPage = value;
    if (_deps.redraw) _deps.redraw();
    KV::saveUserInt(QString::fromLatin1(CustomConfig::kGotoAddKey), value);
    save();
}

void ShortcutsSettingsPresenter::save() {
    // Not awaited, so the toggles return without waiting for the host.
    detach(ShortcutsHandler::sendCustomConfigs(_config), QStringLiteral("shortcut options"));
}

void ShortcutsSettingsPresenter::copyDebugData(qint64 nowMs) {
    // With taps at 1000 and 1150 the gap is 150 and the copy runs; at 1200 the gap is 200, which
    // is too long, and that tap becomes the new first one. A tap that copies does not move the
    // stored time.
    if (_lastTapMs && nowMs - *_lastTapMs < kDoubleTapMs) {
        if (_deps.copyDebug) _deps.copyDebug();
        return;
    }
    _lastTapMs = nowMs;
}

QCoro::Task<void> ShortcutsSettingsPresenter::addShortcuts() {
    // getShortcutsUrl() sets this flag, so further presses are ignored until the address request
    // ends.
    if (_loadingUrl) co_return;
    const std::shared_ptr<bool> alive = _alive;
    detach(onConfirm(), QStringLiteral("shortcut confirm"));
    const std::optional<ShortcutsInitResult> r = co_await getShortcutsUrl();
    // Without an address nothing is recorded and the host is not called.
    if (!r || !*alive) co_return;
    KV::saveUserInt(QString::fromLatin1(ShortcutsHandler::kAddedKey), Clock::nowSeconds());
    co_await NativeMethodChannel::instance().invokeMethod(QStringLiteral("addZelvoAutoToShortcuts"),
                                                          r->url.toStdString());
    // No shortcut can be installed on this desktop.
    if (*alive && _deps.notSupported) _deps.notSupported();
}

QCoro::Task<std::optional<ShortcutsInitResult>> ShortcutsSettingsPresenter::getShortcutsUrl() {
    const std::shared_ptr<bool> alive = _alive;
    // Set before the redraw, or the button would not show its spinner.
    _loadingUrl = true;
    if (_deps.redraw) _deps.redraw();
    std::optional<ShortcutsInitResult> out;
    try {
        const APIResult r = co_await AutoRecordAPI().getShortcutsUrl(AccountManager::instance().getLoginUserId());
        if (r.isSuccess()) out = r.dataAs<ShortcutsInitResult>();
    } catch (const std::exception& e) {
        // A failure is logged and leaves the result empty, so the code below still runs and ends
        // the loading state.
        qCWarning(lcUi) << "shortcut install address:" << e.what();
    }
    if (*alive) {
        _loadingUrl = false;
        if (_deps.redraw) _deps.redraw();
    }
    co_return out;
}

QString ShortcutsSettingsPresenter::helpUrl() { return AppConfig::docsUrl(QString::fromLatin1(kHelpPath)); }

QString ShortcutsSettingsPresenter::videoUrl(bool actionButton) {
    QString host = ServerHostConfig::getResHost();
    // Both video paths start with a slash, so all trailing ones are removed from the host first.
    while (host.endsWith(u'/'))
        host.chop(1);
    return host + QString::fromLatin1(actionButton ? kActionButtonVideo : kDoubleTapVideo);
}
