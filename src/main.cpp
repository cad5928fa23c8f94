#include "core/crash/crash_catcher.h"
#include "core/l10n/language_provider.h"
#include "ui/auth/local_auth_page.h"
#include "ui/base/first_frame.h"
#include "ui/services.h"
#include "ui/startup/app_startup.h"
#include "ui/startup/database_check.h"
#include "ui/startup/home_window.h"
#include "ui/startup/root_view.h"
#include "ui/startup/ui_probe.h"
#include "ui/startup/zelvo_application.h"
#include "ui/widget/image/network_image_cache.h"
#include "utils/app_paths.h"
#include "utils/crash/detach.h"
#include "utils/malloc_tuning.h"

#include <QtWidgets/QApplication>

int main(int argc, char* argv[]) {
    malloc_tuning::fixThresholds();
    ZelvoApplication app(argc, argv);
    QApplication::setOrganizationName("Zelvo");
    QApplication::setApplicationName("Zelvo");
    QApplication::setApplicationDisplayName("Zelvo");
    QApplication::setApplicationVersion(ZELVO_VERSION);
    // One instance per data folder: a later launch hands its call over and ends.
    if (const auto code = app_startup::forwardToRunningInstance(QApplication::arguments())) return *code;
    // A folder that takes no file (read-only, full disk) is named in a dialog; nothing is touched.
    const QString dataDir = AppPaths::dataDir();
    if (const auto problem = app_startup::dataFolderProblem(dataDir))
        return app_startup::showDataFolderDialog(dataDir, *problem);

    installServices();
    app_startup::applyWindowIcon();
    app_startup::_init();
    // The chosen language replaces the start-up texts before the first screen.
    languageProvider().value();

    HomeWindow window;
    // Covers and avatars the home asks for are fetched once it has painted.
    NetworkImageCache::instance().holdDownloadsUntilFirstFrame(&window);
    // The lock page the root view lays over everything while the program is locked.
    RootView::setLockPageFactory(&LocalAuthPage::makeLockPage);
    // Pages stack in the root view's navigator; the home page comes later, a blank page stands in.
    app_startup::buildRoot(&window, QApplication::arguments());
    app_startup::armStartupProbe(&window);
    ui_probe::armFromEnvironment();
    window.initWindow();
    DatabaseCheck::schedule(&window);
    first_frame::onFirstFrame(&window, [] {
        detach([]() -> QCoro::Task<void> { co_await CrashCatcher::instance().sendPendingReports(); }(),
               QStringLiteral("crash files"));
    });
    const int code = app.exec();
    return code != 0 ? code : app_startup::launchCallExitCode();
}
