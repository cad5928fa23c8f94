#pragma once

#include <QtCore/QObject>
#include <qcoro/qcorotask.h>

struct ConfigKitNotice;
struct UpgradeVersionInfo;

// What the home page's start-up tasks need of the page.
class IHomeStartupView {
public:
    virtual ~IHomeStartupView() = default;
    // Opens the what's-new sheet without waiting for it.
    virtual void openUpgradeInfo() = 0;
    virtual void showNotice(const ConfigKitNotice& notice) = 0;
    virtual void showVersion(const UpgradeVersionInfo& version) = 0;
};

// The home page's start-up task, one second after it starts: the change log once per build, then
// the remote configuration, whose notice, or else its new version, is shown.
class HomeStartupLogic : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 1000;
    // Set after the first start with a signed-in user.
    static constexpr const char* kLaunchRefreshKey = "refresh_widget_when_launch_v2";

    // The view is not owned; the logic lives no longer than the page.
    explicit HomeStartupLogic(IHomeStartupView* view, QObject* parent = nullptr);

    // Opens the change log when this build has not shown it, marks the first signed-in launch,
    // then starts the client configuration refresh and the remote configuration side by side;
    // gives whether the change log was opened.
    bool _handleUpgradeLog();
    QCoro::Task<void> startConfigKit(bool changeLogShown);

    // "show_upgrade_log_<build number>"
    static QString upgradeLogKey();

Q_SIGNALS:
    // The remote-configuration step has ended (tests).
    void configKitDone();

private:
    static void launchRefreshHook();
    IHomeStartupView* _view;
};
