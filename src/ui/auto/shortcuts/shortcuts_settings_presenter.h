#pragma once

#include "bean/api_results.h"
#include "ui/auto/shortcuts/shortcuts_handler_logic.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The automatic-recording settings: the options (stored at once and sent to the host), the
// confirm that asks for the notification permission and pushes the full data, the install
// action, and the double tap on the bar that copies the debug data.
class ShortcutsSettingsPresenter {
public:
    static constexpr qint64 kDoubleTapMs = 200;
    static constexpr const char* kHelpPath = "/auto/zelvo_auto_ios.html";
    static constexpr const char* kDoubleTapVideo = "/app/shortcuts_double_tapv5.mp4";
    static constexpr const char* kActionButtonVideo = "/app/shortcuts_action_buttonv5.mp4";

    struct Deps {
        std::function<void()> redraw;
        // The debug copy (the clipboard with its toast) and the host's "cannot install" notice.
        std::function<void()> copyDebug;
        std::function<void()> notSupported;
    };
    explicit ShortcutsSettingsPresenter(Deps deps);

    const CustomConfig& config() const { return _config; }
    bool busy() const { return _busy; }
    bool loadingUrl() const { return _loadingUrl; }

    QCoro::Task<void> onConfirm();
    void toggleEnableBillImage();
    void toggleEnableNotification();
    void updateCustomConfigGotoAddPage(bool bookkeepingScreen);
    // A tap on the bar at nowMs: the second within 200 ms of the stored one copies.
    void copyDebugData(qint64 nowMs);
    // "Add Shortcut": the confirm, the install address, "auto_shortcut_added", then the host.
    QCoro::Task<void> addShortcuts();
    QCoro::Task<std::optional<ShortcutsInitResult>> getShortcutsUrl();

    static QString helpUrl();
    static QString videoUrl(bool actionButton);

private:
    void save();

    Deps _deps;
    CustomConfig _config;
    bool _busy = false;
    bool _loadingUrl = false;
    std::optional<qint64> _lastTapMs;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~ShortcutsSettingsPresenter() { *_alive = false; }
};
